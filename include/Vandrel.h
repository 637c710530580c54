/*
 * Vandrel.h: what a host program needs to call Vandrel.dll, the product lookup dialog.
 *
 * The library exports two functions by name (and by ordinal), undecorated, stdcall; both
 * take no arguments. The thread that calls ShowSearch must have COM initialised
 * (CoInitializeEx, apartment-threaded); the library never initialises it.
 *
 * Load it at run time:
 *
 *     HMODULE lib = LoadLibraryA("Vandrel.dll");
 *     VandrelShowSearchFn showSearch = (VandrelShowSearchFn)GetProcAddress(lib, "ShowSearch");
 *     VandrelGetIDFn getId = (VandrelGetIDFn)GetProcAddress(lib, "GetID");
 *     if (showSearch() != 0) printf("chosen: %s\n", getId());
 *
 * C and C++, 32-bit Windows only.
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

#define VANDREL_SHOWSEARCH_ORDINAL 2
#define VANDREL_GETID_ORDINAL 1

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
 * (gcc on i686) can catch it with a vectored exception handler. */
#define VANDREL_FAILURE_CODE 0xE0564E44UL
#define VANDREL_FAILURE_PARAMETER_COUNT 2
#define VANDREL_FAILURE_MESSAGE 0
#define VANDREL_FAILURE_LENGTH 1

/* Declarations for hosts that link with an import library made for Vandrel.dll. */
#ifndef VANDREL_API
#define VANDREL_API __declspec(dllimport)
#endif
VANDREL_API int __stdcall ShowSearch(void);
VANDREL_API const char* __stdcall GetID(void);

#ifdef __cplusplus
}
#endif

#endif /* VANDREL_H */
