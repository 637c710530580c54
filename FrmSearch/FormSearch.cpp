#include "FrmSearch/FormSearch.h"

#include "FrmSearch/QueryTexts.h"
#include "appserver/AppServerClasses.h"
#include "data/DataClasses.h"
#include "data/Field.h"
#include "framework/FormBindings.h"
#include "platform/Module.h"

std::string SelectedID;
std::string TableName;
int32_t FirstCount = 0;
int32_t SkipCount = 0;
std::string CurrentField;

namespace {

const TFormBindings<TFormSearch>& Bindings() {
    static const TFormBindings<TFormSearch> bindings = [] {
        TFormBindings<TFormSearch> b;
        b.Member("bsSkinButton1", &TFormSearch::bsSkinButton1)
            .Member("bsSkinButton2", &TFormSearch::bsSkinButton2)
            .Member("ClientDataSet1", &TFormSearch::ClientDataSet1)
            .Member("DataSource1", &TFormSearch::DataSource1)
            .Member("DCOMConnection1", &TFormSearch::DCOMConnection1)
            .Member("ClientDataSet2", &TFormSearch::ClientDataSet2)
            .Member("DataSource2", &TFormSearch::DataSource2)
            .Member("CDS_Field", &TFormSearch::CDS_Field)
            .Handler("FormCreate", &TFormSearch::FormCreate)
            .Handler("FormClose", &TFormSearch::FormClose)
            .Handler("bsSkinButton1Click", &TFormSearch::bsSkinButton1Click)
            .Handler("bsSkinButton2Click", &TFormSearch::bsSkinButton2Click);
        return b;
    }();
    return bindings;
}

}  // namespace

std::string TFormSearch::DefinitionText() {
    std::vector<unsigned char> bytes = ModuleResource("TFORMSEARCH");
    return std::string(bytes.begin(), bytes.end());
}

const std::vector<const ComponentClassList*>& TFormSearch::DefinitionClasses() {
    static const std::vector<const ComponentClassList*> classes = {
        &FrameworkComponentClasses(), &DataComponentClasses(), &AppServerComponentClasses()};
    return classes;
}

TFormSearch::TFormSearch(TComponent* owner) : TFormSearch(owner, DefinitionText()) {}

TFormSearch::TFormSearch(TComponent* owner, std::string_view definition) : TForm(owner) {
    ReadDefinition(definition, DefinitionClasses());
}

std::unique_ptr<TFormSearch> TFormSearch::Construct() { return Construct(DefinitionText()); }

std::unique_ptr<TFormSearch> TFormSearch::Construct(std::string_view definition) {
    // The dialog has no owner: ShowSearch owns it for the length of one call.
    std::unique_ptr<TFormSearch> dialog(TComponent::Create<TFormSearch>(nullptr, definition));
    dialog->DoCreate();
    return dialog;
}

void TFormSearch::BindMember(const std::string& name, TComponent* component) {
    Bindings().BindMember(*this, name, component);
}

TNotifyEvent TFormSearch::FindHandler(const std::string& name) { return Bindings().FindHandler(*this, name); }

void TFormSearch::RunText(TClientDataSet* dataSet, const std::string& text) {
    dataSet->Close();
    dataSet->SetCommandText(text);
    dataSet->Open();
}

void TFormSearch::FormCreate(TComponent* sender) {
    TableName = "PRODUCT";
    FirstCount = 10;
    SkipCount = 0;
    RunText(ClientDataSet1, ProbeQuery(FirstCount, SkipCount, TableName));
    BuildFieldCatalogue();
    ClientDataSet1->Close();
}

void TFormSearch::BuildFieldCatalogue() {
    CDS_Field->SetData(ClientDataSet1->Data());
    // Matched by position: the record's fields stand in the order of the table's columns.
    for (int i = 0; i < ClientDataSet1->FieldCount(); ++i)
        CDS_Field->Fields(i)->SetDisplayLabel(ClientDataSet1->Fields(i)->DisplayLabel());
}

void TFormSearch::FormClose(TComponent* sender) {}

std::string TFormSearch::CurrentProductId() const {
    if (!ClientDataSet1 || !ClientDataSet1->Active() || ClientDataSet1->IsEmpty()) return std::string();
    return ClientDataSet1->Fields(0)->AsString();
}

void TFormSearch::bsSkinButton1Click(TComponent* sender) {
    SelectedID = CurrentProductId();
    SetModalResult(mrOk);
}

void TFormSearch::bsSkinButton2Click(TComponent* sender) { SetModalResult(mrCancel); }
