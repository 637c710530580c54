// See RuntimeLocks.h.
#include "Vandrel/RuntimeLocks.h"

#include <windows.h>

#include <cstdlib>

// The runtime's own release of its reserve for exceptions thrown when memory runs out (meant
// for memory checkers; the reserve is allocated at load and otherwise never freed).
namespace __gnu_cxx {
void __freeres() noexcept;
}

extern "C" {
#ifndef _WIN64
void __real___register_frame_info(const void* begin, void* object);
void* __real___deregister_frame_info(const void* begin);
#endif
void* __real___emutls_get_address(void* control);
}

namespace {

// Which wrapped runtime call is running; what it creates is remembered as its own. The
// library runs on one thread at a time, and loading and unloading are serialised by the system.
enum class Creator { None, FrameRegistry, ThreadStorage };
Creator creating = Creator::None;
bool threadStorageReady = false;
HANDLE registryLock = nullptr;
HANDLE threadStorageLock = nullptr;
DWORD threadStorageIndex = TLS_OUT_OF_INDEXES;

// What the runtime's objects in this image call for CreateSemaphoreW and TlsAlloc (their
// import slots below). The runtime's locks are the image's only semaphores.
HANDLE WINAPI CreateRuntimeSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initial, LONG maximum, LPCWSTR name) {
    HANDLE semaphore = ::CreateSemaphoreExW(attributes, initial, maximum, name, 0, SEMAPHORE_ALL_ACCESS);
    if (creating == Creator::FrameRegistry && !registryLock) registryLock = semaphore;
    if (creating == Creator::ThreadStorage && !threadStorageLock) threadStorageLock = semaphore;
    return semaphore;
}

DWORD WINAPI AllocateRuntimeStorage() {
    // The system's own TlsAlloc: this image's import slot for it is the one below.
    using TlsAllocFn = DWORD(WINAPI*)();
    static const auto systemTlsAlloc =
        reinterpret_cast<TlsAllocFn>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "TlsAlloc"));
    DWORD index = systemTlsAlloc ? systemTlsAlloc() : TLS_OUT_OF_INDEXES;
    if (creating == Creator::ThreadStorage && threadStorageIndex == TLS_OUT_OF_INDEXES) threadStorageIndex = index;
    return index;
}

// Everything remembered, given back. Runs last in the unload: the frames are out of the
// registry, and the system has already run the runtime's per-thread cleanup (the image's
// thread-local callbacks come before its entry point).
void GiveBack() {
    if (registryLock) ::CloseHandle(registryLock);
    if (threadStorageLock) ::CloseHandle(threadStorageLock);
    if (threadStorageIndex != TLS_OUT_OF_INDEXES) ::TlsFree(threadStorageIndex);
    registryLock = threadStorageLock = nullptr;
    threadStorageIndex = TLS_OUT_OF_INDEXES;
    __gnu_cxx::__freeres();
}

}  // namespace

// The import slots the runtime's objects call through, filled with the functions above (their
// symbols carry the stdcall decoration on 32-bit only).
#ifdef _WIN64
#define VANDREL_IMPORT_SLOT(name, argumentBytes) "__imp_" #name
#else
#define VANDREL_IMPORT_SLOT(name, argumentBytes) "__imp__" #name "@" #argumentBytes
#endif
extern "C" decltype(&CreateRuntimeSemaphore) runtimeCreateSemaphore asm(VANDREL_IMPORT_SLOT(CreateSemaphoreW, 16));
decltype(&CreateRuntimeSemaphore) runtimeCreateSemaphore = CreateRuntimeSemaphore;
extern "C" decltype(&AllocateRuntimeStorage) runtimeTlsAlloc asm(VANDREL_IMPORT_SLOT(TlsAlloc, 0));
decltype(&AllocateRuntimeStorage) runtimeTlsAlloc = AllocateRuntimeStorage;

#ifdef _WIN64
namespace {
// 64-bit code unwinds through the image's own unwind tables: there is no frame registry, and
// the start-up code's exit handler is empty. The one registered here, by the first constructor
// to run and so before every static object's destructor, runs after all of them.
__attribute__((constructor(101))) void GiveBackAtExit() { ::atexit(GiveBack); }
}  // namespace
#endif

extern "C" {

#ifndef _WIN64

// Run by the start-up code while the library loads.
void __wrap___register_frame_info(const void* begin, void* object) {
    creating = Creator::FrameRegistry;
    __real___register_frame_info(begin, object);
    creating = Creator::None;
}

// Run by the start-up code's exit handler, the first one registered and so the last to run.
void* __wrap___deregister_frame_info(const void* begin) {
    void* object = __real___deregister_frame_info(begin);
    GiveBack();
    return object;
}
#endif

// Every access to a thread-local variable; the first one sets the storage up.
void* __wrap___emutls_get_address(void* control) {
    if (threadStorageReady) return __real___emutls_get_address(control);
    creating = Creator::ThreadStorage;
    void* address = __real___emutls_get_address(control);
    creating = Creator::None;
    threadStorageReady = true;
    return address;
}

}  // extern "C"
