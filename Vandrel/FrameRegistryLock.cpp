// See FrameRegistryLock.h.
#include "Vandrel/FrameRegistryLock.h"

#include <windows.h>

extern "C" {
void __real___register_frame_info(const void* begin, void* object);
void* __real___deregister_frame_info(const void* begin);
}

namespace {

bool registering = false;
HANDLE registryLock = nullptr;

// What the runtime calls for CreateSemaphoreW inside this image. Its locks are its only
// semaphores; the one made while the frames are registered is the registry's.
HANDLE WINAPI CreateRuntimeSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initial, LONG maximum, LPCWSTR name) {
    HANDLE semaphore = ::CreateSemaphoreExW(attributes, initial, maximum, name, 0, SEMAPHORE_ALL_ACCESS);
    if (registering && !registryLock) registryLock = semaphore;
    return semaphore;
}

}  // namespace

// The import slot the runtime's objects call through, filled with the function above.
extern "C" decltype(&CreateRuntimeSemaphore) runtimeCreateSemaphore asm("__imp__CreateSemaphoreW@16");
decltype(&CreateRuntimeSemaphore) runtimeCreateSemaphore = CreateRuntimeSemaphore;

extern "C" {

// Run by the start-up code while the library loads (single-threaded, under the loader lock).
void __wrap___register_frame_info(const void* begin, void* object) {
    registering = true;
    __real___register_frame_info(begin, object);
    registering = false;
}

// Run while the library unloads, after everything else of it: once its frames are out, the
// registry is empty and its lock is never waited on again.
void* __wrap___deregister_frame_info(const void* begin) {
    void* object = __real___deregister_frame_info(begin);
    if (registryLock) ::CloseHandle(registryLock);
    registryLock = nullptr;
    return object;
}

}  // extern "C"
