#pragma once
// The lock of the unwinder's frame registry, given back when the library unloads.
//
// The compiler's runtime is linked into this library, and with it a private copy of the
// registry that exception unwinding searches. The start-up code registers the library's frames
// there at load; on the first registration the runtime creates the registry's lock, a kernel
// semaphore, and it never closes it, not even after the last frames are taken out at unload. A
// host that loads the library for each lookup would lose one handle per load.
//
// The registration and the removal go through the wrappers of FrameRegistryLock.cpp (the link
// wraps the runtime's two entry points); the semaphore created during the registration is
// remembered and closed once the library's frames have been removed, when nothing can take the
// lock any more. Only the library's own image is affected.
