#pragma once
// One server object's way from a request's text to its packet, read top to bottom in Serve:
// the view of the data the request sees and a kept result of that view (KeptResults), or the
// text recognised into a plan (RequestPlan) that the database executes; then the result kept
// for the next request that sees the same view. It owns the
// database connection, opened at the first request that needs it and again by the next one
// after it could not be. It runs on a thread of the server's pool while the object's caller
// waits (RequestWait), so a request given up on keeps it alive until it ends.
#include <atomic>
#include <memory>
#include <string>

#include "platform/ByteArray.h"
#include "platform/CriticalSection.h"
#include "server/request/KeptResults.h"
#include "server/request/QueryBackend.h"
#include "server/request/RequestPlan.h"
#include "server/com/ServerSettings.h"

class RequestPipeline {
public:
    explicit RequestPipeline(const ServerSettings& settings);
    ~RequestPipeline();
    RequestPipeline(const RequestPipeline&) = delete;
    RequestPipeline& operator=(const RequestPipeline&) = delete;

    // The packet of text for count rows (FIRST/SKIP as the client wrote it) and its row count;
    // throws what the database or the rules refuse.
    void Serve(const std::string& text, long count, ByteArray& packet, long& rows);

    // The kept result of the request, when its connection is open and one is kept for the data
    // as it is now: answered in microseconds, on the caller's thread, with no wait to manage.
    bool AnswerKept(const std::string& text, long count, ByteArray& packet, long& rows);

    // Opens the database on a thread of the pool while the client goes on (see
    // QueryBackend::ConnectAhead); Serve waits for it where it needs the connection.
    static void OpenAhead(const std::shared_ptr<RequestPipeline>& pipeline);

    // From the waiting thread while Serve runs: stop it (see QueryBackend).
    void Cancel();
    void Expire();

private:
    QueryBackend& Database();
    // A kept result of a dialog's text on the catalogue table at the catalogue's version now
    // (readNow: see QueryBackend::CatalogueVersion); count as the client asked.
    bool AnswerFromCatalogue(QueryBackend& db, const RequestPlan& plan, long count, bool readNow, ByteArray& packet,
                             long& rows);

    const std::wstring databasePath_;
    const std::wstring connection_;
    const RequestLimits limits_;
    CriticalSection opening_;  // held while db_ is made (Serve and OpenAhead's thread)
    std::unique_ptr<QueryBackend> db_;
    std::atomic<bool> openingAhead_{false};
    KeptResults kept_;  // of this connection, and of the file it shares with other objects
    std::atomic<QueryBackend*> running_{nullptr};  // the open connection, for Cancel and Expire
};
