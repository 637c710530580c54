#pragma once
// What one connection to the product file can tell of the file's state, for the kept results:
// whether the rows a text returns may have changed since it was last read, and the file's
// header as every connection sees it. No platform here.
#include <cstdint>
#include <string>

struct sqlite3;

class FileVersion {
public:
    explicit FileVersion(sqlite3* db = nullptr) : db_(db) {}

    // A number that changes whenever the rows a text returns may have changed since it was last
    // read: another connection committed to the file (PRAGMA data_version); the connection
    // changes nothing, as it runs only texts that read. The call right after Read takes the
    // file as that read found it: a commit after it is seen by the call after this one.
    uint64_t Content();
    // The connection has just read the file in a transaction of its own (a request succeeded).
    void Read() { justRead_ = true; }
    void Forget() { justRead_ = false; }

    // The file's header as it is now, in rollback-journal mode, where every commit of any
    // connection advances its change counter before it writes anything else (the pager writes
    // page 1 first): the change counter, the page count, the free list and the schema cookie,
    // the version the counter is valid for, and the file's size. Empty in WAL mode (commits go
    // to the -wal file and leave the header as it was), and when the header cannot be read.
    std::string Shared() const;

    // True in rollback-journal mode, where connections reading at once see one committed state
    // while one of them holds its read lock (reads in parts rely on it).
    bool IsRollbackJournal() const;

private:
    unsigned int Pager() const;
    // The file's first 100 bytes and its size; false when they cannot be read or the file is not
    // in rollback-journal mode.
    bool ReadHeader(unsigned char (&header)[100], int64_t& size) const;

    sqlite3* db_;
    int64_t dataVersion_ = -1;
    uint64_t content_ = 0;
    unsigned int pager_ = 0;  // the pager's change counter at the last full check
    bool justRead_ = false;   // a request read the file since the last Content
};
