#pragma once
// The message of each thread's last failed ShowSearch, for hosts that catch the structured
// exception by means that do not hand them its record: a .NET host sees an SEHException whose
// error code is E_FAIL, a Pascal host's runtime may wrap it in an exception class of its own.
// They ask GetLastFailure on the same thread instead.
#include <string>

class ThreadFailures {
public:
    // The calling thread's ShowSearch starts: its earlier message no longer describes it.
    static void Forget();
    // The calling thread's ShowSearch failed with this message.
    static void Remember(const std::string& message);
    // The calling thread's message, or an empty text; valid until the thread's next ShowSearch
    // or until the library is unloaded.
    static const char* Text();
    // Every thread's message, at unload.
    static void Clear();
};
