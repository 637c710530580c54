#include "FrmSearch/FormSearch.h"

#include "FrmSearch/QueryTexts.h"
#include "DBSearch/SearchEdit.h"
#include "appserver/AppServerClasses.h"
#include "editors/EditorClasses.h"
#include "skin/GridClasses.h"
#include "skin/SkinClasses.h"
#include "data/DataClasses.h"
#include "data/Field.h"
#include "framework/Application.h"
#include "framework/FormBindings.h"
#include "framework/FrameworkClasses.h"
#include "framework/IniFile.h"
#include "platform/Module.h"

std::string SelectedID;
std::string TableName;
int32_t FirstCount = 0;
int32_t SkipCount = 0;
std::string CurrentField;

namespace {

// The settings file's keys, in the order they are written.
const char kPrefixLengthKey[] = "FLENGTH";
const char kQuickFieldKey[] = "Fieldindex1";
const char kConditionFieldKey[] = "Fieldindex2";
const char kGroupKey[] = "LOCID";

const TFormBindings<TFormSearch>& Bindings() {
    static const TFormBindings<TFormSearch> bindings = [] {
        TFormBindings<TFormSearch> b;
        b.Member("bsSkinPanel1", &TFormSearch::bsSkinPanel1)
            .Member("bsSkinPanel2", &TFormSearch::bsSkinPanel2)
            .Member("bsSkinPageControl1", &TFormSearch::bsSkinPageControl1)
            .Member("bsSkinTabSheet1", &TFormSearch::bsSkinTabSheet1)
            .Member("bsSkinPanel4", &TFormSearch::bsSkinPanel4)
            .Member("bsSkinStdLabel1", &TFormSearch::bsSkinStdLabel1)
            .Member("bsSkinComboBox1", &TFormSearch::bsSkinComboBox1)
            .Member("SearchEdit1", &TFormSearch::SearchEdit1)
            .Member("dxSpinEdit1", &TFormSearch::dxSpinEdit1)
            .Member("bsSkinPanel5", &TFormSearch::bsSkinPanel5)
            .Member("bsSkinScrollBar2", &TFormSearch::bsSkinScrollBar2)
            .Member("bsSkinDBGrid1", &TFormSearch::bsSkinDBGrid1)
            .Member("bsSkinScrollBar5", &TFormSearch::bsSkinScrollBar5)
            .Member("bsSkinPanel9", &TFormSearch::bsSkinPanel9)
            .Member("DBGrid1", &TFormSearch::DBGrid1)
            .Member("bsSkinTabSheet2", &TFormSearch::bsSkinTabSheet2)
            .Member("bsSkinPanel6", &TFormSearch::bsSkinPanel6)
            .Member("bsSkinMenuSpeedButton1", &TFormSearch::bsSkinMenuSpeedButton1)
            .Member("bsSkinStdLabel2", &TFormSearch::bsSkinStdLabel2)
            .Member("bsSkinComboBox2", &TFormSearch::bsSkinComboBox2)
            .Member("bsSkinComboBox3", &TFormSearch::bsSkinComboBox3)
            .Member("bsSkinButton3", &TFormSearch::bsSkinButton3)
            .Member("bsSkinEdit1", &TFormSearch::bsSkinEdit1)
            .Member("bsSkinButton4", &TFormSearch::bsSkinButton4)
            .Member("bsSkinPanel7", &TFormSearch::bsSkinPanel7)
            .Member("Memo1", &TFormSearch::Memo1)
            .Member("bsSkinPanel8", &TFormSearch::bsSkinPanel8)
            .Member("bsSkinDBGrid2", &TFormSearch::bsSkinDBGrid2)
            .Member("bsSkinScrollBar3", &TFormSearch::bsSkinScrollBar3)
            .Member("bsSkinScrollBar4", &TFormSearch::bsSkinScrollBar4)
            .Member("bsSkinPanel3", &TFormSearch::bsSkinPanel3)
            .Member("bsSkinButton1", &TFormSearch::bsSkinButton1)
            .Member("bsSkinButton2", &TFormSearch::bsSkinButton2)
            .Member("ClientDataSet1", &TFormSearch::ClientDataSet1)
            .Member("DataSource1", &TFormSearch::DataSource1)
            .Member("bsBusinessSkinForm1", &TFormSearch::bsBusinessSkinForm1)
            .Member("bsSkinData1", &TFormSearch::bsSkinData1)
            .Member("bsCompressedStoredSkin1", &TFormSearch::bsCompressedStoredSkin1)
            .Member("bsStoredSkin1", &TFormSearch::bsStoredSkin1)
            .Member("bsSkinPopupMenu1", &TFormSearch::bsSkinPopupMenu1)
            .Member("WHERE1", &TFormSearch::WHERE1)
            .Member("AND1", &TFormSearch::AND1)
            .Member("OR1", &TFormSearch::OR1)
            .Member("DCOMConnection1", &TFormSearch::DCOMConnection1)
            .Member("ClientDataSet2", &TFormSearch::ClientDataSet2)
            .Member("DataSource2", &TFormSearch::DataSource2)
            .Member("CDS_Field", &TFormSearch::CDS_Field)
            .Handler("FormCreate", &TFormSearch::FormCreate)
            .Handler("FormClose", &TFormSearch::FormClose)
            .Handler("bsSkinButton1Click", &TFormSearch::bsSkinButton1Click)
            .Handler("bsSkinButton2Click", &TFormSearch::bsSkinButton2Click)
            .Handler("bsSkinComboBox1Change", &TFormSearch::bsSkinComboBox1Change)
            .Handler("dxSpinEdit1Change", &TFormSearch::dxSpinEdit1Change)
            .Handler("ClientDataSet2AfterOpen", &TFormSearch::ClientDataSet2AfterOpen)
            .Handler("ClientDataSet2AfterScroll", &TFormSearch::ClientDataSet2AfterScroll)
            .Handler("WHERE1Click", &TFormSearch::WHERE1Click)
            .Handler("AND1Click", &TFormSearch::AND1Click)
            .Handler("OR1Click", &TFormSearch::OR1Click)
            .Handler("bsSkinButton3Click", &TFormSearch::bsSkinButton3Click)
            .Handler("bsSkinButton4Click", &TFormSearch::bsSkinButton4Click);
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
        &FrameworkComponentClasses(), &DataComponentClasses(),  &SkinComponentClasses(), &GridComponentClasses(),
        &EditorComponentClasses(),    &AppServerComponentClasses(), &SearchComponentClasses()};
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

void TFormSearch::RunText(TClientDataSet* dataSet, const std::function<std::string()>& buildText) {
    dataSet->Close();
    dataSet->SetCommandText(buildText());
    dataSet->Open();
}

std::string TFormSearch::PrefixLengthText() const { return dxSpinEdit1->Text(); }

std::string TFormSearch::CurrentGroupKey() const {
    if (!ClientDataSet2->Active() || ClientDataSet2->IsEmpty()) return std::string();
    return ClientDataSet2->Fields(0)->AsString();
}

void TFormSearch::RunMemberQuery() {
    std::string key = CurrentGroupKey();
    RunText(ClientDataSet1, [&] { return MemberQuery(key, CurrentField, PrefixLengthText(), TableName); });
}

void TFormSearch::ClientDataSet2AfterOpen(TComponent* sender) { RunMemberQuery(); }

void TFormSearch::ClientDataSet2AfterScroll(TComponent* sender) { RunMemberQuery(); }

void TFormSearch::AppendConditionTo(const std::string& keyword) {
    // The field is matched by position: the chooser lists the catalogue, the name comes from
    // the product list's own fields, which exist whether it is open or not.
    std::string field = ClientDataSet1->Fields(bsSkinComboBox2->ItemIndex())->FieldName();
    Memo1->AppendLine(ConditionLine(keyword, field, bsSkinComboBox3->Text(), bsSkinEdit1->Text()));
}

void TFormSearch::WHERE1Click(TComponent* sender) {
    if (!Memo1->Text().empty()) return;  // only an empty memo starts a statement
    Memo1->AppendLine(ConditionOpeningLine(TableName));
    AppendConditionTo("WHERE");
}

void TFormSearch::AND1Click(TComponent* sender) {
    if (Memo1->Line(0) != ConditionOpeningLine(TableName)) return;
    AppendConditionTo("AND");
}

void TFormSearch::OR1Click(TComponent* sender) {
    if (Memo1->Line(0) != ConditionOpeningLine(TableName)) return;
    AppendConditionTo("OR");
}

void TFormSearch::bsSkinButton3Click(TComponent* sender) {
    // The statement runs as typed: running the user's own SQL is this button's job.
    std::string statement = Memo1->Text();
    RunText(ClientDataSet1, [&] { return statement; });
}

void TFormSearch::bsSkinButton4Click(TComponent* sender) { Memo1->Clear(); }

void TFormSearch::bsSkinComboBox1Change(TComponent* sender) {
    int i = bsSkinComboBox1->ItemIndex();
    // The new maximum may rewrite the length text, which re-queries for the previous field.
    dxSpinEdit1->SetMaxValue(CDS_Field->Fields(i)->Size());
    CurrentField = CDS_Field->Fields(i)->FullName();
    RunText(ClientDataSet2, [&] {
        return GroupQuery(GroupQueryVariant::FieldChange, CurrentField, PrefixLengthText(), TableName);
    });
    SearchEdit1->SetDataField(ClientDataSet1->Fields(i)->FullName());
}

void TFormSearch::dxSpinEdit1Change(TComponent* sender) {
    RunText(ClientDataSet2, [&] {
        return GroupQuery(GroupQueryVariant::LengthChange, CurrentField, PrefixLengthText(), TableName);
    });
}

void TFormSearch::FormCreate(TComponent* sender) {
    TableName = "PRODUCT";
    FirstCount = 10;
    SkipCount = 0;
    RunText(ClientDataSet1, [] { return ProbeQuery(FirstCount, SkipCount, TableName); });
    BuildFieldCatalogue();
    ClientDataSet1->Close();
    FillFieldChoosers();
    bsSkinComboBox1->SetItemIndex(0);  // runs the field-change handling for the first field
    CurrentField = ClientDataSet1->Fields(bsSkinComboBox1->ItemIndex())->FullName();
    std::string rememberedKey = ReadSettings();
    OpenGroupsAtStartUp(rememberedKey);
}

std::string TFormSearch::SettingsFileName() const { return ProcessExecutableFolder() + Name() + ".ini"; }

std::string TFormSearch::ReadSettings() {
    TIniFile settings(SettingsFileName());
    const std::string& section = Name();
    // A missing length keeps the editor's own text: an empty one would be a refused group
    // query at the first start of every new installation, written back empty at its close.
    // A stored text, empty or not, is taken exactly as it stands.
    dxSpinEdit1->SetText(settings.ReadString(section, kPrefixLengthKey, dxSpinEdit1->Text()));
    bsSkinComboBox1->SetItemIndex(settings.ReadInteger(section, kQuickFieldKey, 0));
    bsSkinComboBox2->SetItemIndex(settings.ReadInteger(section, kConditionFieldKey, 0));
    return settings.ReadString(section, kGroupKey, std::string());
}

void TFormSearch::WriteSettings() {
    TIniFile settings(SettingsFileName());
    const std::string& section = Name();
    settings.WriteString(section, kPrefixLengthKey, dxSpinEdit1->Text());
    settings.WriteInteger(section, kQuickFieldKey, bsSkinComboBox1->ItemIndex());
    settings.WriteInteger(section, kConditionFieldKey, bsSkinComboBox2->ItemIndex());
    // A group list that is not open has no current group: the group remembered from an
    // earlier run stays, rather than being lost to a start-up that failed.
    if (ClientDataSet2->Active()) settings.WriteString(section, kGroupKey, CurrentGroupKey());
}

void TFormSearch::OpenGroupsAtStartUp(const std::string& rememberedKey) {
    RunText(ClientDataSet2, [&] {
        return GroupQuery(GroupQueryVariant::StartUp, CurrentField, PrefixLengthText(), TableName);
    });
    // The whole key, letter case and every character as they stand.
    if (ClientDataSet2->Active() && ClientDataSet2->FieldCount() > 0)
        ClientDataSet2->Locate(ClientDataSet2->Fields(0)->FieldName(), rememberedKey, TLocateOptions{});
}

void TFormSearch::FillFieldChoosers() {
    bsSkinComboBox1->ClearItems();
    bsSkinComboBox2->ClearItems();
    // A chooser's index is a catalogue position: both list the catalogue's labels in order.
    for (int i = 0; i < CDS_Field->FieldCount(); ++i) {
        std::string label = CDS_Field->Fields(i)->DisplayLabel();
        bsSkinComboBox1->AddItem(label);
        bsSkinComboBox2->AddItem(label);
    }
}

void TFormSearch::BuildFieldCatalogue() {
    CDS_Field->SetData(ClientDataSet1->Data());
    // Matched by position: the record's fields stand in the order of the table's columns.
    for (int i = 0; i < ClientDataSet1->FieldCount(); ++i)
        CDS_Field->Fields(i)->SetDisplayLabel(ClientDataSet1->Fields(i)->DisplayLabel());
}

void TFormSearch::FormClose(TComponent* sender) {
    try {
        WriteSettings();
        settingsWriteFailed_ = false;
    } catch (const std::exception& e) {
        // A failed write keeps the dialog open for another try. When that try fails too, the
        // file cannot be written (a folder without write access): the user is told again and
        // the dialog closes, or it could never be closed at all.
        if (!settingsWriteFailed_) {
            settingsWriteFailed_ = true;
            throw;
        }
        Application->HandleException(e);
    }
}

std::string TFormSearch::CurrentProductId() const {
    if (!ClientDataSet1 || !ClientDataSet1->Active() || ClientDataSet1->IsEmpty()) return std::string();
    return ClientDataSet1->Fields(0)->AsString();
}

void TFormSearch::bsSkinButton1Click(TComponent* sender) {
    SelectedID = CurrentProductId();
    SetModalResult(mrOk);
}

void TFormSearch::bsSkinButton2Click(TComponent* sender) { SetModalResult(mrCancel); }
