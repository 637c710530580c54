#include "tools/dialogbench/DialogProbe.h"

#include <vector>

#include "platform/CodePage.h"
#include "tools/dialogbench/BenchHost.h"

namespace {

struct TopSearch {
    HWND except;
    HWND found = nullptr;
};

BOOL CALLBACK VisitTop(HWND wnd, LPARAM data) {
    auto* search = reinterpret_cast<TopSearch*>(data);
    if (wnd != search->except && ::IsWindowVisible(wnd) && ::IsWindowEnabled(wnd)) {
        search->found = wnd;
        return FALSE;
    }
    return TRUE;
}

std::string TextOf(HWND wnd) {
    char text[512] = {};
    int n = ::GetWindowTextA(wnd, text, sizeof text);
    return std::string(text, n > 0 ? static_cast<size_t>(n) : 0);
}

struct TextSearch {
    std::string text;
    HWND found = nullptr;
};

BOOL CALLBACK VisitChildText(HWND wnd, LPARAM data) {
    auto* search = reinterpret_cast<TextSearch*>(data);
    if (TextOf(wnd) == search->text) {
        search->found = wnd;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND wnd, LPARAM data) {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(wnd);
    return TRUE;
}

bool WaitsForPaint(HWND wnd) { return ::IsWindowVisible(wnd) && ::GetUpdateRect(wnd, nullptr, FALSE); }

}  // namespace

HWND FindDialog(HWND host) {
    TopSearch search{host};
    ::EnumThreadWindows(::GetCurrentThreadId(), VisitTop, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindChildWithText(HWND parent, const std::string& utf8) {
    TextSearch search{AnsiFromUtf8(utf8)};
    ::EnumChildWindows(parent, VisitChildText, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool PressButton(HWND dialog, const std::string& captionUtf8) {
    HWND button = dialog ? FindChildWithText(dialog, captionUtf8) : nullptr;
    if (!button) return false;
    RECT r;
    ::GetClientRect(button, &r);
    LPARAM middle = MAKELPARAM(r.right / 2, r.bottom / 2);
    ::SendMessageA(button, WM_MOUSEMOVE, 0, middle);
    ::SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    ::SendMessageA(button, WM_LBUTTONUP, 0, middle);
    return true;
}

namespace {

struct ChildSearch {
    const char* cls;
    int width;
    LONG style;
    bool hiddenToo;
    HWND found = nullptr;
};

BOOL CALLBACK VisitChildShape(HWND wnd, LPARAM data) {
    auto* search = reinterpret_cast<ChildSearch*>(data);
    char cls[64] = {};
    ::GetClassNameA(wnd, cls, sizeof cls);
    RECT r;
    ::GetWindowRect(wnd, &r);
    if (lstrcmpiA(cls, search->cls) == 0 && (search->width == 0 || r.right - r.left == search->width) &&
        (::GetWindowLongA(wnd, GWL_STYLE) & search->style) == search->style &&
        (search->hiddenToo || ::IsWindowVisible(wnd))) {
        search->found = wnd;
        return FALSE;
    }
    return TRUE;
}

struct BoxSearch {
    HWND except;
    HWND found = nullptr;
};

BOOL CALLBACK VisitBox(HWND wnd, LPARAM data) {
    auto* search = reinterpret_cast<BoxSearch*>(data);
    char cls[16] = {};
    ::GetClassNameA(wnd, cls, sizeof cls);
    if (wnd != search->except && std::string(cls) == "#32770" && ::IsWindowVisible(wnd)) {
        search->found = wnd;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK LongestStatic(HWND wnd, LPARAM data) {
    char cls[16] = {};
    ::GetClassNameA(wnd, cls, sizeof cls);
    auto* longest = reinterpret_cast<std::string*>(data);
    if (lstrcmpiA(cls, "Static") == 0) {
        std::string text = TextOf(wnd);
        if (text.size() > longest->size()) *longest = text;
    }
    return TRUE;
}

}  // namespace

HWND FindChild(HWND parent, const char* cls, int width, LONG style, bool hiddenToo) {
    ChildSearch search{cls, width, style, hiddenToo};
    ::EnumChildWindows(parent, VisitChildShape, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindMessageBox(HWND except) {
    BoxSearch search{except};
    ::EnumThreadWindows(::GetCurrentThreadId(), VisitBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string MessageBoxText(HWND box) {
    std::string longest;
    ::EnumChildWindows(box, LongestStatic, reinterpret_cast<LPARAM>(&longest));
    return longest;
}

bool DialogSettled(HWND dialog) {
    if (!dialog || !::IsWindowVisible(dialog) || WaitsForPaint(dialog)) return false;
    std::vector<HWND> children;
    ::EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children)
        if (WaitsForPaint(child)) return false;
    return true;
}

PaintWatch::PaintWatch(HWND host) : host_(host) {
    current_ = this;
    DWORD thread = ::GetCurrentThreadId();
    cbtHook_ = ::SetWindowsHookExA(WH_CBT, Cbt, nullptr, thread);
    queueHook_ = ::SetWindowsHookExA(WH_GETMESSAGE, Retrieved, nullptr, thread);
}

PaintWatch::~PaintWatch() {
    for (HHOOK hook : {cbtHook_, queueHook_})
        if (hook) ::UnhookWindowsHookEx(hook);
    current_ = nullptr;
}

void PaintWatch::Arm() {
    dialog_ = nullptr;
    createdAt_ = shownAt_ = paintedAt_ = 0;
}

// Start-up is timed from the first top-level window the library creates after Arm; the dialog
// is the first top-level window other than the host's activated after that (a drop-down list
// or an error box may be created earlier, but is not activated first).
LRESULT CALLBACK PaintWatch::Cbt(int code, WPARAM wp, LPARAM lp) {
    PaintWatch* watch = current_;
    if (watch) watch->CbtEvent(code, reinterpret_cast<HWND>(wp), lp);
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

void PaintWatch::CbtEvent(int code, HWND wnd, LPARAM lp) {
    if (wnd == host_) return;
    if (code == HCBT_CREATEWND && createdAt_ == 0) {
        if (!(reinterpret_cast<CBT_CREATEWNDA*>(lp)->lpcs->style & WS_CHILD)) createdAt_ = NowMs();
    } else if (code == HCBT_ACTIVATE && !dialog_ && createdAt_ > 0) {
        dialog_ = wnd;
        shownAt_ = NowMs();
    }
}

LRESULT CALLBACK PaintWatch::Retrieved(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION && wp == PM_REMOVE && current_) current_->Dequeued(*reinterpret_cast<MSG*>(lp));
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

// A queued WM_PAINT is dispatched after this hook sees it; the message posted here comes out
// of the queue right after that paint returned (posted messages go before the next WM_PAINT).
// Any other message retrieved once the dialog is shown is a moment between two messages too.
// The thread's queue says in one call whether any of its windows still waits for a paint, so
// watching costs the dialog next to nothing: no hook on sent messages, no walk over windows.
void PaintWatch::Dequeued(const MSG& msg) {
    if (paintedAt_ > 0 || !dialog_) return;
    if (msg.message == WM_PAINT) {
        ::PostMessageA(host_, WM_NULL, 0, 0);
        return;
    }
    if (!(HIWORD(::GetQueueStatus(QS_PAINT)) & QS_PAINT) && ::IsWindowVisible(dialog_)) paintedAt_ = NowMs();
}
