#pragma once
// The kernel objects of the compiler's runtime, given back when the library unloads.
//
// The runtime is linked into this library, and with it private copies of two things that make
// kernel objects and never give them back:
// - (32-bit only) the registry of frames that exception unwinding searches: the start-up code
//   registers the library's frames at load, and the first registration creates the registry's
//   lock, a semaphore, which stays after the frames are taken out at unload;
// - the emulated thread-local storage (C++ exceptions keep their per-thread state there): the
//   first use creates its lock, a semaphore, and a thread-local storage index.
// The runtime also keeps a reserve of about 18 KB for exceptions thrown when memory runs out,
// allocated at load and never freed. A host that loads the library for each lookup would lose
// a handle and the reserve per load, and one more handle and a thread-local storage index per
// load in which anything was thrown; the indexes run out after about a thousand such loads.
//
// The link wraps the runtime's entry points that create them (RuntimeLocks.cpp), so that what
// they create is remembered; it is given back, with the reserve, at the very end of the
// unload, once the library's frames have left the registry and the runtime's per-thread
// cleanup has run (on 64-bit, with no registry, by an exit handler that runs after every
// static object's destructor).
