/*
 * Vandrel.h: what a host program needs to call Vandrel.dll, the product lookup dialog.
 *
 * The library exports three functions by name (and by ordinal), undecorated, stdcall; all
 * take no arguments. The thread that calls ShowSearch must have COM initialised
 * (CoInitializeEx, apartment-threaded); the library never initialises it.
 *
 * Load it at run time (the cast through void (*)(void) is how C and C++ convert between
 * function pointer types without a warning, -Wall -Wextra included):
 *
 *     HMODULE lib = LoadLibraryA("Vandrel.dll");
 *     VandrelShowSearchFn showSearch = (VandrelShowSearchFn)(void (*)(void))GetProcAddress(lib, "ShowSearch");
 *     VandrelGetIDFn getId = (VandrelGetIDFn)(void (*)(void))GetProcAddress(lib, "GetID");
 *     if (showSearch() != 0) printf("chosen: %s\n", getId());
 *
 * Or link with an import library (Vandrel.lib for MSVC, libVandrel.dll.a for mingw-w64) and
 * define VANDREL_USE_IMPORT_LIBRARY before including this header: it then declares the three
 * functions themselves. Without it the header declares only types and constants, so a host may
 * name its own variables ShowSearch and GetID.
 *
 * C and C++, for 32-bit and 64-bit hosts alike: a host loads the Vandrel.dll of its own
 * bitness (the win32 release for a 32-bit process, the win64 release for a 64-bit one; a
 * process cannot load a DLL of the other). In 64-bit code __stdcall is ignored: there is one
 * calling convention. ShowSearch returns a 32-bit int in both, GetID a pointer, and the
 * exception's parameters (ULONG_PTR) are pointer-sized.
 */
#ifndef VANDREL_H
#define VANDREL_H

#ifdef __cplusplus
extern "C" {
#endif

/* ShowSearch (ordinal 2): shows the dialog modally on the calling thread. Returns -1 (all
 * bits set) when it ended with OK, 0 otherwise; test for non-zero.
 *
 * When the dialog cannot be built (the application server's class is not registered, the
 * server cannot be reached, COM is not initialised on the thread, ...) ShowSearch does not
 * return: it raises a non-continuable structured exception, described below. Nothing is
 * shown and the last confirmed ID is untouched. */
typedef int(__stdcall* VandrelShowSearchFn)(void);

/* GetID (ordinal 1): the address of the last confirmed product ID, a zero-terminated ANSI
 * string in the process's code page; never null, empty before any OK. Copy it at once: it
 * stays valid until the next OK or until the library is unloaded. */
typedef const char*(__stdcall* VandrelGetIDFn)(void);

/* GetLastFailure (ordinal 3): the message of the calling thread's last ShowSearch that could
 * not build the dialog, the same text the exception carries; empty when the thread's last
 * ShowSearch built it (or it never called one). Never null; valid until the thread's next
 * ShowSearch or until the library is unloaded. For hosts that catch the exception by means
 * that do not show them its record (.NET: SEHException). */
typedef const char*(__stdcall* VandrelGetLastFailureFn)(void);

#define VANDREL_GETID_ORDINAL 1
#define VANDREL_SHOWSEARCH_ORDINAL 2
#define VANDREL_GETLASTFAILURE_ORDINAL 3

/* The structured exception ShowSearch raises when the dialog cannot be built:
 *
 *   ExceptionCode            VANDREL_FAILURE_CODE
 *   ExceptionFlags           EXCEPTION_NONCONTINUABLE
 *   NumberParameters         VANDREL_FAILURE_PARAMETER_COUNT (2)
 *   ExceptionInformation[VANDREL_FAILURE_MESSAGE]  address of the failure's message, a
 *       zero-terminated ANSI string in the process's code page, valid while the exception
 *       is being handled (copy it in the filter or handler)
 *   ExceptionInformation[VANDREL_FAILURE_LENGTH]   length of the message in bytes
 *
 * With MSVC: __try { ShowSearch(); } __except (GetExceptionCode() == VANDREL_FAILURE_CODE ?
 * EXCEPTION_EXECUTE_HANDLER : EXCEPTION_CONTINUE_SEARCH) { ... }. Compilers without __try
 * (gcc) can catch it with a vectored exception handler (samples/Till.c). A host without any
 * handler for it ends there. */
#define VANDREL_FAILURE_CODE 0xE0564E44UL
#define VANDREL_FAILURE_PARAMETER_COUNT 2
#define VANDREL_FAILURE_MESSAGE 0
#define VANDREL_FAILURE_LENGTH 1

#ifdef VANDREL_USE_IMPORT_LIBRARY
#ifndef VANDREL_API
#define VANDREL_API __declspec(dllimport)
#endif
VANDREL_API int __stdcall ShowSearch(void);
VANDREL_API const char* __stdcall GetID(void);
VANDREL_API const char* __stdcall GetLastFailure(void);
#endif

#ifdef __cplusplus
}
#endif

#endif /* VANDREL_H */
