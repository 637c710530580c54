#pragma once
// What the reference server asks of a database: execute one request's plan and encode its
// result as one data packet. The embedded SQLite file (ProductDatabase) and any database reached through
// ODBC (OdbcDatabase) answer it; paths, SQL and messages are UTF-8.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/DialogTexts.h"
#include "server/request/RequestLimit.h"
#include "server/request/RequestPlan.h"

// A result read beside the one asked for: that of the text the client is expected to ask for
// next, of the same state of the data, to be kept for that request.
struct FollowingResult {
    std::string text;  // as the client sends it
    long count = -1;   // the rows it asks for
    std::vector<uint8_t> packet;
    long rows = 0;
};

struct QueryResult {
    std::vector<uint8_t> packet;  // filled by the Run that returns bytes
    long rows = 0;
    std::optional<FollowingResult> following;
    // The catalogue's version the rows were read at, when the plan reads the catalogue table
    // alone and the database marks its every change (see QueryBackend::CatalogueVersion); empty
    // otherwise.
    std::string catalogueVersion;
};

// Gives the memory the packet is written into: size bytes, valid until Run returns.
using PacketMemory = std::function<uint8_t*(size_t size)>;

class QueryBackend {
public:
    virtual ~QueryBackend() = default;

    // Executes plan and writes at most plan.count rows (all when negative; none, but the
    // columns, when 0) straight into memory of the caller's. A refused text throws Exception
    // with the database's own words.
    virtual QueryResult Run(const RequestPlan& plan, const PacketMemory& memory) = 0;

    // The words of the database's SQL that name no table or field (a plan of a dialog's text is
    // recognised with them); null: no word is one.
    virtual DialogTexts::IsKeyword Keywords() const { return nullptr; }

    // A number that changes whenever the rows a text returns may have changed since it was last
    // read. Two requests that see the same number may share a result.
    virtual uint64_t ContentVersion() = 0;

    // What the database holds now as every connection to it sees it, in a form two connections
    // can compare (the same text for the same content), or empty when the backend cannot tell
    // or this connection's own statements changed what its texts return. Results with the same
    // shared version may be shared between connections.
    virtual std::string SharedVersion() { return {}; }

    // The version of the catalogue table as every connection to the database sees it in this
    // request's snapshot, when plan reads that table alone (one of the dialog's texts) and the
    // database marks every change of it: results read at one version answer the same text at
    // that version, in any burst and for any server object with the same settings. Empty when
    // the plan reads anything else or the database gives no version. readNow: where the burst
    // has not read the version yet, read it now (a round trip, which begins the burst);
    // otherwise only a version already read, and only when that needs no wait.
    virtual std::string CatalogueVersion(const RequestPlan& /*plan*/, bool /*readNow*/) { return {}; }

    // Makes the connection before the first request asks for it, on a thread of the pool while
    // the client goes on (a dialog loading its form). What fails here the first request reports.
    virtual void ConnectAhead() {}

    // The bounds of every request from now on.
    virtual void SetLimits(const RequestLimits& limits) = 0;
    // Stop the request running now, from another thread: it fails with the limit's message,
    // cancelled (the clerk asked) or expired (the waiting caller found it past its time).
    virtual void Cancel() = 0;
    virtual void Expire() = 0;
};
