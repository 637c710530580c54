/*
 * Finds the module that contains this code, copies resources out of it, and works out the folder
 * of the running program, which may be a different module.
 */
#include "platform/Module.h"

#include "platform/Exception.h"

HMODULE ThisModule() {
    // The function's own address identifies the module; the reference count is left unchanged, so
    // callers must not free the handle.
    HMODULE module = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

std::vector<unsigned char> ModuleResource(const char* name) {
    HMODULE module = ThisModule();
    HRSRC info = ::FindResourceA(module, name, reinterpret_cast<LPCSTR>(RT_RCDATA));
    // A null from one step carries through to the single check below.
    HGLOBAL data = info ? ::LoadResource(module, info) : nullptr;
    const void* bytes = data ? ::LockResource(data) : nullptr;
    if (!bytes) throw Exception(std::string("Resource ") + name + " not found");
    DWORD size = ::SizeofResource(module, info);
    const auto* begin = static_cast<const unsigned char*>(bytes);
    return std::vector<unsigned char>(begin, begin + size);
}

std::string ProcessExecutableFolder() {
    // Grown until the whole path fits: a path may be longer than MAX_PATH.
    std::string path(MAX_PATH, '\0');
    for (;;) {
        DWORD n = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return std::string();
        // A truncated path returns the full buffer size, so only a smaller n proves that it
        // fitted.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    size_t last = path.find_last_of("\\/");
    // "C:\App\host.exe" gives "C:\App\".
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}
