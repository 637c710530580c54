#pragma once
// Connections kept between the server objects of one process. A host makes a server object
// for each dialog; a connection made anew costs the database's handshake, its login and the
// driver's own look-ups, about ten round trips (a fifth of a second at 20 ms a round trip)
// before the dialog's first request. A connection whose object is released waits here, one
// per connection string, and serves the next object made with that string.
//
// A connection waits kIdleMs at most: an older one is closed when the next object comes (no
// timer: nothing of this DLL's runs while no object is alive, so it may be unloaded at any
// time). The database may end a waiting session (a restart, idle_session_timeout): its first
// request then connects again and runs once more (OdbcDatabase::MarkReused).
#include <memory>
#include <string>

#include "server/odbc/OdbcDatabase.h"

class OdbcConnectionPool {
public:
    static constexpr unsigned long kIdleMs = 5 * 60 * 1000;

    // The connection waiting for connectionString, or null.
    static std::unique_ptr<OdbcDatabase> Take(const std::string& connectionString);
    // Keeps database's connection for the next object, when it is open and sound; closes it
    // otherwise, and closes one that waited before it for the same string.
    static void Give(std::unique_ptr<OdbcDatabase> database);
    // Closes every waiting connection (no object is alive and the DLL may be unloaded).
    static void Close();
};
