/*
 * A whole-number edit with two arrow buttons drawn outside its client area. The text is the only
 * store of the value: Value parses it, while SetValue, Step and Normalize write limited numbers
 * back. Arrow keys, wheel and buttons all go through Step; typed or pasted text may lie outside
 * the range until focus moves to another control of the form and DoExit normalizes it. A button
 * press holds the mouse capture and a timer repeats the step until ReleaseButton ends both.
 */
#include "editors/dxSpinEdit.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "components/DefinitionValue.h"
#include "framework/Form.h"
#include "platform/Clipboard.h"
#include "platform/Exception.h"
#include "platform/Text.h"
#include "platform/Win32Handle.h"

namespace {

constexpr int kButtonWidth = 13;
constexpr UINT_PTR kRepeatTimer = 0x5350;
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kNextRepeatMs = 80;

// A small solid triangle, one row of pixels at a time, so it stays crisp at any size.
void DrawArrow(HDC dc, const RECT& r, bool up, HBRUSH brush) {
    int width = r.right - r.left, height = r.bottom - r.top;
    // The widest row is 2 * rows - 1 pixels, which has to fit the width: a 13 by 10 area gives 5
    // rows, at most 9 pixels wide.
    int rows = std::max(1, std::min((width - 2) / 2, height / 2));
    int cx = r.left + width / 2;
    int top = r.top + (height - rows) / 2;
    for (int i = 0; i < rows; ++i) {
        int half = up ? i : rows - 1 - i;
        RECT line{cx - half, top + i, cx + half + 1, top + i + 1};
        ::FillRect(dc, &line, brush);
    }
}

void DrawButton(HDC dc, RECT r, bool up, bool pressed, bool enabled) {
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    ::DrawEdge(dc, &r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
    if (pressed) ::OffsetRect(&r, 1, 1);
    DrawArrow(dc, r, up, ::GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

int ReadStoredInteger(const DefinitionValue& value, TReader& reader) {
    // A value stored as a float is rounded, halves away from zero: 2.5 becomes 3.
    if (value.kind == DefinitionValue::Kind::Float) return static_cast<int>(std::lround(value.number));
    return reader.Integer(value);
}

}  // namespace

TdxSpinEdit::TdxSpinEdit(TComponent* owner) : TCustomEdit(owner) {
    height_ = 21;  // fits the 8-point font with the border, as the dialog's editor is placed
    text_ = "0";   // the text of the default value
}

// Gives nothing for an empty text, a lone sign, a number outside int or any other character, a
// trailing blank included. Leading blanks are skipped.
std::optional<int> TdxSpinEdit::ParseValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // One more than INT_MAX passes here so that "-2147483648" can be read; the exact range is
        // checked once the sign is applied.
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    return static_cast<int>(value);
}

// Takes 64 bits so that a sum beyond int can still be limited: without a range, INT_MAX + 1 comes
// back as INT_MAX. The clamp needs minValue_ <= maxValue_, which both setters keep.
long long TdxSpinEdit::Limit(long long value) const {
    if (Unlimited()) return std::clamp<long long>(value, INT_MIN, INT_MAX);
    return std::clamp<long long>(value, minValue_, maxValue_);
}

int TdxSpinEdit::Value() const {
    // Text that is not a number counts as the minimum. Reading leaves the text itself alone;
    // Normalize rewrites it.
    return static_cast<int>(Limit(ParseValue(Text()).value_or(minValue_)));
}

void TdxSpinEdit::SetValue(int value) { SetText(std::to_string(Limit(value))); }

void TdxSpinEdit::Normalize() { SetText(std::to_string(Limit(ParseValue(Text()).value_or(minValue_)))); }

void TdxSpinEdit::SetMinValue(int minValue) {
    if (minValue == minValue_) return;
    minValue_ = minValue;
    // A minimum above the maximum takes the maximum along: 0 to 10 with a new minimum of 20
    // becomes 20 to 20.
    if (maxValue_ < minValue_) maxValue_ = minValue_;
    // During loading the range may be only half read, so the text is left alone.
    if (!IsLoading()) Normalize();
}

void TdxSpinEdit::SetMaxValue(int maxValue) {
    // Here the minimum wins: a lower maximum is raised to it. Doing this before the comparison
    // means a request that ends in the present maximum changes nothing.
    if (maxValue < minValue_) maxValue = minValue_;
    if (maxValue == maxValue_) return;
    maxValue_ = maxValue;
    if (!IsLoading()) Normalize();
}

void TdxSpinEdit::Step(int delta) {
    // Unreadable text counts as 1 here, not as the minimum: from an empty editor, up gives 2 and
    // down gives 0, before limiting. The sum is made in 64 bits so that stepping from INT_MAX
    // cannot overflow.
    long long stepped = static_cast<long long>(ParseValue(Text()).value_or(1)) + delta;
    SetText(std::to_string(Limit(stepped)));
    SelectAll();
}

void TdxSpinEdit::Change() {
    // Text changed while the focus is elsewhere does not count as an edit, so DoExit will not
    // rewrite it.
    if (Focused()) editedSinceEnter_ = true;
    TCustomEdit::Change();
}

void TdxSpinEdit::DoEnter() {
    // Part of a wheel notch left from an earlier visit must not add to the next turn.
    wheelDelta_ = 0;
    TCustomEdit::DoEnter();
}

void TdxSpinEdit::DoExit() {
    // focusStaysInForm_ is set in the WM_KILLFOCUS case before the base class gets the message.
    // Normalizing comes before the inherited DoExit, so whatever that runs finds the corrected
    // text.
    if (editedSinceEnter_ && focusStaysInForm_) {
        editedSinceEnter_ = false;
        Normalize();
    }
    TCustomEdit::DoExit();
}

bool TdxSpinEdit::IsInOwnForm(HWND wnd) {
    TCustomForm* form = ParentForm();
    // The form's Handle is asked for only when its window exists. Losing focus to no window at all
    // counts as leaving the form.
    if (!wnd || !form || !form->HandleAllocated() || IsDestroying()) return false;
    HWND formWnd = form->Handle();
    return wnd == formWnd || ::IsChild(formWnd, wnd);
}

// Judges one character without its position, so "1-2" can be entered; ParseValue then refuses it
// as a number.
bool TdxSpinEdit::Accepts(char key) { return (key >= '0' && key <= '9') || key == '+' || key == '-'; }

// Returns true for a refused key and false to let it through.
bool TdxSpinEdit::KeyPress(char& key) {
    unsigned char c = static_cast<unsigned char>(key);
    // Backspace and the control keys (copy, paste, undo, select all) stay the edit's.
    if (c < 0x20 || c == 0x7F) return false;
    if (Accepts(key)) return false;
    ::MessageBeep(MB_OK);
    return true;
}

// Pasted text is held to what typing may enter: the characters the editor refuses are dropped
// (with the beep a refused key gives), the rest replaces the selection as one undoable step.
void TdxSpinEdit::Paste() {
    std::optional<std::string> text = ClipboardText(handle_);
    if (!text) return;
    // For example "1,234" is inserted as "1234", with a beep.
    std::string kept;
    for (char c : *text)
        if (Accepts(c)) kept += c;
    if (kept.size() != text->size()) ::MessageBeep(MB_OK);
    // Replacing with an empty text would delete the selection, so nothing is sent when no
    // character is left.
    if (!kept.empty()) ::SendMessageA(handle_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(kept.c_str()));
}

bool TdxSpinEdit::KeyDown(WORD key, bool shift) {
    if (key == VK_UP) Step(1);
    else if (key == VK_DOWN) Step(-1);
    else return false;
    return true;
}

void TdxSpinEdit::MouseWheel(int delta) {
    // Fine wheels report less than WHEEL_DELTA (120) at a time: two turns of 60 make one step, and
    // one of 300 makes two steps and keeps 60.
    wheelDelta_ += delta;
    while (wheelDelta_ >= WHEEL_DELTA) {
        wheelDelta_ -= WHEEL_DELTA;
        Step(1);
    }
    while (wheelDelta_ <= -WHEEL_DELTA) {
        wheelDelta_ += WHEEL_DELTA;
        Step(-1);
    }
}

bool TdxSpinEdit::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    // Definition order sets the range first, then the value as the initial text.
    if (SameText(name, "MinValue")) SetMinValue(ReadStoredInteger(value, reader));
    else if (SameText(name, "MaxValue")) SetMaxValue(ReadStoredInteger(value, reader));
    else if (SameText(name, "Value")) SetValue(ReadStoredInteger(value, reader));
    else return TCustomEdit::ReadProperty(name, value, reader);
    return true;
}

void TdxSpinEdit::CreateWnd() {
    TCustomEdit::CreateWnd();
    // The window was sized before our procedure saw it; make room for the buttons now.
    ::SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Measured from the window's top left corner, as a window DC needs, and starting where the client
// area ends. With a window 100 wide and borders of 2, the client is 83 wide and the buttons run
// from 85 to 98.
RECT TdxSpinEdit::ButtonsRect() const {
    RECT window, client;
    ::GetWindowRect(handle_, &window);
    ::GetClientRect(handle_, &client);
    POINT origin{0, 0};
    ::ClientToScreen(handle_, &origin);
    int left = origin.x - window.left + client.right;
    int top = origin.y - window.top;
    return {left, top, left + kButtonWidth, top + client.bottom};
}

TdxSpinEdit::SpinButton TdxSpinEdit::ButtonAt(POINT screenPoint) const {
    RECT window;
    ::GetWindowRect(handle_, &window);
    POINT p{screenPoint.x - window.left, screenPoint.y - window.top};
    RECT buttons = ButtonsRect();
    if (!::PtInRect(&buttons, p)) return SpinButton::none;
    // Must split at the same row as PaintButtons, or clicks and drawing disagree. With a height of
    // 17 the up button gets 8 rows and the down button 9.
    return p.y < buttons.top + (buttons.bottom - buttons.top) / 2 ? SpinButton::up : SpinButton::down;
}

void TdxSpinEdit::PaintButtons() {
    RECT buttons = ButtonsRect();
    if (buttons.right <= buttons.left || buttons.bottom <= buttons.top) return;
    // The buttons lie outside the client area, where a client DC could not draw.
    WindowDc dc = WindowDc::WholeWindow(handle_);
    if (!dc.get()) return;
    int middle = buttons.top + (buttons.bottom - buttons.top) / 2;
    DrawButton(dc.get(), {buttons.left, buttons.top, buttons.right, middle}, true, pressed_ == SpinButton::up,
               Enabled());
    DrawButton(dc.get(), {buttons.left, middle, buttons.right, buttons.bottom}, false,
               pressed_ == SpinButton::down, Enabled());
}

void TdxSpinEdit::PressButton(SpinButton button) {
    // Focus comes before the step so that Change sees a focused editor and records an edit.
    if (!Focused() && CanFocus()) SetFocus();
    // The step comes first: when its change handling fails, no repeat is left running to
    // fail again under the error box.
    Step(button == SpinButton::up ? 1 : -1);
    pressed_ = button;
    PaintButtons();
    ::SetCapture(handle_);
    ::SetTimer(handle_, kRepeatTimer, kFirstRepeatMs, nullptr);
}

void TdxSpinEdit::ReleaseButton() {
    if (pressed_ == SpinButton::none) return;
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED,
    // whose case would otherwise call this method again.
    pressed_ = SpinButton::none;
    ::KillTimer(handle_, kRepeatTimer);
    if (::GetCapture() == handle_) ::ReleaseCapture();
    PaintButtons();
}

// The timer is stopped before the step and restarted after it, so a slow step gathers no ticks and
// a failing one ends the repeat.
void TdxSpinEdit::RepeatStep() {
    ::KillTimer(handle_, kRepeatTimer);
    POINT cursor;
    ::GetCursorPos(&cursor);
    // Held down but moved off the button: the repeat pauses until it is back.
    if (ButtonAt(cursor) == pressed_) Step(pressed_ == SpinButton::up ? 1 : -1);
    ::SetTimer(handle_, kRepeatTimer, kNextRepeatMs, nullptr);
}

LRESULT TdxSpinEdit::NonClientSize(WPARAM wp, LPARAM lp) {
    LRESULT result = TCustomEdit::WndProc(WM_NCCALCSIZE, wp, lp);
    // With wp set, lp points to a parameter block whose first rectangle becomes the client area;
    // otherwise it points to that rectangle itself.
    RECT* client = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
    // A window narrower than the buttons gets an empty client area, not one of negative width.
    client->right = std::max(client->left, client->right - kButtonWidth);
    return result;
}

LRESULT TdxSpinEdit::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_NCCALCSIZE:
            return NonClientSize(wp, lp);
        // The edit's own paste would insert the text unfiltered.
        case WM_PASTE:
            Paste();
            return 0;
        case WM_NCPAINT: {
            // The border is painted first, so the buttons end up on top.
            LRESULT result = TCustomEdit::WndProc(msg, wp, lp);
            PaintButtons();
            return result;
        }
        case WM_NCHITTEST: {
            // Screen coordinates are signed: left of the main monitor, -5 would read as 65531
            // without the cast.
            POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            // Reporting a border makes Windows send clicks here as the non-client messages handled
            // below.
            if (ButtonAt(p) != SpinButton::none) return HTBORDER;
            break;
        }
        case WM_NCLBUTTONDOWN:
        // The second click of a fast pair arrives as a double click and must step too.
        case WM_NCLBUTTONDBLCLK: {
            POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            SpinButton button = ButtonAt(p);
            if (button == SpinButton::none || !Enabled()) break;
            PressButton(button);
            return 0;
        }
        case WM_MOUSEMOVE:
            // Kept from the edit, which could otherwise take the captured drag for a text
            // selection.
            if (pressed_ != SpinButton::none) return 0;
            break;
        case WM_LBUTTONUP:
            if (pressed_ != SpinButton::none) {
                ReleaseButton();
                return 0;
            }
            break;
        case WM_CAPTURECHANGED:
            // Once another window has the capture, the button release may never arrive here, so
            // the press ends now.
            if (pressed_ != SpinButton::none && reinterpret_cast<HWND>(lp) != handle_) ReleaseButton();
            break;
        case WM_TIMER:
            if (wp == kRepeatTimer) {
                // A tick can still arrive after the release; it just removes the timer.
                if (pressed_ != SpinButton::none) RepeatStep();
                else ::KillTimer(handle_, kRepeatTimer);
                return 0;
            }
            break;
        case WM_KILLFOCUS: {
            // Only a move to another control of the form is leaving the editor: switching to
            // another window, hiding or destroying the form rewrites nothing and runs nothing,
            // and the change still counts when the user comes back and then moves on.
            focusStaysInForm_ = IsInOwnForm(reinterpret_cast<HWND>(wp));
            return TCustomEdit::WndProc(msg, wp, lp);
        }
        case WM_ENABLE: {
            LRESULT result = TCustomEdit::WndProc(msg, wp, lp);
            // The arrow colour depends on Enabled, so the buttons are drawn again.
            PaintButtons();
            return result;
        }
        default:
            break;
    }
    return TCustomEdit::WndProc(msg, wp, lp);
}
