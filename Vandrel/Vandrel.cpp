// Vandrel.dll: the product lookup dialog behind three exports.
#include <windows.h>

#include <cstdint>

// The exports are defined here against the declarations hosts compile with.
#define VANDREL_API
#define VANDREL_USE_IMPORT_LIBRARY
#include "include/Vandrel.h"

#include "FrmSearch/FormSearch.h"
#include "Vandrel/SearchBoundary.h"

extern "C" {

// Shows the product lookup dialog modally on the calling thread (which must have COM
// initialised). Returns -1 when the user confirmed a product with OK, 0 otherwise.
__stdcall int32_t ShowSearch() {
    return RunSearchDialog([] { return TFormSearch::Construct(); });
}

// The product ID confirmed last, as a zero-terminated ANSI text owned by the library.
__stdcall const char* GetID() { return SelectedIdText(); }

// The message of the calling thread's last failed ShowSearch, or an empty text.
__stdcall const char* GetLastFailure() { return LastFailureText(); }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            ::DisableThreadLibraryCalls(instance);
            InitializeLibrary();
            break;
        case DLL_PROCESS_DETACH:
            FinalizeLibrary();
            break;
        default:
            break;
    }
    return TRUE;
}

}  // extern "C"
