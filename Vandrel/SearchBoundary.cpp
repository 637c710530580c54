#include "Vandrel/SearchBoundary.h"

#include <string>

#include "FrmSearch/FormSearch.h"
#include "framework/Screen.h"
#include "Vandrel/StructuredException.h"
#include "Vandrel/ThreadFailures.h"

namespace {

// Runs the dialog; a failure comes back as its message instead of an exception, so that the
// structured exception is raised only after every C++ object of the call has been destroyed.
bool RunDialog(const DialogFactory& factory, int32_t& result, std::string& failure) {
    try {
        std::unique_ptr<TFormSearch> dialog = factory();
        int modalResult = dialog->ShowModal();
        dialog.reset();  // closes its data sets and releases the server
        result = modalResult == mrOk ? -1 : 0;
        return true;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "Unknown failure";
    }
    return false;
}

}  // namespace

int32_t RunSearchDialog(const DialogFactory& factory) {
    ThreadFailures::Forget();
    int32_t result = 0;
    std::string failure;
    if (!RunDialog(factory, result, failure)) {
        ThreadFailures::Remember(failure);
        RaiseFailure(failure);
    }
    return result;
}

const char* SelectedIdText() { return SelectedID.empty() ? "" : SelectedID.c_str(); }

const char* LastFailureText() { return ThreadFailures::Text(); }

void InitializeLibrary() { CreateFrameworkInstance(); }

void FinalizeLibrary() {
    TableName.clear();
    TableName.shrink_to_fit();
    CurrentField.clear();
    CurrentField.shrink_to_fit();
    std::string().swap(SelectedID);
    ThreadFailures::Clear();
    DestroyFrameworkInstance();
}
