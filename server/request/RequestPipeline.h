#pragma once
// One server object's way from a request's text to its packet, read top to bottom in Serve:
// the view of the data the request sees, a kept result of that view, or the text run on the
// database; then the result kept for the next request that sees the same view. It owns the
// database connection, opened at the first request that needs it and again by the next one
// after it could not be. It runs on a thread of the server's pool while the object's caller
// waits (RequestWait), so a request given up on keeps it alive until it ends.
#include <atomic>
#include <memory>
#include <string>

#include "platform/ByteArray.h"
#include "server/request/QueryBackend.h"
#include "server/com/ServerSettings.h"

class RequestPipeline {
public:
    // ownSource names the object's own connection among the kept results' sources.
    RequestPipeline(const ServerSettings& settings, std::string ownSource);
    ~RequestPipeline();
    RequestPipeline(const RequestPipeline&) = delete;
    RequestPipeline& operator=(const RequestPipeline&) = delete;

    // The packet of text for count rows (FIRST/SKIP as the client wrote it) and its row count;
    // throws what the database or the rules refuse.
    void Serve(const std::string& text, long count, ByteArray& packet, long& rows);

    // The kept result of the request, when its connection is open and one is kept for the data
    // as it is now: answered in microseconds, on the caller's thread, with no wait to manage.
    bool AnswerKept(const std::string& text, long count, ByteArray& packet, long& rows);

    // From the waiting thread while Serve runs: stop it (see QueryBackend).
    void Cancel();
    void Expire();

private:
    // Whose results a request may share, and what that view of the data holds now.
    struct ResultView {
        const std::string* source;
        std::string version;
    };
    ResultView CurrentView();
    // Copies the kept result for the request into packet; false when there is none.
    static bool AnswerFromKept(const ResultView& view, const std::string& text, long count, ByteArray& packet,
                               long& rows);
    QueryBackend& Database();

    const std::wstring databasePath_;
    const std::wstring connection_;
    const RequestLimits limits_;
    const std::string fileSource_;  // the database file, as every object reading it shares it
    const std::string ownSource_;   // this object's own connection
    std::unique_ptr<QueryBackend> db_;
    std::atomic<QueryBackend*> running_{nullptr};  // the open connection, for Cancel and Expire
};
