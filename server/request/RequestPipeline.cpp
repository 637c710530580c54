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
      kept_(settings.databasePath, Utf8FromWide(settings.connection)) {}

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
    if (AnswerFromCatalogue(db, plan, count, true, packet, rows)) return;
    QueryResult result = db.Run(plan, [&](size_t size) { return packet.Create(size); });
    rows = result.rows;
    if (!result.catalogueVersion.empty()) kept_.KeepInCatalogue(text, count, packet, result);
    else kept_.Keep(view, db, text, count, packet, result);
}

// A dialog's text on the catalogue table asked before, in an earlier burst or by an earlier
// dialog: its result answers while the catalogue's version is the one it was read at.
bool RequestPipeline::AnswerFromCatalogue(QueryBackend& db, const RequestPlan& plan, long count, bool readNow,
                                          ByteArray& packet, long& rows) {
    if (!kept_.CatalogueHolds(plan.text, count)) return false;
    const std::string version = db.CatalogueVersion(plan, readNow);
    return !version.empty() && KeptResults::Answer(kept_.CatalogueView(version), plan.text, count, packet, rows);
}

bool RequestPipeline::AnswerKept(const std::string& text, long count, ByteArray& packet, long& rows) {
    // An unopened connection may wait for the file's lock while it opens, and one opening ahead
    // holds its database: both are Serve's, which waits with the dialog painting.
    QueryBackend* db = running_.load();
    if (!db || openingAhead_.load()) return false;
    if (KeptResults::Answer(kept_.Of(*db), text, count, packet, rows)) return true;
    // Only a catalogue version the burst has read already: nothing here waits for the database.
    if (!kept_.CatalogueHolds(text, count)) return false;
    const RequestPlan plan = RequestPlan::Of(text, count < 0 ? -1 : count, db->Keywords());
    return AnswerFromCatalogue(*db, plan, count, false, packet, rows);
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
