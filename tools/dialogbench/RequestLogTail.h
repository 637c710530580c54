#pragma once
// The reference server's request log, read from a remembered position: the lines a run added
// and the server's milliseconds they report (the last tab-separated field of each line).
#include <string>
#include <vector>

class RequestLogTail {
public:
    explicit RequestLogTail(std::string path);
    // Remembers the log's current end.
    void Mark();
    // One request as the log gives it: provider, count, options, command, outcome, ms.
    struct Line {
        std::string provider;
        std::string command;  // UTF-8, unescaped; empty for a reset
        long rows = -1;       // from "rows=N"; -1 for a refused request
        std::string error;    // the server's description of a refusal
        double ms = 0;
    };
    struct Added {
        int requests = 0;
        double serverMs = 0;
        std::vector<Line> lines;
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
