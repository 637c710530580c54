#pragma once
// When a request may be answered from a kept result, in one place. Every result belongs to a
// view of the data, a source and its version (see ResultCache):
//   - a database file nobody else changes is one source for every server object of the
//     process that reads it (the file's header and its stamp say so without locking it);
//   - otherwise the source is this connection's own, versioned by the backend's ContentVersion.
// A result is kept only when the view did not move while it was read, and so is the one read
// beside it for the request expected next. The results of every object live behind one lock:
// objects in several apartments' threads use them at once.
#include <string>

#include "platform/ByteArray.h"
#include "server/request/QueryBackend.h"

class KeptResults {
public:
    // databasePath: the file an object reads when it reads no ODBC source.
    explicit KeptResults(const std::wstring& databasePath);
    // A connection's own results go with it: the next connection's versions start afresh.
    ~KeptResults();
    KeptResults(const KeptResults&) = delete;
    KeptResults& operator=(const KeptResults&) = delete;

    struct View {
        const std::string* source;
        std::string version;
    };
    // The view a request on db sees now.
    View Of(QueryBackend& db) const;

    // Copies the result kept for text and count in view into packet; false when there is none.
    static bool Answer(const View& view, const std::string& text, long count, ByteArray& packet, long& rows);

    // Keeps what was read in view (the text's packet and the result read beside it), when db's
    // view is still that one.
    void Keep(const View& view, QueryBackend& db, const std::string& text, long count, const ByteArray& packet,
              const QueryResult& result) const;

    // Memory ran out: every kept result goes, of every object.
    static void Clear();

private:
    const std::wstring databasePath_;
    const std::string fileSource_;  // the database file, as every object reading it shares it
    const std::string ownSource_;   // this connection's own
};
