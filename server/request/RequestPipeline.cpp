#include "server/request/RequestPipeline.h"

#include <utility>

#include "platform/CodePage.h"
#include "server/odbc/OdbcDatabase.h"
#include "server/request/RequestPlan.h"
#include "server/sqlite/ProductDatabase.h"

RequestPipeline::RequestPipeline(const ServerSettings& settings)
    : databasePath_(settings.databasePath),
      connection_(settings.connection),
      limits_(settings.limits),
      kept_(settings.databasePath) {}

RequestPipeline::~RequestPipeline() = default;

void RequestPipeline::Serve(const std::string& text, long count, ByteArray& packet, long& rows) {
    QueryBackend& db = Database();
    const KeptResults::View view = kept_.Of(db);
    if (KeptResults::Answer(view, text, count, packet, rows)) return;
    // What the text asks, recognised once; the database executes it, writing the packet
    // straight into the SAFEARRAY the client receives.
    const RequestPlan plan = RequestPlan::Of(text, count < 0 ? -1 : count, db.Keywords());
    QueryResult result = db.Run(plan, [&](size_t size) { return packet.Create(size); });
    rows = result.rows;
    kept_.Keep(view, db, text, count, packet, result);
}

bool RequestPipeline::AnswerKept(const std::string& text, long count, ByteArray& packet, long& rows) {
    // An unopened connection may wait for the file's lock while it opens: that is Serve's.
    return db_ && KeptResults::Answer(kept_.Of(*db_), text, count, packet, rows);
}

void RequestPipeline::Cancel() {
    if (QueryBackend* db = running_.load()) db->Cancel();
}

void RequestPipeline::Expire() {
    if (QueryBackend* db = running_.load()) db->Expire();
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
