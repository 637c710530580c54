#pragma once
// What the reader saw: per request kind the requests, failures, inexact results and timings; per
// dialog action how many ran and how many had a failure or an inexact result; every failure
// counted by its message, the first few inexact results described. One tally per reader thread,
// added together at the end.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "tools/soakbench/DialogScript.h"

class SoakTally {
public:
    void AddRequest(RequestKind kind, double ms);
    void AddFailure(RequestKind kind, const std::string& message);
    void AddInexact(RequestKind kind, const std::string& action, const std::wstring& text, const std::string& what);
    void AddAction(const std::string& action, double ms, bool failed, bool inexact);
    void AddDialog(bool failed, bool inexact);
    void Merge(const SoakTally& other);
    // The report, on stdout.
    void Print(double seconds) const;

private:
    struct KindFigures {
        size_t requests = 0, failures = 0, inexact = 0;
        std::vector<double> ms;
    };
    struct ActionFigures {
        size_t runs = 0, failed = 0, inexact = 0;
        std::vector<double> ms;
    };
    void PrintKinds() const;
    void PrintActions() const;
    void PrintFailures() const;
    void PrintInexact() const;

    static constexpr size_t kInexactShown = 10;
    size_t dialogs_ = 0, dialogsFailed_ = 0, dialogsInexact_ = 0;
    KindFigures kinds_[kRequestKinds];
    std::vector<std::string> actionOrder_;
    std::map<std::string, ActionFigures> actions_;
    std::map<std::string, size_t> failures_;  // by message
    std::vector<std::string> inexactShown_;
};
