#pragma once
// The product lookup dialog and the library-wide values of its unit.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "appserver/DCOMConnection.h"
#include "framework/Button.h"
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

    TButton* bsSkinButton1 = nullptr;
    TButton* bsSkinButton2 = nullptr;
    TClientDataSet* ClientDataSet1 = nullptr;  // the product list
    TDataSource* DataSource1 = nullptr;
    TDCOMConnection* DCOMConnection1 = nullptr;
    TClientDataSet* ClientDataSet2 = nullptr;  // the group list
    TDataSource* DataSource2 = nullptr;
    TClientDataSet* CDS_Field = nullptr;       // the field catalogue

    void FormCreate(TComponent* sender);
    void FormClose(TComponent* sender);
    void bsSkinButton1Click(TComponent* sender);
    void bsSkinButton2Click(TComponent* sender);

    void BindMember(const std::string& name, TComponent* component) override;
    TNotifyEvent FindHandler(const std::string& name) override;

    // The definition embedded in this module.
    static std::string DefinitionText();
    // The component classes a definition of this dialog may name.
    static const std::vector<const ComponentClassList*>& DefinitionClasses();

private:
    // Every query runs the same way: close (the server gets its reset), set the text, open.
    static void RunText(TClientDataSet* dataSet, const std::string& text);
    // The probe's whole result becomes the field catalogue, labelled like the product record.
    void BuildFieldCatalogue();
    // The product ID of the current product row, or the empty text.
    std::string CurrentProductId() const;
};
