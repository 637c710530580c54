#include "server/request/RequestPipeline.h"

#include <windows.h>

#include <optional>
#include <utility>

#include "platform/CodePage.h"
#include "platform/FreshMemory.h"
#include "server/odbc/OdbcDatabase.h"
#include "server/sqlite/ProductDatabase.h"
#include "server/request/SharedResults.h"
#include "server/request/RequestPlan.h"

namespace {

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

}  // namespace

RequestPipeline::RequestPipeline(const ServerSettings& settings, std::string ownSource)
    : databasePath_(settings.databasePath),
      connection_(settings.connection),
      limits_(settings.limits),
      fileSource_("file " + Utf8FromWide(FullPath(settings.databasePath))),
      ownSource_(std::move(ownSource)) {}

RequestPipeline::~RequestPipeline() = default;

void RequestPipeline::Serve(const std::string& text, long count, ByteArray& packet, long& rows) {
    const ResultView view = CurrentView();
    if (AnswerFromKept(view, text, count, packet, rows)) return;
    // What the text asks, recognised once; the backend executes it, writing the packet straight
    // into the SAFEARRAY the client receives.
    const RequestPlan plan = RequestPlan::Of(text, count < 0 ? -1 : count, Database().Keywords());
    QueryResult result = Database().Run(plan, [&](size_t size) { return packet.Create(size); });
    rows = result.rows;
    // A result is kept only for a view nothing changed while it was read; so is one read beside
    // it (of the same state of the data), for the request it is expected to come next.
    const ResultView after = CurrentView();
    if (after.source != view.source || after.version != view.version) return;
    SharedResults::Instance().With([&](ResultCache& cache) {
        cache.Keep(*view.source, view.version, text, count, packet.Data(), packet.Size(), result.rows);
        if (const std::optional<FollowingResult>& next = result.following)
            cache.Keep(*view.source, view.version, next->text, next->count, next->packet.data(), next->packet.size(),
                       next->rows);
    });
}

bool RequestPipeline::AnswerKept(const std::string& text, long count, ByteArray& packet, long& rows) {
    // An unopened connection may wait for the file's lock while it opens: that is Serve's.
    return db_ && AnswerFromKept(CurrentView(), text, count, packet, rows);
}

void RequestPipeline::Cancel() {
    if (QueryBackend* db = running_.load()) db->Cancel();
}

void RequestPipeline::Expire() {
    if (QueryBackend* db = running_.load()) db->Expire();
}

RequestPipeline::ResultView RequestPipeline::CurrentView() {
    // A file nobody else changes is one view for every object of the process (the header and
    // the file's stamp say so without locking it); otherwise the connection's own.
    std::string shared = Database().SharedVersion();  // empty over ODBC
    if (!shared.empty()) {
        std::string stamp = FileStamp(databasePath_);
        if (!stamp.empty()) return {&fileSource_, shared + "/" + stamp};
    }
    return {&ownSource_, std::to_string(Database().ContentVersion())};
}

bool RequestPipeline::AnswerFromKept(const ResultView& view, const std::string& text, long count, ByteArray& packet,
                                     long& rows) {
    return SharedResults::Instance().With([&](ResultCache& cache) {
        const ResultCache::Bytes* kept = cache.Find(*view.source, view.version, text, count, rows);
        if (kept) FreshMemory::Copy(packet.Create(kept->size()), kept->data(), kept->size());
        return kept != nullptr;
    });
}

QueryBackend& RequestPipeline::Database() {
    // Opened on first use, and tried again by each request until it opens.
    if (!db_ && !connection_.empty()) db_ = std::make_unique<OdbcDatabase>(Utf8FromWide(connection_));
    if (!db_)
        db_ = std::make_unique<ProductDatabase>(Utf8FromWide(databasePath_), ProductDatabase::kRowsPerPart,
                                                ProductDatabase::kRowsPerKeyPart, ProductDatabase::kRowsPerPartAhead,
                                                limits_);
    if (running_.load() != db_.get()) {
        db_->SetLimits(limits_);
        running_.store(db_.get());
    }
    return *db_;
}
