/* The C header as a host that loads the library at run time uses it, compiled with every
 * warning as an error, as C and as C++: without VANDREL_USE_IMPORT_LIBRARY it declares no
 * function, so the host's own names ShowSearch and GetID are free, and the documented cast
 * from GetProcAddress warns about nothing. */
#include <windows.h>

#include "Vandrel.h"

static VandrelShowSearchFn ShowSearch;
static VandrelGetIDFn GetID;
static VandrelGetLastFailureFn GetLastFailure;

int LoadVandrel(void) {
    HMODULE lib = LoadLibraryA("Vandrel.dll");
    if (!lib) return 0;
    ShowSearch = (VandrelShowSearchFn)(void (*)(void))GetProcAddress(lib, "ShowSearch");
    GetID = (VandrelGetIDFn)(void (*)(void))GetProcAddress(lib, "GetID");
    GetLastFailure = (VandrelGetLastFailureFn)(void (*)(void))GetProcAddress(lib, "GetLastFailure");
    return ShowSearch && GetID && GetLastFailure &&
           (FARPROC)(void (*)(void))ShowSearch == GetProcAddress(lib, MAKEINTRESOURCEA(VANDREL_SHOWSEARCH_ORDINAL));
}
