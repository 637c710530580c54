#pragma once
// The product lookup dialog and the library-wide values of its unit.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "appserver/DCOMConnection.h"
#include "DBSearch/SearchEdit.h"
#include "editors/dxSpinEdit.h"
#include "framework/Memo.h"
#include "skin/DBGrid.h"
#include "skin/SkinPopupMenu.h"
#include "skin/SkinScrollBar.h"
#include "skin/TbsCompressedStoredSkin.h"
#include "skin/TbsSkinBusinessSkinForm.h"
#include "skin/TbsSkinButton.h"
#include "skin/TbsSkinComboBox.h"
#include "skin/TbsSkinData.h"
#include "skin/TbsSkinDBGrid.h"
#include "skin/TbsSkinEdit.h"
#include "skin/SkinMenuSpeedButton.h"
#include "skin/TbsSkinPageControl.h"
#include "skin/TbsSkinPanel.h"
#include "skin/TbsSkinStdLabel.h"
#include "skin/TbsSkinTabSheet.h"
#include "skin/TbsStoredSkin.h"
#include "skin/MenuItem.h"
#include "framework/Form.h"

// Library-wide values: empty or zero when the library has just been loaded.
extern std::string SelectedID;   // the product ID confirmed last; written by OK only
extern std::string TableName;    // the table every query names
extern int32_t FirstCount;       // rows the probe query fetches
extern int32_t SkipCount;        // rows the probe query skips
extern std::string CurrentField; // the field the products are grouped by

class TFormSearch : public TForm {
public:
    // Builds the dialog from its definition; the create event has not run yet.
    explicit TFormSearch(TComponent* owner);
    // Builds the dialog from another definition text (for checking how failures travel).
    TFormSearch(TComponent* owner, std::string_view definition);
    std::string ClassName() const override { return "TFormSearch"; }

    // Constructs the dialog and then runs its create event, as ShowSearch needs it. A failure
    // during construction destroys the partly built dialog and propagates.
    static std::unique_ptr<TFormSearch> Construct();
    static std::unique_ptr<TFormSearch> Construct(std::string_view definition);

    // Every control and component of the definition, in definition order.
    TbsSkinPanel* bsSkinPanel1 = nullptr;
    TbsSkinPanel* bsSkinPanel2 = nullptr;
    TbsSkinPageControl* bsSkinPageControl1 = nullptr;
    TbsSkinTabSheet* bsSkinTabSheet1 = nullptr;
    TbsSkinPanel* bsSkinPanel4 = nullptr;
    TbsSkinStdLabel* bsSkinStdLabel1 = nullptr;
    TbsSkinComboBox* bsSkinComboBox1 = nullptr;
    TSearchEdit* SearchEdit1 = nullptr;
    TdxSpinEdit* dxSpinEdit1 = nullptr;
    TbsSkinPanel* bsSkinPanel5 = nullptr;
    TbsSkinScrollBar* bsSkinScrollBar2 = nullptr;
    TbsSkinDBGrid* bsSkinDBGrid1 = nullptr;
    TbsSkinScrollBar* bsSkinScrollBar5 = nullptr;
    TbsSkinPanel* bsSkinPanel9 = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TbsSkinTabSheet* bsSkinTabSheet2 = nullptr;
    TbsSkinPanel* bsSkinPanel6 = nullptr;
    TbsSkinMenuSpeedButton* bsSkinMenuSpeedButton1 = nullptr;
    TbsSkinStdLabel* bsSkinStdLabel2 = nullptr;
    TbsSkinComboBox* bsSkinComboBox2 = nullptr;
    TbsSkinComboBox* bsSkinComboBox3 = nullptr;
    TbsSkinButton* bsSkinButton3 = nullptr;
    TbsSkinEdit* bsSkinEdit1 = nullptr;
    TbsSkinButton* bsSkinButton4 = nullptr;
    TbsSkinPanel* bsSkinPanel7 = nullptr;
    TMemo* Memo1 = nullptr;
    TbsSkinPanel* bsSkinPanel8 = nullptr;
    TbsSkinDBGrid* bsSkinDBGrid2 = nullptr;
    TbsSkinScrollBar* bsSkinScrollBar3 = nullptr;
    TbsSkinScrollBar* bsSkinScrollBar4 = nullptr;
    TbsSkinPanel* bsSkinPanel3 = nullptr;
    TbsSkinButton* bsSkinButton1 = nullptr;
    TbsSkinButton* bsSkinButton2 = nullptr;
    TClientDataSet* ClientDataSet1 = nullptr;  // the product list
    TDataSource* DataSource1 = nullptr;
    TbsSkinBusinessSkinForm* bsBusinessSkinForm1 = nullptr;
    TbsSkinData* bsSkinData1 = nullptr;
    TbsCompressedStoredSkin* bsCompressedStoredSkin1 = nullptr;
    TbsStoredSkin* bsStoredSkin1 = nullptr;
    TbsSkinPopupMenu* bsSkinPopupMenu1 = nullptr;
    TMenuItem* WHERE1 = nullptr;
    TMenuItem* AND1 = nullptr;
    TMenuItem* OR1 = nullptr;
    TDCOMConnection* DCOMConnection1 = nullptr;
    TClientDataSet* ClientDataSet2 = nullptr;  // the group list
    TDataSource* DataSource2 = nullptr;
    TClientDataSet* CDS_Field = nullptr;  // the field catalogue

    void FormCreate(TComponent* sender);
    void FormClose(TComponent* sender);
    void bsSkinButton1Click(TComponent* sender);
    void bsSkinButton2Click(TComponent* sender);
    void bsSkinComboBox1Change(TComponent* sender);
    void dxSpinEdit1Change(TComponent* sender);
    void ClientDataSet2AfterOpen(TComponent* sender);
    void ClientDataSet2AfterScroll(TComponent* sender);
    void WHERE1Click(TComponent* sender);
    void AND1Click(TComponent* sender);
    void OR1Click(TComponent* sender);
    void bsSkinButton3Click(TComponent* sender);
    void bsSkinButton4Click(TComponent* sender);

    void BindMember(const std::string& name, TComponent* component) override;
    TNotifyEvent FindHandler(const std::string& name) override;

    // The definition embedded in this module.
    static std::string DefinitionText();
    // The component classes a definition of this dialog may name.
    static const std::vector<const ComponentClassList*>& DefinitionClasses();

private:
    // Every query runs the same way: close (the server gets its reset), set the text, open.
    // The text is built after the close, so a text that cannot be built leaves the data set
    // closed, as a refused one would.
    static void RunText(TClientDataSet* dataSet, const std::function<std::string()>& buildText);
    // The products of the group list's current group (none when it has no rows).
    void RunMemberQuery();
    // The group key of the current group row, or the empty text.
    std::string CurrentGroupKey() const;
    std::string PrefixLengthText() const;
    // Appends a condition line with the condition page's field, operator and value, to a
    // statement whose first line is the opening line.
    void AppendConditionTo(const std::string& keyword);
    // The probe's whole result becomes the field catalogue, labelled like the product record.
    void BuildFieldCatalogue();
    // Both field choosers list the catalogue's labels, the quick-search one first.
    void FillFieldChoosers();
    // The last start-up step: the groups in key order, and the remembered group made current.
    void OpenGroupsAtStartUp(const std::string& rememberedKey);
    // The product ID of the current product row, or the empty text.
    std::string CurrentProductId() const;
    // The settings file beside the host program, named and sectioned after this dialog.
    std::string SettingsFileName() const;
    // Applies the stored length and choosers (their change handling runs where they change
    // what is shown) and returns the remembered group key.
    std::string ReadSettings();
    void WriteSettings();

    bool settingsWriteFailed_ = false;  // the last close could not write the settings file
};
