#include "server/sqlite/SharedMapVfs.h"

#ifdef _WIN32

#include <windows.h>

#include <sqlite3.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "platform/CodePage.h"
#include "platform/CriticalSection.h"
#include "platform/Win32Handle.h"

namespace {

constexpr char kVfsName[] = "win32-shared-map";
// SQLite's own ceiling for a mapping on Windows (SQLITE_MAX_MMAP_SIZE of this build).
constexpr sqlite3_int64 kLargestMapping = 0x7FFF0000;

// One file's read-only view, shared by every connection that has the file open through the
// VFS. The view alone keeps the file object alive: the handles it was made with are closed at
// once, so nothing but the view is left to release with the last connection.
struct SharedMapping {
    enum State { NotTried, Mapped, Failed };

    explicit SharedMapping(std::wstring p) : path(std::move(p)) {}

    const unsigned char* View() const { return static_cast<const unsigned char*>(view.get()); }

    const std::wstring path;
    int openFiles = 0;  // guarded by the registry's lock
    std::atomic<int> state{NotTried};
    // Set once, before state becomes Mapped (release), read after it is seen (acquire).
    UniqueMappedView view;
    sqlite3_int64 size = 0;
};

// Windows compares file names without regard to case: so do the keys of the registry.
std::wstring PathKey(const std::wstring& path) {
    std::wstring key = path;
    if (!key.empty())
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, path.c_str(), static_cast<int>(path.size()), &key[0],
                     static_cast<int>(key.size()));
    return key;
}

// A read-only view of the first min(file size, limit) bytes of the file, through a handle of
// its own that lets any other process write, rename or delete the file. Null when the file is
// empty or the view cannot be made (no room in the address space, among others).
UniqueMappedView MapReadOnly(const std::wstring& path, sqlite3_int64 limit, sqlite3_int64& mappedSize) {
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER fileSize{};
    if (!file || !GetFileSizeEx(file.get(), &fileSize) || fileSize.QuadPart <= 0) return {};
    const sqlite3_int64 size = fileSize.QuadPart < limit ? fileSize.QuadPart : limit;
    const UniqueHandle section(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, static_cast<DWORD>(size >> 32),
                                                  static_cast<DWORD>(size & 0xFFFFFFFF), nullptr));
    if (!section) return {};
    UniqueMappedView view(MapViewOfFile(section.get(), FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size)));
    if (view) mappedSize = size;
    return view;
}

// The shared mappings of the process, by path.
class MappingRegistry {
public:
    SharedMapping* Acquire(const std::wstring& path) {
        CriticalSection::Guard hold(lock_);
        std::unique_ptr<SharedMapping>& mapping = byKey_[PathKey(path)];
        if (!mapping) mapping = std::make_unique<SharedMapping>(path);
        ++mapping->openFiles;
        return mapping.get();
    }

    // The last file to close unmaps (outside the lock): a file nobody has open is free to be
    // replaced.
    void Release(SharedMapping* mapping) {
        std::unique_ptr<SharedMapping> last;
        CriticalSection::Guard hold(lock_);
        if (--mapping->openFiles > 0) return;
        auto it = byKey_.find(PathKey(mapping->path));
        last = std::move(it->second);
        byKey_.erase(it);
    }

    // Makes the view on the first call that needs it; one try only, so a view that could not be
    // made costs the later page reads nothing.
    bool EnsureMapped(SharedMapping* mapping, sqlite3_int64 limit) {
        int state = mapping->state.load(std::memory_order_acquire);
        if (state == SharedMapping::NotTried) {
            CriticalSection::Guard hold(lock_);
            state = mapping->state.load(std::memory_order_relaxed);
            if (state == SharedMapping::NotTried) {
                mapping->view = MapReadOnly(mapping->path, limit, mapping->size);
                state = mapping->view ? SharedMapping::Mapped : SharedMapping::Failed;
                mapping->state.store(state, std::memory_order_release);
            }
        }
        return state == SharedMapping::Mapped;
    }

private:
    CriticalSection lock_;
    std::map<std::wstring, std::unique_ptr<SharedMapping>> byKey_;
};

MappingRegistry& Registry() {
    static MappingRegistry registry;
    return registry;
}

// An open file of the VFS: the default VFS's file follows it in the same allocation.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
    SharedMapping* mapping;     // the main database file only
    sqlite3_int64 mmapLimit;    // this connection's mmap_size
    int fetchesOut;
};

constexpr int kRealFileOffset = (sizeof(ShimFile) + 7) & ~7;

ShimFile* Shim(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return Shim(file)->real; }
const sqlite3_io_methods* RealMethods(sqlite3_file* file) { return Real(file)->pMethods; }

int Close(sqlite3_file* file) {
    const int rc = RealMethods(file)->xClose(Real(file));
    if (Shim(file)->mapping) Registry().Release(Shim(file)->mapping);
    return rc;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return RealMethods(file)->xRead(Real(file), buffer, amount, offset);
}
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    return RealMethods(file)->xWrite(Real(file), buffer, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) { return RealMethods(file)->xTruncate(Real(file), size); }
int Sync(sqlite3_file* file, int flags) { return RealMethods(file)->xSync(Real(file), flags); }
int FileSize(sqlite3_file* file, sqlite3_int64* size) { return RealMethods(file)->xFileSize(Real(file), size); }
int Lock(sqlite3_file* file, int level) { return RealMethods(file)->xLock(Real(file), level); }
int Unlock(sqlite3_file* file, int level) { return RealMethods(file)->xUnlock(Real(file), level); }
int CheckReservedLock(sqlite3_file* file, int* out) { return RealMethods(file)->xCheckReservedLock(Real(file), out); }
int SectorSize(sqlite3_file* file) { return RealMethods(file)->xSectorSize(Real(file)); }
int DeviceCharacteristics(sqlite3_file* file) { return RealMethods(file)->xDeviceCharacteristics(Real(file)); }
int ShmMap(sqlite3_file* file, int region, int regionSize, int extend, void volatile** pp) {
    return RealMethods(file)->xShmMap(Real(file), region, regionSize, extend, pp);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return RealMethods(file)->xShmLock(Real(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) { RealMethods(file)->xShmBarrier(Real(file)); }
int ShmUnmap(sqlite3_file* file, int deleteFlag) { return RealMethods(file)->xShmUnmap(Real(file), deleteFlag); }

// The pager learns and sets the connection's limit here. The default VFS's file is never told:
// with a limit of its own it would make a mapping of its own.
int FileControl(sqlite3_file* file, int op, void* arg) {
    ShimFile* shim = Shim(file);
    if (!shim->mapping || op != SQLITE_FCNTL_MMAP_SIZE) return RealMethods(file)->xFileControl(Real(file), op, arg);
    sqlite3_int64& value = *static_cast<sqlite3_int64*>(arg);
    sqlite3_int64 requested = value < kLargestMapping ? value : kLargestMapping;
    value = shim->mmapLimit;
    // Pages handed out stay valid when the limit shrinks: the view lives until the last close.
    if (requested >= 0) shim->mmapLimit = requested;
    return SQLITE_OK;
}

int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pp) {
    ShimFile* shim = Shim(file);
    if (!shim->mapping) {
        if (RealMethods(file)->iVersion >= 3) return RealMethods(file)->xFetch(Real(file), offset, amount, pp);
        *pp = nullptr;
        return SQLITE_OK;
    }
    *pp = nullptr;
    if (shim->mmapLimit <= 0 || !Registry().EnsureMapped(shim->mapping, shim->mmapLimit)) return SQLITE_OK;
    const SharedMapping* mapping = shim->mapping;
    const sqlite3_int64 end = mapping->size < shim->mmapLimit ? mapping->size : shim->mmapLimit;
    if (offset >= 0 && amount >= 0 && offset + amount <= end) {
        *pp = const_cast<unsigned char*>(mapping->View() + offset);
        ++shim->fetchesOut;
    }
    return SQLITE_OK;
}

// A page given back only ends its count. The pager's call without a page (the file may have
// changed under an old mapping) needs nothing either: Windows lets no one truncate a file while
// it is mapped, and the view shows every write to the file as it is made.
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    ShimFile* shim = Shim(file);
    if (!shim->mapping) {
        if (RealMethods(file)->iVersion >= 3) return RealMethods(file)->xUnfetch(Real(file), offset, page);
        return SQLITE_OK;
    }
    if (page) --shim->fetchesOut;
    return SQLITE_OK;
}

const sqlite3_io_methods kIoMethods = {
    3,         Close,      Read,        Write,      Truncate, Sync,      FileSize,
    Lock,      Unlock,     CheckReservedLock,       FileControl,         SectorSize,
    DeviceCharacteristics, ShmMap,      ShmLock,    ShmBarrier,          ShmUnmap,
    Fetch,     Unfetch,
};

sqlite3_vfs* Base(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    ShimFile* shim = Shim(file);
    shim->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealFileOffset);
    shim->real->pMethods = nullptr;
    shim->mapping = nullptr;
    shim->mmapLimit = 0;
    shim->fetchesOut = 0;
    const int rc = Base(vfs)->xOpen(Base(vfs), name, shim->real, flags, outFlags);
    // SQLite closes a file that failed to open only when it has methods: forward that close.
    file->pMethods = shim->real->pMethods ? &kIoMethods : nullptr;
    if (rc == SQLITE_OK && file->pMethods && (flags & SQLITE_OPEN_MAIN_DB) && name) {
        const std::wstring path = WideFromUtf8(name);
        if (!path.empty()) shim->mapping = Registry().Acquire(path);
    }
    return rc;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) { return Base(vfs)->xDelete(Base(vfs), name, syncDir); }
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return Base(vfs)->xAccess(Base(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return Base(vfs)->xFullPathname(Base(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) { return Base(vfs)->xDlOpen(Base(vfs), name); }
void DlError(sqlite3_vfs* vfs, int size, char* out) { Base(vfs)->xDlError(Base(vfs), size, out); }
void (*DlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
    return Base(vfs)->xDlSym(Base(vfs), library, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* library) { Base(vfs)->xDlClose(Base(vfs), library); }
int Randomness(sqlite3_vfs* vfs, int size, char* out) { return Base(vfs)->xRandomness(Base(vfs), size, out); }
int VfsSleep(sqlite3_vfs* vfs, int microseconds) { return Base(vfs)->xSleep(Base(vfs), microseconds); }
int CurrentTime(sqlite3_vfs* vfs, double* out) { return Base(vfs)->xCurrentTime(Base(vfs), out); }
int VfsGetLastError(sqlite3_vfs* vfs, int size, char* out) { return Base(vfs)->xGetLastError(Base(vfs), size, out); }
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) { return Base(vfs)->xCurrentTimeInt64(Base(vfs), out); }
int SetSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call) {
    return Base(vfs)->xSetSystemCall(Base(vfs), name, call);
}
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs* vfs, const char* name) {
    return Base(vfs)->xGetSystemCall(Base(vfs), name);
}
const char* NextSystemCall(sqlite3_vfs* vfs, const char* name) { return Base(vfs)->xNextSystemCall(Base(vfs), name); }

const char* Register() {
    sqlite3_vfs* base = sqlite3_vfs_find("win32");
    if (!base || base->iVersion < 3) return nullptr;
    static sqlite3_vfs vfs = {
        3,       kRealFileOffset + base->szOsFile, base->mxPathname, nullptr, kVfsName, base,
        Open,    Delete,       Access,        FullPathname,     DlOpen,           DlError,
        DlSym,   DlClose,      Randomness,    VfsSleep,         CurrentTime,      VfsGetLastError,
        CurrentTimeInt64,      SetSystemCall, GetSystemCall,    NextSystemCall,
    };
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? kVfsName : nullptr;
}

}  // namespace

const char* SharedMapVfs::Name() {
    static const char* const name = Register();
    return name;
}

#else

const char* SharedMapVfs::Name() { return nullptr; }

#endif
