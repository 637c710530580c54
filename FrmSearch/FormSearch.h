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
    TbsSkinPanel* bsSkinPanel1 = nullptr;  // empty strip along the top
    TbsSkinPanel* bsSkinPanel2 = nullptr;  // holds the page control
    TbsSkinPageControl* bsSkinPageControl1 = nullptr;  // the two pages
    TbsSkinTabSheet* bsSkinTabSheet1 = nullptr;  // quick-search page
    TbsSkinPanel* bsSkinPanel4 = nullptr;  // quick-search bar
    TbsSkinStdLabel* bsSkinStdLabel1 = nullptr;  // quick-search bar's field label
    TbsSkinComboBox* bsSkinComboBox1 = nullptr;  // quick-search field chooser
    TSearchEdit* SearchEdit1 = nullptr;  // incremental search box over the product list
    TdxSpinEdit* dxSpinEdit1 = nullptr;  // prefix length editor
    TbsSkinPanel* bsSkinPanel5 = nullptr;  // right part of the quick-search page
    TbsSkinScrollBar* bsSkinScrollBar2 = nullptr;  // horizontal bar of bsSkinDBGrid1
    TbsSkinDBGrid* bsSkinDBGrid1 = nullptr;  // quick-search page's product grid
    TbsSkinScrollBar* bsSkinScrollBar5 = nullptr;  // vertical bar of bsSkinDBGrid1
    TbsSkinPanel* bsSkinPanel9 = nullptr;  // left part of the quick-search page
    TDBGrid* DBGrid1 = nullptr;  // group grid (prefix and count)
    TbsSkinTabSheet* bsSkinTabSheet2 = nullptr;  // condition page
    TbsSkinPanel* bsSkinPanel6 = nullptr;  // condition bar
    TbsSkinMenuSpeedButton* bsSkinMenuSpeedButton1 = nullptr;  // add-condition button
    TbsSkinStdLabel* bsSkinStdLabel2 = nullptr;  // condition bar's field label
    TbsSkinComboBox* bsSkinComboBox2 = nullptr;  // condition field chooser
    TbsSkinComboBox* bsSkinComboBox3 = nullptr;  // operator chooser
    TbsSkinButton* bsSkinButton3 = nullptr;  // runs the condition memo as the free query
    TbsSkinEdit* bsSkinEdit1 = nullptr;  // condition value edit
    TbsSkinButton* bsSkinButton4 = nullptr;  // empties the condition memo
    TbsSkinPanel* bsSkinPanel7 = nullptr;  // holds the condition memo
    TMemo* Memo1 = nullptr;  // condition memo: the free query's text
    TbsSkinPanel* bsSkinPanel8 = nullptr;  // holds the result grid
    TbsSkinDBGrid* bsSkinDBGrid2 = nullptr;  // condition page's result grid
    TbsSkinScrollBar* bsSkinScrollBar3 = nullptr;  // vertical bar of bsSkinDBGrid2
    TbsSkinScrollBar* bsSkinScrollBar4 = nullptr;  // horizontal bar of bsSkinDBGrid2
    TbsSkinPanel* bsSkinPanel3 = nullptr;  // button bar
    TbsSkinButton* bsSkinButton1 = nullptr;  // OK
    TbsSkinButton* bsSkinButton2 = nullptr;  // Cancel
    TClientDataSet* ClientDataSet1 = nullptr;  // the product list
    TDataSource* DataSource1 = nullptr;  // over the product list
    TbsSkinBusinessSkinForm* bsBusinessSkinForm1 = nullptr;  // draws the skinned frame and caption
    TbsSkinData* bsSkinData1 = nullptr;  // the skin every skinned control draws with
    TbsCompressedStoredSkin* bsCompressedStoredSkin1 = nullptr;  // the skin from its zlib-compressed resource
    TbsStoredSkin* bsStoredSkin1 = nullptr;  // the skin from its plain resource
    TbsSkinPopupMenu* bsSkinPopupMenu1 = nullptr;  // condition menu
    TMenuItem* WHERE1 = nullptr;  // condition menu: "WHERE", "AND", "OR"
    TMenuItem* AND1 = nullptr;
    TMenuItem* OR1 = nullptr;
    TDCOMConnection* DCOMConnection1 = nullptr;  // the connection to the application server
    TClientDataSet* ClientDataSet2 = nullptr;  // the group list
    TDataSource* DataSource2 = nullptr;  // over the group list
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
