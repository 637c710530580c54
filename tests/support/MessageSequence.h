#pragma once
// Message-sequence checks, for behaviour that is the order of messages. A MessageLog hooks
// this thread and records, in order, the watched messages that the windows it was given a name
// for receive: a sent message as its window procedure is called, a posted one as it is taken
// from the queue. Tests may add notes of their own (a handler that ran) to the same log.
// ExpectSequence compares the log with what a test expects and, when they differ, prints both
// sequences whole and where they part.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Win32Handle.h"

struct LoggedMessage {
    std::string window;
    UINT message = 0;        // 0 for a note
    WPARAM param = 0;        // wParam; for WM_WINDOWPOSCHANGED the show or hide flag
    bool posted = false;
    std::string note;
};

// One entry of an expected sequence. Any parameter matches unless one is given.
struct ExpectedMessage {
    std::string window;
    UINT message = 0;
    bool anyParam = true;
    WPARAM param = 0;
    bool posted = false;
    std::string note;

    ExpectedMessage With(WPARAM p) const {
        ExpectedMessage e = *this;
        e.anyParam = false;
        e.param = p;
        return e;
    }
};

inline ExpectedMessage Sent(std::string window, UINT message) { return {std::move(window), message}; }
inline ExpectedMessage Posted(std::string window, UINT message) {
    ExpectedMessage e{std::move(window), message};
    e.posted = true;
    return e;
}
inline ExpectedMessage Note(std::string window, std::string note) {
    ExpectedMessage e{std::move(window)};
    e.note = std::move(note);
    return e;
}

inline const char* MessageName(UINT message) {
    static const std::map<UINT, const char*> names = {
        {WM_SETFOCUS, "WM_SETFOCUS"},           {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_CLOSE, "WM_CLOSE"},                 {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"}, {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
        {WM_NCRBUTTONDOWN, "WM_NCRBUTTONDOWN"}, {WM_NCRBUTTONUP, "WM_NCRBUTTONUP"},
        {WM_KEYDOWN, "WM_KEYDOWN"},             {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSCHAR, "WM_SYSCHAR"},             {WM_COMMAND, "WM_COMMAND"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"},       {WM_INITMENU, "WM_INITMENU"},
        {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"}, {WM_UNINITMENUPOPUP, "WM_UNINITMENUPOPUP"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},         {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},         {WM_ENTERMENULOOP, "WM_ENTERMENULOOP"},
        {WM_EXITMENULOOP, "WM_EXITMENULOOP"},   {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
    };
    auto found = names.find(message);
    return found == names.end() ? nullptr : found->second;
}

inline std::string Describe(const std::string& window, UINT message, bool anyParam, WPARAM param, bool posted,
                            const std::string& note) {
    if (message == 0) return window + ": " + note;
    char text[96];
    const char* name = MessageName(message);
    std::string shown = name ? name : "message " + std::to_string(message);
    if (message == WM_WINDOWPOSCHANGED && !anyParam) {
        shown += param == SWP_SHOWWINDOW ? "(shown)" : param == SWP_HIDEWINDOW ? "(hidden)" : "(shown and hidden)";
    } else if (!anyParam) {
        std::snprintf(text, sizeof text, "(0x%lX)", static_cast<unsigned long>(param));
        shown += text;
    }
    return window + ": " + shown + (posted ? ", posted" : "");
}

class MessageLog {
public:
    explicit MessageLog(std::set<UINT> watched) : watched_(std::move(watched)) {
        current_ = this;
        sentHook_.reset(::SetWindowsHookExA(WH_CALLWNDPROC, OnSent, nullptr, ::GetCurrentThreadId()));
        postedHook_.reset(::SetWindowsHookExA(WH_GETMESSAGE, OnPosted, nullptr, ::GetCurrentThreadId()));
    }
    ~MessageLog() {
        sentHook_.reset();
        postedHook_.reset();
        current_ = nullptr;
    }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    void Name(HWND wnd, std::string name) { names_[wnd] = std::move(name); }
    void AddNote(std::string window, std::string note) {
        LoggedMessage m;
        m.window = std::move(window);
        m.note = std::move(note);
        log_.push_back(std::move(m));
    }
    void Clear() { log_.clear(); }
    const std::vector<LoggedMessage>& Log() const { return log_; }

private:
    void Record(HWND wnd, UINT message, WPARAM wp, LPARAM lp, bool posted) {
        if (!watched_.count(message)) return;
        auto name = names_.find(wnd);
        if (name == names_.end()) return;
        WPARAM param = wp;
        if (message == WM_WINDOWPOSCHANGED) {
            // Showing and hiding, whether by ShowWindow or by SetWindowPos; other moves are not
            // the sequence's business.
            param = reinterpret_cast<const WINDOWPOS*>(lp)->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW);
            if (!param) return;
        }
        log_.push_back({name->second, message, param, posted, {}});
    }
    static LRESULT CALLBACK OnSent(int code, WPARAM wp, LPARAM lp) {
        if (code == HC_ACTION && current_) {
            const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
            current_->Record(m->hwnd, m->message, m->wParam, m->lParam, false);
        }
        return ::CallNextHookEx(nullptr, code, wp, lp);
    }
    static LRESULT CALLBACK OnPosted(int code, WPARAM wp, LPARAM lp) {
        if (code == HC_ACTION && wp == PM_REMOVE && current_) {
            const auto* m = reinterpret_cast<const MSG*>(lp);
            current_->Record(m->hwnd, m->message, m->wParam, m->lParam, true);
        }
        return ::CallNextHookEx(nullptr, code, wp, lp);
    }

    static inline MessageLog* current_ = nullptr;
    std::set<UINT> watched_;
    std::map<HWND, std::string> names_;
    std::vector<LoggedMessage> log_;
    UniqueHook sentHook_, postedHook_;
};

inline bool Matches(const ExpectedMessage& e, const LoggedMessage& m) {
    if (e.window != m.window || e.message != m.message) return false;
    if (e.message == 0) return e.note == m.note;
    return e.posted == m.posted && (e.anyParam || e.param == m.param);
}

// The log against the expected sequence, in order, with nothing left over on either side.
inline testing::AssertionResult SequenceIs(const MessageLog& log, const std::vector<ExpectedMessage>& expected) {
    const std::vector<LoggedMessage>& seen = log.Log();
    size_t e = 0, s = 0;
    while (e < expected.size() && s < seen.size()) {
        if (!Matches(expected[e], seen[s])) break;
        ++e;
        ++s;
    }
    if (e == expected.size() && s == seen.size()) return testing::AssertionSuccess();

    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "the sequences part at expected entry " << e << ", seen entry " << s << "\nexpected:\n";
    for (size_t i = 0; i < expected.size(); ++i) {
        const ExpectedMessage& x = expected[i];
        failure << (i == e ? " > " : "   ") << Describe(x.window, x.message, x.anyParam, x.param, x.posted, x.note)
                << "\n";
    }
    failure << "seen:\n";
    for (size_t i = 0; i < seen.size(); ++i) {
        const LoggedMessage& x = seen[i];
        failure << (i == s ? " > " : "   ") << Describe(x.window, x.message, false, x.param, x.posted, x.note)
                << "\n";
    }
    return failure;
}
