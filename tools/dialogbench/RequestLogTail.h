#pragma once
// The reference server's request log, read from a remembered position: the lines a run added
// and the server's milliseconds they report (the last tab-separated field of each line).
#include <string>

class RequestLogTail {
public:
    explicit RequestLogTail(std::string path);
    // Remembers the log's current end.
    void Mark();
    struct Added {
        int requests = 0;
        double serverMs = 0;
    };
    // The complete lines written since Mark.
    Added SinceMark() const;
    bool Exists() const;
    const std::string& Path() const { return path_; }

private:
    long long Size() const;
    std::string path_;
    long long mark_ = 0;
};
