#include "framework/WinControl.h"

#include <windowsx.h>

#include <algorithm>

#include "components/DefinitionValue.h"
#include "framework/Application.h"
#include "framework/ControlWindowMap.h"
#include "framework/Form.h"
#include "framework/Screen.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Module.h"
#include "platform/OffscreenBuffer.h"
#include "platform/Text.h"
#include "platform/Win32Handle.h"

namespace {

const char kWindowClassName[] = "VandrelControl";

bool registered = false;

void RegisterOwnWindowClass() {
    if (registered) return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = TWinControl::WindowProcedure;
    wc.hInstance = ThisModule();
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClassName;
    ::RegisterClassExA(&wc);
    registered = true;
}

}  // namespace

void UnregisterControlWindowClass() {
    // A library that is unloaded and loaded again must not leave a class behind whose
    // procedure points into the old image.
    if (registered) ::UnregisterClassA(kWindowClassName, ThisModule());
    registered = false;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    MarkDestroying();
    // Children that belong to other owners must not keep a dangling parent.
    while (!controls_.empty()) controls_.back()->SetParent(nullptr);
    DestroyHandle();
}

TWinControl* TWinControl::FromHandle(HWND wnd) {
    return wnd ? ControlWindowMap::Find(wnd) : nullptr;
}

TWinControl* TWinControl::FindControl(HWND wnd) {
    while (wnd) {
        if (TWinControl* c = FromHandle(wnd)) return c;
        wnd = ::GetParent(wnd);
    }
    return nullptr;
}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
        tabList_.push_back(windowed);
        if (HandleAllocated() && !IsLoading() && windowed->Visible()) windowed->Handle();
    }
    if (!IsLoading() && control->Align() != TAlign::alNone) AlignControls();
    Invalidate();
}

void TWinControl::RemoveControl(TControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), control), tabList_.end());
    if (mouseControl_ == control) mouseControl_ = nullptr;
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
        if (windowed->HandleAllocated() && !IsDestroying()) windowed->DestroyHandle();
    }
    if (!IsDestroying()) Invalidate();
}

int TWinControl::TabOrder() const {
    if (!Parent()) return -1;
    const auto& list = Parent()->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order) {
    if (!Parent()) return;
    auto& list = Parent()->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    if (order < 0 || order > static_cast<int>(list.size())) order = static_cast<int>(list.size());
    list.insert(list.begin() + order, this);
}

HWND TWinControl::Handle() {
    if (!handle_) {
        if (Parent()) Parent()->Handle();  // a child window needs its parent's first
        if (!handle_) CreateHandle();
    }
    return handle_;
}

void TWinControl::CreateParams(TCreateParams& params) {
    params.x = left_;
    params.y = top_;
    params.width = width_;
    params.height = height_;
    if (Visible()) params.style |= WS_VISIBLE;
    if (!Enabled()) params.style |= WS_DISABLED;
    if (tabStop_) params.style |= WS_TABSTOP;
    params.parent = Parent() ? Parent()->Handle() : nullptr;
}

void TWinControl::CreateHandle() {
    TCreateParams params;
    CreateParams(params);
    const char* cls = params.windowClass.empty() ? kWindowClassName : params.windowClass.c_str();
    if (params.windowClass.empty()) RegisterOwnWindowClass();
    // A window of our own class carries its control in lpCreateParams, which WindowProcedure
    // takes at WM_NCCREATE.
    // A system control (an edit, a button) is a Unicode window: a typed Chinese character
    // then reaches it whole, whatever code page the keyboard layout has; an ANSI edit gets
    // such a character as two bytes and, under some systems, makes two unreadable ones of
    // them. Its text still comes and goes in the ANSI code page through the A functions.
    HWND wnd = params.windowClass.empty()
                   ? ::CreateWindowExA(params.exStyle, cls, text_.c_str(), params.style, params.x, params.y,
                                       params.width, params.height, params.parent, nullptr, ThisModule(), this)
                   : ::CreateWindowExW(params.exStyle, WideFromAnsi(cls).c_str(), WideFromAnsi(text_).c_str(),
                                       params.style, params.x, params.y, params.width, params.height, params.parent,
                                       nullptr, ThisModule(), nullptr);
    if (!wnd) throw Exception("Error creating window of " + Name());
    if (!handle_) {  // a system class: subclass it now
        handle_ = wnd;
        ControlWindowMap::Add(wnd, this);
        systemProcedure_ = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SystemWindowProcedure)));
    }
    PlaceInSiblingOrder();
    CreateWnd();
}

void TWinControl::CreateWnd() {
    ApplyFont();
    CreateChildHandles();
    if (!IsLoading()) AlignControls();
}

void TWinControl::CreateChildHandles() {
    // A hidden child (a page not shown, a scroll bar not needed) gets its window when it is
    // first shown: dozens of windows fewer while a dialog opens. The others are created in
    // insertion order; a new child window goes below its siblings, so the Z order comes out as
    // insertion order, first on top, without reordering.
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->Visible()) w->Handle();
}

// A child whose window is made after its siblings' (it was hidden until now) went to the
// bottom; it moves up to just below the sibling inserted before it.
void TWinControl::PlaceInSiblingOrder() {
    TWinControl* parent = Parent();
    if (!parent || !handle_) return;
    const auto& siblings = parent->controls_;
    auto self = std::find(siblings.begin(), siblings.end(), this);
    bool laterHasWindow = std::any_of(self + 1, siblings.end(), [](TControl* c) {
        auto* w = dynamic_cast<TWinControl*>(c);
        return w && w->handle_;
    });
    if (!laterHasWindow) return;
    HWND after = HWND_TOP;
    for (auto it = siblings.begin(); it != self; ++it)
        if (auto* w = dynamic_cast<TWinControl*>(*it); w && w->handle_) after = w->handle_;
    ::SetWindowPos(handle_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::DestroyHandle() {
    if (!handle_) return;
    for (TWinControl* child : tabList_) child->DestroyHandle();
    HWND wnd = handle_;
    if (Screen && Screen->ActiveControl() == this) Screen->SetActiveControl(nullptr);
    ::DestroyWindow(wnd);
    if (handle_) {  // WM_NCDESTROY did not come through our procedure (subclass removed)
        ControlWindowMap::Remove(wnd);
        handle_ = nullptr;
    }
}

void TWinControl::ApplyFont() {
    if (handle_) ::SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
}

void TWinControl::FontChanged() {
    ApplyFont();
    for (TControl* c : controls_)
        if (c->ParentFont()) c->InheritParentFont();
    Invalidate();
}

void TWinControl::TextChanged() {
    if (handle_) ::SetWindowTextA(handle_, text_.c_str());
    Invalidate();
}

void TWinControl::SetText(const std::string& text) {
    if (handle_ && systemProcedure_) {
        if (text == Text()) return;
        text_ = text;
        ::SetWindowTextA(handle_, text.c_str());
        return;
    }
    TControl::SetText(text);
}

std::string TWinControl::Text() const {
    if (handle_ && systemProcedure_) {
        int n = ::GetWindowTextLengthA(handle_);
        std::string s(static_cast<size_t>(n) + 1, '\0');
        n = ::GetWindowTextA(handle_, s.data(), n + 1);
        s.resize(static_cast<size_t>(n));
        return s;
    }
    return text_;
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    bool changed = left != left_ || top != top_ || width != width_ || height != height_;
    TControl::SetBounds(left, top, width, height);
    if (changed && handle_)
        ::SetWindowPos(handle_, nullptr, left_, top_, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
    if (changed && !IsLoading()) AlignControls();
}

void TWinControl::SetVisible(bool visible) {
    TControl::SetVisible(visible);
    if (dynamic_cast<TCustomForm*>(this)) return;
    if (handle_) ::ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
    else if (visible && Parent() && Parent()->HandleAllocated()) Handle();
}

void TWinControl::SetEnabled(bool enabled) {
    TControl::SetEnabled(enabled);
    if (handle_) ::EnableWindow(handle_, enabled);
}

void TWinControl::Invalidate() {
    // A window that is not on screen gets painted whole when it is shown; invalidating it now
    // would only be a round trip to the window server (most changes come while a form loads).
    if (handle_ && ::IsWindowVisible(handle_)) ::InvalidateRect(handle_, nullptr, FALSE);
}

void TWinControl::Update() {
    if (handle_) ::UpdateWindow(handle_);
}

bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

bool TWinControl::Focused() const { return handle_ && ::GetFocus() == handle_; }

void TWinControl::SetFocus() {
    if (TCustomForm* form = ParentForm()) form->SetActiveControl(this);
    if (handle_ || Parent()) ::SetFocus(Handle());
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* child : tabList_) {
        list.push_back(child);
        child->GetTabOrderList(list);
    }
}

void TWinControl::SelectNext(TWinControl* current, bool forward) {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return;
    size_t n = list.size();
    size_t start = n - 1;
    auto it = std::find(list.begin(), list.end(), current);
    if (it != list.end()) start = static_cast<size_t>(it - list.begin());
    else if (!forward) start = 0;
    for (size_t step = 1; step <= n; ++step) {
        size_t i = forward ? (start + step) % n : (start + n - step) % n;
        TWinControl* candidate = list[i];
        if (candidate->TabStop() && candidate->CanFocus()) {
            candidate->SetFocus();
            return;
        }
    }
}

void TWinControl::AlignControls() {
    if (aligning_ || controls_.empty()) return;
    aligning_ = true;
    RECT r = AlignRect();
    auto place = [&](TAlign align) {
        std::vector<TControl*> group;
        for (TControl* c : controls_)
            if (c->Align() == align && c->Visible()) group.push_back(c);
        // Controls of one alignment stack in the order of their stored position.
        std::stable_sort(group.begin(), group.end(), [align](TControl* a, TControl* b) {
            switch (align) {
                case TAlign::alTop: return a->Top() < b->Top();
                case TAlign::alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
                case TAlign::alLeft: return a->Left() < b->Left();
                case TAlign::alRight: return a->Left() + a->Width() > b->Left() + b->Width();
                default: return false;
            }
        });
        for (TControl* c : group) {
            int w = c->Width(), h = c->Height();
            switch (align) {
                case TAlign::alTop: c->SetBounds(r.left, r.top, r.right - r.left, h); r.top += h; break;
                case TAlign::alBottom: c->SetBounds(r.left, r.bottom - h, r.right - r.left, h); r.bottom -= h; break;
                case TAlign::alLeft: c->SetBounds(r.left, r.top, w, r.bottom - r.top); r.left += w; break;
                case TAlign::alRight: c->SetBounds(r.right - w, r.top, w, r.bottom - r.top); r.right -= w; break;
                case TAlign::alClient: c->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); break;
                default: break;
            }
        }
    };
    place(TAlign::alTop);
    place(TAlign::alBottom);
    place(TAlign::alLeft);
    place(TAlign::alRight);
    place(TAlign::alClient);
    aligning_ = false;
}

void TWinControl::AlignTree() {
    AlignControls();
    for (TWinControl* child : tabList_) child->AlignTree();
}

void TWinControl::ScaleBy(int multiplier, int divider) {
    TControl::ScaleBy(multiplier, divider);
    for (TControl* c : controls_) c->ScaleBy(multiplier, divider);
}

bool TWinControl::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "TabOrder")) {
        int order = reader.Integer(value);
        SetTabOrder(order);
        pendingTabOrder_ = order;
    } else if (SameText(name, "TabStop")) tabStop_ = reader.Boolean(value);
    else if (SameText(name, "OnEnter")) OnEnter = reader.Handler(value);
    else if (SameText(name, "OnExit")) OnExit = reader.Handler(value);
    else return TControl::ReadProperty(name, value, reader);
    return true;
}

void TWinControl::Loaded() {
    // Tab orders are stored per control; siblings read later may have shifted earlier ones,
    // so they are applied again once every sibling exists.
    std::vector<TWinControl*> ordered = tabList_;
    std::stable_sort(ordered.begin(), ordered.end(), [](TWinControl* a, TWinControl* b) {
        int ka = a->pendingTabOrder_ < 0 ? 1 << 20 : a->pendingTabOrder_;
        int kb = b->pendingTabOrder_ < 0 ? 1 << 20 : b->pendingTabOrder_;
        return ka < kb;
    });
    tabList_ = ordered;
    TControl::Loaded();
}

TControl* TWinControl::ControlAtPos(int x, int y) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (c->IsWindowed() || !c->Visible()) continue;
        RECT r = c->BoundsRect();
        POINT p{x, y};
        if (::PtInRect(&r, p)) return c;
    }
    return nullptr;
}

void TWinControl::PaintBackground(HDC dc, const RECT& rect) {
    HBRUSH brush = ::CreateSolidBrush(ResolveColor(color_));
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

void TWinControl::PaintBackgroundBehind(HDC dc, const TControl& child) {
    int saved = ::SaveDC(dc);
    ::OffsetViewportOrgEx(dc, -child.Left(), -child.Top(), nullptr);
    RECT client{0, 0, ClientWidth(), ClientHeight()};
    PaintBackground(dc, client);
    ::RestoreDC(dc, saved);
}

void TWinControl::PaintControls(HDC dc) {
    for (TControl* c : controls_) {
        if (c->IsWindowed() || !c->Visible()) continue;
        int saved = ::SaveDC(dc);
        ::SetViewportOrgEx(dc, c->Left(), c->Top(), nullptr);
        ::IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
        c->Paint(dc);
        ::RestoreDC(dc, saved);
    }
}

void TWinControl::PaintWindow(HDC dc) {
    RECT client;
    ::GetClientRect(handle_, &client);
    PaintBackground(dc, client);
    Paint(dc);
    PaintControls(dc);
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

LRESULT TWinControl::Perform(UINT msg, WPARAM wp, LPARAM lp) { return WndProc(msg, wp, lp); }

LRESULT TWinControl::DefaultHandler(UINT msg, WPARAM wp, LPARAM lp) {
    if (systemProcedure_) return ::CallWindowProcW(systemProcedure_, handle_, msg, wp, lp);
    return ::DefWindowProcA(handle_, msg, wp, lp);
}

LRESULT TWinControl::ReflectToChild(UINT msg, WPARAM wp, LPARAM lp, HWND child) {
    if (TWinControl* control = FromHandle(child); control && control != this)
        return control->WndProc(CN_BASE + msg, wp, lp);
    return DefaultHandler(msg, wp, lp);
}

LRESULT TWinControl::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ERASEBKGND:
            if (!systemProcedure_) return 1;
            break;
        case WM_PAINT:
            if (!systemProcedure_) {
                PaintDc paint(handle_);
                HDC dc = paint.get();
                RECT client;
                ::GetClientRect(handle_, &client);
                OffscreenBuffer buffer(doubleBuffered_ ? client.right : 0, client.bottom);
                if (buffer.Dc()) {
                    PaintWindow(buffer.Dc());
                    buffer.CopyTo(dc);
                } else {
                    PaintWindow(dc);
                }
                return 0;
            }
            break;
        case WM_SIZE:
            if (!systemProcedure_ && !IsLoading()) AlignControls();
            break;
        case WM_SETFOCUS: {
            LRESULT r = DefaultHandler(msg, wp, lp);
            if (Screen) Screen->SetActiveControl(this);
            if (TCustomForm* form = ParentForm(); form && form != this) form->SetActiveControl(this);
            DoEnter();
            Invalidate();
            return r;
        }
        case WM_KILLFOCUS: {
            LRESULT r = DefaultHandler(msg, wp, lp);
            DoExit();
            Invalidate();
            return r;
        }
        case WM_KEYDOWN:
            if (KeyDown(static_cast<WORD>(wp), ::GetKeyState(VK_SHIFT) < 0)) return 0;
            break;
        case WM_CHAR:
            if (systemProcedure_) return UnicodeCharacter(wp, lp);
            {
                char key = static_cast<char>(wp);
                if (KeyPress(key)) return 0;
                if (key == 0) return 0;
                wp = static_cast<unsigned char>(key);
            }
            break;
        case WM_MOUSEWHEEL:
            MouseWheel(GET_WHEEL_DELTA_WPARAM(wp));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (!systemProcedure_) {
                int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
                if (TControl* c = ControlAtPos(x, y)) {
                    mouseControl_ = c;
                    ::SetCapture(handle_);
                    c->MouseDown(1, x - c->Left(), y - c->Top());
                    return 0;
                }
            }
            break;
        case WM_LBUTTONUP:
            if (mouseControl_) {
                TControl* c = mouseControl_;
                mouseControl_ = nullptr;
                ::ReleaseCapture();
                int x = GET_X_LPARAM(lp) - c->Left(), y = GET_Y_LPARAM(lp) - c->Top();
                c->MouseUp(1, x, y);
                if (x >= 0 && y >= 0 && x < c->Width() && y < c->Height() && c->Enabled()) c->Click();
                return 0;
            }
            break;
        case WM_COMMAND:
            if (lp) return ReflectToChild(msg, wp, lp, reinterpret_cast<HWND>(lp));
            break;
        case WM_NOTIFY:
            return ReflectToChild(msg, wp, lp, reinterpret_cast<NMHDR*>(lp)->hwndFrom);
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            return ReflectToChild(msg, wp, lp, reinterpret_cast<HWND>(lp));
        case CN_CTLCOLOREDIT:
        case CN_CTLCOLORSTATIC:
            return DefaultHandler(msg - CN_BASE, wp, lp);
        case WM_NCDESTROY: {
            LRESULT r = DefaultHandler(msg, wp, lp);
            if (systemProcedure_)
                ::SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemProcedure_));
            ControlWindowMap::Remove(handle_);
            handle_ = nullptr;
            systemProcedure_ = nullptr;
            return r;
        }
        default:
            break;
    }
    return DefaultHandler(msg, wp, lp);
}

// A character for a system control arrives in UTF-16. The key filters see it as the ANSI
// character it is, or by its first byte when it takes two (every filter of ours refuses all
// but a few ASCII keys); a character a filter leaves alone goes on exactly as typed.
LRESULT TWinControl::UnicodeCharacter(WPARAM wp, LPARAM lp) {
    const auto typed = static_cast<wchar_t>(wp);
    char key = static_cast<char>(typed);
    if (typed >= 0x80) {
        char bytes[2] = {'?', 0};
        ::WideCharToMultiByte(CP_ACP, 0, &typed, 1, bytes, sizeof bytes, nullptr, nullptr);
        key = bytes[0];
    }
    const char before = key;
    if (KeyPress(key)) return 0;
    if (key == 0) return 0;
    if (key != before) {  // the filter put another key in its place
        wchar_t replacement = 0;
        ::MultiByteToWideChar(CP_ACP, 0, &key, 1, &replacement, 1);
        wp = replacement;
    }
    return DefaultHandler(WM_CHAR, wp, lp);
}

// The failure edge of both window procedures: nothing thrown goes back into the system.
LRESULT TWinControl::GuardedWndProc(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    try {
        return WndProc(msg, wp, lp);
    } catch (const std::exception& e) {
        Application->HandleException(e);
    } catch (...) {
        Application->HandleException(Exception("Unknown failure"));
    }
    return 0;
}

LRESULT CALLBACK TWinControl::SystemWindowProcedure(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    TWinControl* control = FromHandle(wnd);
    return control ? control->GuardedWndProc(msg, wp, lp) : ::DefWindowProcW(wnd, msg, wp, lp);
}

LRESULT CALLBACK TWinControl::WindowProcedure(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    TWinControl* control = FromHandle(wnd);
    if (!control && msg == WM_NCCREATE) {
        // The first message that knows its control (CreateHandle passed it); anything sent
        // before it (WM_GETMINMAXINFO) gets the default handling.
        control = static_cast<TWinControl*>(reinterpret_cast<const CREATESTRUCTA*>(lp)->lpCreateParams);
        if (control && !control->handle_) {
            control->handle_ = wnd;
            ControlWindowMap::Add(wnd, control);
        }
    }
    return control ? control->GuardedWndProc(msg, wp, lp) : ::DefWindowProcA(wnd, msg, wp, lp);
}
