/* Till.c: a till program in plain C that opens the product lookup and prints the chosen
 * product's ID. It links with Vandrel's import library, so Vandrel.dll loads with it:
 *
 *   mingw-w64:  i686-w64-mingw32-gcc -I include samples/Till.c -o Till.exe
 *                   -Wl,--large-address-aware libVandrel.dll.a -lole32
 *   MSVC:       cl /I include samples\Till.c Vandrel.lib ole32.lib /link /LARGEADDRESSAWARE
 *
 * Large-address-aware: the process may then use up to 4 GB of address space on 64-bit Windows
 * instead of 2 GB, which a long product list needs (see INSTALL.txt).
 *
 * gcc on i686 has no __try/__except: a vectored exception handler catches the exception
 * ShowSearch raises when the dialog cannot be built, takes its message and jumps back to the
 * call. With MSVC, __try/__except around ShowSearch does the same (see Vandrel.h).
 *
 * Prints "chosen: ID" or "cancelled" (exit 0), or "failure: MESSAGE" (exit 2). */
#define VANDREL_USE_IMPORT_LIBRARY
#include <windows.h>
#include <objbase.h>
#include <setjmp.h>
#include <stdio.h>

#include "Vandrel.h"

static jmp_buf showSearchFailed;
static char failure[1024];

static LONG CALLBACK CatchVandrelFailure(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (record->ExceptionCode != VANDREL_FAILURE_CODE) return EXCEPTION_CONTINUE_SEARCH;
    /* The message lives only while the exception is handled: copy it here. */
    if (record->NumberParameters >= VANDREL_FAILURE_PARAMETER_COUNT && record->ExceptionInformation[VANDREL_FAILURE_MESSAGE])
        lstrcpynA(failure, (const char*)record->ExceptionInformation[VANDREL_FAILURE_MESSAGE], sizeof failure);
    longjmp(showSearchFailed, 1);
}

int main(void) {
    PVOID handler;
    int result = 0;

    if (FAILED(CoInitializeEx(NULL, COINIT_APARTMENTTHREADED))) return 4;
    handler = AddVectoredExceptionHandler(1, CatchVandrelFailure);
    if (setjmp(showSearchFailed) == 0) {
        result = ShowSearch();
    } else {
        RemoveVectoredExceptionHandler(handler);
        printf("failure: %s\n", failure);
        CoUninitialize();
        return 2;
    }
    RemoveVectoredExceptionHandler(handler);
    if (result != 0)
        printf("chosen: %s\n", GetID());
    else
        printf("cancelled\n");
    CoUninitialize();
    return 0;
}
