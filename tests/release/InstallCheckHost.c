/* A till program as a shop's own would be: plain C, compiled against nothing of the library
 * but the package's Vandrel.h and linked with one of its import libraries, with Vandrel.dll
 * beside it. It opens the lookup and, once the
 * dialog is up, presses its OK button as a clerk would. It goes on pressing whatever OK
 * button is up (an error box's too) until ShowSearch returns, so a failing start-up shows
 * as a wrong result instead of a hang.
 *
 * Prints "codepage=N result=R id=ID failure=[]" when ShowSearch returned, "failure=MESSAGE" when it
 * raised the library's exception (exit 2), "timeout" when ShowSearch has not returned after 30 s (exit 3). */
#define VANDREL_USE_IMPORT_LIBRARY
#include <windows.h>
#include <objbase.h>
#include <stdio.h>
#include <string.h>

#include "Vandrel.h"

static const wchar_t kOkCaption[] = L"\x78BA\x5B9A"; /* the dialog's OK button */
static HWND dialog;
static HWND okButton;
static DWORD waitedMs;

static BOOL CALLBACK FindDialog(HWND wnd, LPARAM unused) {
    (void)unused;
    if (IsWindowVisible(wnd) && IsWindowEnabled(wnd)) {
        dialog = wnd;
        return FALSE;
    }
    return TRUE;
}

static BOOL CALLBACK FindOkButton(HWND wnd, LPARAM unused) {
    wchar_t text[16];
    (void)unused;
    if (GetWindowTextW(wnd, text, 16) > 0 && wcscmp(text, kOkCaption) == 0) {
        okButton = wnd;
        return FALSE;
    }
    return TRUE;
}

/* A left click in the middle of the button, as the mouse gives it. */
static void Click(HWND button) {
    RECT r;
    LPARAM middle;
    GetClientRect(button, &r);
    middle = MAKELPARAM(r.right / 2, r.bottom / 2);
    SendMessageW(button, WM_MOUSEMOVE, 0, middle);
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    SendMessageW(button, WM_LBUTTONUP, 0, middle);
}

static void CALLBACK Tick(HWND unusedWnd, UINT unusedMsg, UINT_PTR unusedTimer, DWORD unusedTime) {
    (void)unusedWnd; (void)unusedMsg; (void)unusedTimer; (void)unusedTime;
    waitedMs += 250;
    if (waitedMs > 30000) {
        printf("timeout\n");
        fflush(stdout);
        ExitProcess(3);
    }
    dialog = NULL;
    okButton = NULL;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, 0);
    if (!dialog) return;
    EnumChildWindows(dialog, FindOkButton, 0);
    if (okButton) Click(okButton);
}

static LONG CALLBACK CatchVandrelFailure(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (record->ExceptionCode != VANDREL_FAILURE_CODE) return EXCEPTION_CONTINUE_SEARCH;
    if (record->NumberParameters >= VANDREL_FAILURE_PARAMETER_COUNT)
        printf("failure=%.*s\n", (int)record->ExceptionInformation[VANDREL_FAILURE_LENGTH],
               (const char*)record->ExceptionInformation[VANDREL_FAILURE_MESSAGE]);
    else
        printf("failure=(no message)\n");
    fflush(stdout);
    ExitProcess(2);
    return EXCEPTION_CONTINUE_SEARCH;
}

int main(void) {
    HMODULE library;
    FARPROC byName[3];
    UINT_PTR timer;
    int result;

    if (FAILED(CoInitializeEx(NULL, COINIT_APARTMENTTHREADED))) return 4;
    /* Loaded with the program, through the import library. */
    library = GetModuleHandleA("Vandrel.dll");
    if (!library) {
        printf("Vandrel.dll was not loaded with the program\n");
        return 4;
    }
    byName[0] = GetProcAddress(library, "ShowSearch");
    byName[1] = GetProcAddress(library, "GetID");
    byName[2] = GetProcAddress(library, "GetLastFailure");
    if (!byName[0] || !byName[1] || !byName[2] ||
        byName[0] != GetProcAddress(library, MAKEINTRESOURCEA(VANDREL_SHOWSEARCH_ORDINAL)) ||
        byName[1] != GetProcAddress(library, MAKEINTRESOURCEA(VANDREL_GETID_ORDINAL)) ||
        byName[2] != GetProcAddress(library, MAKEINTRESOURCEA(VANDREL_GETLASTFAILURE_ORDINAL))) {
        printf("the exports are not as Vandrel.h declares them\n");
        return 4;
    }

    AddVectoredExceptionHandler(1, CatchVandrelFailure);
    timer = SetTimer(NULL, 0, 250, Tick);
    result = ShowSearch();
    KillTimer(NULL, timer);
    printf("codepage=%u result=%d id=%s failure=[%s]\n", GetACP(), result, GetID(), GetLastFailure());
    fflush(stdout);
    CoUninitialize();
    return 0;
}
