#include "server/request/RequestPipeline.h"

#include <utility>

#include "platform/CodePage.h"
#include "platform/WorkerPool.h"
#include "server/odbc/OdbcConnectionPool.h"
#include "server/odbc/OdbcDatabase.h"
#include "server/request/RequestPlan.h"
#include "server/sqlite/ProductDatabase.h"

RequestPipeline::RequestPipeline(const ServerSettings& settings)
    : databasePath_(settings.databasePath),
      connection_(settings.connection),
      limits_(settings.limits),
      kept_(settings.databasePath) {}

// The connection waits for the next server object (the next dialog), made with the same settings.
RequestPipeline::~RequestPipeline() {
    if (!connection_.empty() && db_) OdbcConnectionPool::Give(std::unique_ptr<OdbcDatabase>(static_cast<OdbcDatabase*>(db_.release())));
}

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
    // An unopened connection may wait for the file's lock while it opens, and one opening ahead
    // holds its database: both are Serve's, which waits with the dialog painting.
    QueryBackend* db = running_.load();
    return db && !openingAhead_.load() && KeptResults::Answer(kept_.Of(*db), text, count, packet, rows);
}

void RequestPipeline::OpenAhead(const std::shared_ptr<RequestPipeline>& pipeline) {
    if (pipeline->connection_.empty()) return;  // the file opens in microseconds
    pipeline->openingAhead_.store(true);
    const bool started = WorkerPool::Detach([pipeline] {
        try {
            pipeline->Database().ConnectAhead();
        } catch (...) {
        }
        pipeline->openingAhead_.store(false);
    });
    if (!started) pipeline->openingAhead_.store(false);
}

void RequestPipeline::Cancel() {
    if (QueryBackend* db = running_.load()) db->Cancel();
}

void RequestPipeline::Expire() {
    if (QueryBackend* db = running_.load()) db->Expire();
}

QueryBackend& RequestPipeline::Database() {
    CriticalSection::Guard hold(opening_);
    // Opened on first use, and tried again by each request until it opens.
    if (!db_ && !connection_.empty()) {
        const std::string connection = Utf8FromWide(connection_);
        db_ = OdbcConnectionPool::Take(connection);
        if (!db_) db_ = std::make_unique<OdbcDatabase>(connection);
    }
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
