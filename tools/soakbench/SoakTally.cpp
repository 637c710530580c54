#include "tools/soakbench/SoakTally.h"

#include <algorithm>
#include <cstdio>

#include "platform/CodePage.h"
#include "tools/soakbench/Spread.h"

void SoakTally::AddRequest(RequestKind kind, double ms) {
    KindFigures& k = kinds_[static_cast<int>(kind)];
    ++k.requests;
    k.ms.push_back(ms);
}

void SoakTally::AddFailure(RequestKind kind, const std::string& message) {
    ++kinds_[static_cast<int>(kind)].failures;
    ++failures_[message];
}

void SoakTally::AddInexact(RequestKind kind, const std::string& action, const std::wstring& text,
                           const std::string& what) {
    ++kinds_[static_cast<int>(kind)].inexact;
    if (inexactShown_.size() < kInexactShown)
        inexactShown_.push_back(action + ", " + RequestKindName(kind) + " `" + Utf8FromWide(text) + "`: " + what);
}

void SoakTally::AddAction(const std::string& action, double ms, bool failed, bool inexact) {
    auto [it, added] = actions_.try_emplace(action);
    if (added) actionOrder_.push_back(action);
    ActionFigures& a = it->second;
    ++a.runs;
    a.failed += failed;
    a.inexact += inexact;
    a.ms.push_back(ms);
}

void SoakTally::AddDialog(bool failed, bool inexact) {
    ++dialogs_;
    dialogsFailed_ += failed;
    dialogsInexact_ += inexact;
}

void SoakTally::Merge(const SoakTally& other) {
    dialogs_ += other.dialogs_;
    dialogsFailed_ += other.dialogsFailed_;
    dialogsInexact_ += other.dialogsInexact_;
    for (int i = 0; i < kRequestKinds; ++i) {
        kinds_[i].requests += other.kinds_[i].requests;
        kinds_[i].failures += other.kinds_[i].failures;
        kinds_[i].inexact += other.kinds_[i].inexact;
        kinds_[i].ms.insert(kinds_[i].ms.end(), other.kinds_[i].ms.begin(), other.kinds_[i].ms.end());
    }
    for (const std::string& name : other.actionOrder_) {
        const ActionFigures& theirs = other.actions_.at(name);
        auto [it, added] = actions_.try_emplace(name);
        if (added) actionOrder_.push_back(name);
        it->second.runs += theirs.runs;
        it->second.failed += theirs.failed;
        it->second.inexact += theirs.inexact;
        it->second.ms.insert(it->second.ms.end(), theirs.ms.begin(), theirs.ms.end());
    }
    for (const auto& [message, n] : other.failures_) failures_[message] += n;
    for (const std::string& s : other.inexactShown_)
        if (inexactShown_.size() < kInexactShown) inexactShown_.push_back(s);
}

void SoakTally::Print(double seconds) const {
    size_t requests = 0, failures = 0, inexact = 0;
    for (const KindFigures& k : kinds_) {
        requests += k.requests;
        failures += k.failures;
        inexact += k.inexact;
    }
    std::printf("reader: %zu requests in %.1f s: %zu failures, %zu inexact results\n", requests, seconds, failures,
                inexact);
    std::printf("  %zu dialogs: %zu with a failure, %zu with an inexact result\n", dialogs_, dialogsFailed_,
                dialogsInexact_);
    PrintKinds();
    PrintActions();
    PrintFailures();
    PrintInexact();
    std::fflush(stdout);
}

void SoakTally::PrintKinds() const {
    std::printf("  %-16s %8s %8s %8s %9s %9s %9s\n", "request kind", "requests", "failed", "inexact", "p50 ms",
                "p95 ms", "max ms");
    for (int i = 0; i < kRequestKinds; ++i) {
        const KindFigures& k = kinds_[i];
        Spread s = SpreadOf(k.ms);
        std::printf("  %-16s %8zu %8zu %8zu %9.2f %9.2f %9.2f\n", RequestKindName(static_cast<RequestKind>(i)),
                    k.requests, k.failures, k.inexact, s.p50, s.p95, s.max);
    }
}

void SoakTally::PrintActions() const {
    std::printf("  %-16s %8s %8s %8s %9s %9s %9s\n", "dialog action", "runs", "failed", "inexact", "p50 ms", "p95 ms",
                "max ms");
    for (const std::string& name : actionOrder_) {
        const ActionFigures& a = actions_.at(name);
        Spread s = SpreadOf(a.ms);
        std::printf("  %-16s %8zu %8zu %8zu %9.2f %9.2f %9.2f\n", name.c_str(), a.runs, a.failed, a.inexact, s.p50,
                    s.p95, s.max);
    }
}

void SoakTally::PrintFailures() const {
    if (failures_.empty()) return;
    std::vector<std::pair<std::string, size_t>> byCount(failures_.begin(), failures_.end());
    std::stable_sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::printf("  failures by message:\n");
    for (const auto& [message, n] : byCount) std::printf("  %8zu  %s\n", n, message.c_str());
}

void SoakTally::PrintInexact() const {
    if (inexactShown_.empty()) return;
    std::printf("  inexact results (the first %zu):\n", inexactShown_.size());
    for (const std::string& s : inexactShown_) std::printf("    %s\n", s.c_str());
}
