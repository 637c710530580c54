#include "server/request/KeptResults.h"

#include <windows.h>

#include <optional>

#include "platform/CodePage.h"
#include "platform/CriticalSection.h"
#include "platform/FreshMemory.h"
#include "server/odbc/ConnectionText.h"
#include "server/request/ResultCache.h"

namespace {

// The results of every server object of the process, behind their lock. Made on first use (the
// server is built with thread-safe statics) and gone when the library is unloaded, which COM
// does only once no server object is left.
struct Shared {
    CriticalSection lock;
    ResultCache cache;
};

Shared& TheShared() {
    static Shared shared;
    return shared;
}

template <typename F>
auto WithCache(F&& use) {
    Shared& shared = TheShared();  // one for every use: a static in the template would be one per caller
    CriticalSection::Guard hold(shared.lock);
    return use(shared.cache);
}

// The file's size and last write time: a file put in place of another (tonight's catalogue)
// may have a header just like the one before.
std::string FileStamp(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return {};
    return std::to_string(data.nFileSizeHigh) + "." + std::to_string(data.nFileSizeLow) + "@" +
           std::to_string(data.ftLastWriteTime.dwHighDateTime) + "." + std::to_string(data.ftLastWriteTime.dwLowDateTime);
}

std::wstring FullPath(const std::wstring& path) {
    wchar_t full[MAX_PATH * 2];
    DWORD n = ::GetFullPathNameW(path.c_str(), sizeof full / sizeof *full, full, nullptr);
    return n > 0 && n < sizeof full / sizeof *full ? std::wstring(full, n) : path;
}

std::string ConnectionSource() {
    static LONG serial = 0;
    return "connection " + std::to_string(::InterlockedIncrement(&serial));
}

// The text's result and the one read beside it, in one view.
void KeepBoth(ResultCache& cache, const KeptResults::View& view, const std::string& text, long count,
              const ByteArray& packet, const QueryResult& result) {
    cache.Keep(*view.source, view.version, text, count, packet.Data(), packet.Size(), result.rows);
    if (const std::optional<FollowingResult>& next = result.following)
        cache.Keep(*view.source, view.version, next->text, next->count, next->packet.data(), next->packet.size(),
                   next->rows);
}

}  // namespace

KeptResults::KeptResults(const std::wstring& databasePath, const std::string& connection)
    : databasePath_(databasePath),
      fileSource_("file " + Utf8FromWide(FullPath(databasePath))),
      ownSource_(ConnectionSource()),
      catalogueSource_("catalogue " + MaskPasswords(connection)) {}

KeptResults::~KeptResults() {
    WithCache([&](ResultCache& cache) { cache.Forget(ownSource_); });
}

KeptResults::View KeptResults::Of(QueryBackend& db) const {
    std::string shared = db.SharedVersion();  // empty over ODBC
    if (!shared.empty()) {
        std::string stamp = FileStamp(databasePath_);
        if (!stamp.empty()) return {&fileSource_, shared + "/" + stamp};
    }
    return {&ownSource_, std::to_string(db.ContentVersion())};
}

bool KeptResults::CatalogueHolds(const std::string& text, long count) const {
    return WithCache([&](ResultCache& cache) { return cache.Holds(catalogueSource_, text, count); });
}

bool KeptResults::Answer(const View& view, const std::string& text, long count, ByteArray& packet, long& rows) {
    return WithCache([&](ResultCache& cache) {
        const ResultCache::Bytes* kept = cache.Find(*view.source, view.version, text, count, rows);
        if (kept) FreshMemory::Copy(packet.Create(kept->size()), kept->data(), kept->size());
        return kept != nullptr;
    });
}

void KeptResults::Keep(const View& view, QueryBackend& db, const std::string& text, long count, const ByteArray& packet,
                       const QueryResult& result) const {
    const View after = Of(db);
    if (after.source != view.source || after.version != view.version) return;
    WithCache([&](ResultCache& cache) { KeepBoth(cache, view, text, count, packet, result); });
}

void KeptResults::KeepInCatalogue(const std::string& text, long count, const ByteArray& packet,
                                  const QueryResult& result) const {
    const View view = CatalogueView(result.catalogueVersion);
    WithCache([&](ResultCache& cache) { KeepBoth(cache, view, text, count, packet, result); });
}

void KeptResults::Clear() {
    WithCache([](ResultCache& cache) { cache.Clear(); });
}
