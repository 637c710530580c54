#include "FrmSearch/FormSearch.h"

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
    static const std::vector<const ComponentClassList*> classes = {&FrameworkComponentClasses()};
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

void TFormSearch::FormCreate(TComponent* sender) {}

void TFormSearch::FormClose(TComponent* sender) {}

std::string TFormSearch::CurrentProductId() const {
    // The product list arrives with the data sets; until then there is no current product.
    return std::string();
}

void TFormSearch::bsSkinButton1Click(TComponent* sender) {
    SelectedID = CurrentProductId();
    SetModalResult(mrOk);
}

void TFormSearch::bsSkinButton2Click(TComponent* sender) { SetModalResult(mrCancel); }
