#pragma once
// When a request may be answered from a kept result, in one place. Every result belongs to a
// view of the data, a source and its version (see ResultCache):
//   - a database file nobody else changes is one source for every server object of the
//     process that reads it (the file's header and its stamp say so without locking it);
//   - a dialog's text on the catalogue table of a database that marks every change of it (see
//     QueryBackend::CatalogueVersion) is one source for every server object of the process
//     with the same connection, versioned by the catalogue's version the database gives;
//   - otherwise the source is this connection's own, versioned by the backend's ContentVersion.
// A result is kept only when the view did not move while it was read, and so is the one read
// beside it for the request expected next. The results of every object live behind one lock:
// objects in several apartments' threads use them at once.
#include <string>

#include "platform/ByteArray.h"
#include "server/request/QueryBackend.h"

class KeptResults {
public:
    // databasePath: the file an object reads when it reads no ODBC source; connection: the ODBC
    // connection string it reads instead (UTF-8), or empty.
    KeptResults(const std::wstring& databasePath, const std::string& connection);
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

    // The view of a text of the catalogue table alone at the catalogue's version (see
    // QueryResult::catalogueVersion), as every object with this connection sees it.
    View CatalogueView(const std::string& version) const { return {&catalogueSource_, version}; }
    // Whether a result of text and count is kept in the catalogue's view at any version: only
    // then is the version worth a round trip before the text.
    bool CatalogueHolds(const std::string& text, long count) const;

    // Copies the result kept for text and count in view into packet; false when there is none.
    static bool Answer(const View& view, const std::string& text, long count, ByteArray& packet, long& rows);

    // Keeps what was read in view (the text's packet and the result read beside it), when db's
    // view is still that one.
    void Keep(const View& view, QueryBackend& db, const std::string& text, long count, const ByteArray& packet,
              const QueryResult& result) const;
    // Keeps a result read at a catalogue version, in that version's view: the version came with
    // the rows, read in their snapshot.
    void KeepInCatalogue(const std::string& text, long count, const ByteArray& packet, const QueryResult& result) const;

    // Memory ran out: every kept result goes, of every object.
    static void Clear();

private:
    const std::wstring databasePath_;
    const std::string fileSource_;  // the database file, as every object reading it shares it
    const std::string ownSource_;   // this connection's own
    const std::string catalogueSource_;  // the catalogue table's, as every object with this connection shares it
};
