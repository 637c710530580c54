/*
 * Keeps an edit's text, selection and settings in fields as well as in the system's EDIT window,
 * so that the window can be destroyed and made again without losing them. Setters store a value
 * and pass it on if a window exists; CreateParams and CreateWnd apply the stored values to a new
 * one. Text changes from code and from the user both end in Change, and settingText_ keeps one
 * change from being reported twice. Selection positions are byte offsets in the ANSI text and are
 * converted where they enter or leave the window.
 */
#include "framework/CustomEdit.h"

#include <algorithm>

#include "components/DefinitionValue.h"
#include "platform/Exception.h"
#include "platform/Text.h"

namespace {

constexpr COLORREF kClWindow = 0x80000005;

TEditCharCase ReadCharCase(const DefinitionValue& value) {
    if (value.IsIdentifier("ecNormal")) return TEditCharCase::ecNormal;
    if (value.IsIdentifier("ecUpperCase")) return TEditCharCase::ecUpperCase;
    if (value.IsIdentifier("ecLowerCase")) return TEditCharCase::ecLowerCase;
    throw Exception("Invalid property value");
}

// Stored as a one-character text ('*'), as #0 (an empty or NUL text) or as a character code.
char ReadPasswordChar(const DefinitionValue& value, TReader& reader) {
    if (value.kind == DefinitionValue::Kind::Integer) return static_cast<char>(reader.Integer(value));
    std::string text = reader.Text(value);
    return text.empty() ? '\0' : text[0];
}

DWORD CharCaseStyle(TEditCharCase charCase) {
    switch (charCase) {
        case TEditCharCase::ecUpperCase: return ES_UPPERCASE;
        case TEditCharCase::ecLowerCase: return ES_LOWERCASE;
        default: return 0;
    }
}

// Restores a flag when the scope ends, also when it ends by a failure.
class FlagScope {
public:
    // The earlier value is saved rather than assumed false, so a nested scope leaves the flag on
    // for the outer one.
    explicit FlagScope(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = saved_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool saved_;
};

}  // namespace

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    tabStop_ = true;
    width_ = 121;
    height_ = 21;  // the 8-point font's line with the edit's border and margins
    color_ = kClWindow;
}

void TCustomEdit::SetText(const std::string& text) {
    if (text == Text()) return;
    text_ = text;
    if (HandleAllocated()) {
        // Setting the window's text can send EN_CHANGE before the call returns. WndProc ignores it
        // while this flag is on, and Change runs once, below.
        FlagScope own(settingText_);
        ::SetWindowTextA(handle_, text.c_str());
        text_ = Text();  // a case style may have converted it
    }
    // A definition's text is the initial state, not a change.
    if (!IsLoading()) Change();
}

void TCustomEdit::TextChangedByUser() {
    text_ = Text();  // kept for a window that is destroyed and made again
    if (!IsLoading()) Change();
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

// The edit is a Unicode window and counts its positions in UTF-16 units; our callers count them
// in the ANSI text that Text() returns, where a Chinese character takes two bytes.
std::wstring TCustomEdit::WideText() const {
    // The extra unit is room for the terminating null; the resize below cuts the buffer to the
    // length actually copied.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(handle_)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()))));
    return text;
}

int TCustomEdit::AnsiOffset(int wideOffset) const {
    std::wstring text = WideText();
    const int n = std::clamp(wideOffset, 0, static_cast<int>(text.size()));
    // In code page 936, with a Latin letter followed by a Chinese character, wide offset 2 gives 3
    // bytes. Zero is handled apart because the function rejects a count of 0.
    return n == 0 ? 0 : ::WideCharToMultiByte(CP_ACP, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
}

int TCustomEdit::WideOffset(int ansiOffset) const {
    std::string text = Text();
    const int n = std::clamp(ansiOffset, 0, static_cast<int>(text.size()));
    // The reverse of AnsiOffset: in the same text, byte offset 3 gives 2 UTF-16 units.
    return n == 0 ? 0 : ::MultiByteToWideChar(CP_ACP, 0, text.data(), n, nullptr, 0);
}

std::pair<int, int> TCustomEdit::Selection() const {
    DWORD start = 0, end = 0;
    ::SendMessageW(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {AnsiOffset(static_cast<int>(start)), AnsiOffset(static_cast<int>(end))};
}

int TCustomEdit::SelStart() const {
    if (!handle_) return pendingSelStart_;
    return Selection().first;
}

int TCustomEdit::SelLength() const {
    if (!handle_) return pendingSelLength_;
    auto [start, end] = Selection();
    return end - start;
}

void TCustomEdit::SetSelStart(int start) {
    // Setting the start also collapses the selection, so the start has to be set before the
    // length: SetSelStart(2), then SetSelLength(3), selects bytes 2 up to 5.
    pendingSelStart_ = start < 0 ? 0 : start;
    pendingSelLength_ = 0;
    ApplyPendingSelection();
}

void TCustomEdit::SetSelLength(int length) {
    // The start is read back from the window if there is one, because the user may have moved the
    // caret since it was stored.
    pendingSelStart_ = SelStart();
    pendingSelLength_ = length < 0 ? 0 : length;
    ApplyPendingSelection();
}

std::string TCustomEdit::SelText() const {
    std::string text = Text();
    size_t start = static_cast<size_t>(SelStart());
    if (start >= text.size()) return {};
    return text.substr(start, static_cast<size_t>(SelLength()));
}

void TCustomEdit::SelectAll() {
    pendingSelStart_ = 0;
    pendingSelLength_ = static_cast<int>(Text().size());
    // The range 0 to -1 means the whole text to EM_SETSEL, so no offsets need converting. The
    // fields above keep the same selection for a window made later.
    if (handle_) ::SendMessageA(handle_, EM_SETSEL, 0, -1);
}

void TCustomEdit::ApplyPendingSelection() {
    // WideOffset limits both ends to the text, so a stored length that reaches too far selects up
    // to the end.
    if (handle_)
        ::SendMessageW(handle_, EM_SETSEL, static_cast<WPARAM>(WideOffset(pendingSelStart_)),
                       static_cast<LPARAM>(WideOffset(pendingSelStart_ + pendingSelLength_)));
}

void TCustomEdit::SetMaxLength(int length) {
    maxLength_ = length < 0 ? 0 : length;
    if (handle_) ::SendMessageA(handle_, EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

void TCustomEdit::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (handle_) ::SendMessageA(handle_, EM_SETREADONLY, readOnly, 0);
}

void TCustomEdit::SetPasswordChar(char passwordChar) {
    if (passwordChar == passwordChar_) return;
    passwordChar_ = passwordChar;
    if (handle_) {
        ::SendMessageA(handle_, EM_SETPASSWORDCHAR, static_cast<unsigned char>(passwordChar_), 0);
        ::InvalidateRect(handle_, nullptr, TRUE);
    }
}

void TCustomEdit::SetCharCase(TEditCharCase charCase) {
    charCase_ = charCase;
    if (!handle_) return;
    // Both case bits are cleared first, since ecNormal adds neither and would otherwise leave the
    // old case in force.
    LONG style = ::GetWindowLongA(handle_, GWL_STYLE) & ~(ES_UPPERCASE | ES_LOWERCASE);
    ::SetWindowLongA(handle_, GWL_STYLE, style | static_cast<LONG>(CharCaseStyle(charCase)));
}

bool TCustomEdit::Modified() const {
    if (handle_) return ::SendMessageA(handle_, EM_GETMODIFY, 0, 0) != 0;
    return modified_;
}

void TCustomEdit::SetModified(bool modified) {
    modified_ = modified;
    if (handle_) ::SendMessageA(handle_, EM_SETMODIFY, modified, 0);
}

void TCustomEdit::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.windowClass = "EDIT";
    params.style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL | CharCaseStyle(charCase_);
    if (readOnly_) params.style |= ES_READONLY;
    if (passwordChar_) params.style |= ES_PASSWORD;
    if (!hideSelection_) params.style |= ES_NOHIDESEL;
    if (borderSingle_) params.exStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::CreateWnd() {
    TWinControl::CreateWnd();
    // A limit of 0 is not sent, which leaves a new window with the system's default limit.
    if (maxLength_) ::SendMessageA(handle_, EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    if (passwordChar_) ::SendMessageA(handle_, EM_SETPASSWORDCHAR, static_cast<unsigned char>(passwordChar_), 0);
    ::SendMessageA(handle_, EM_SETMODIFY, modified_, 0);
    // The offsets are converted against the current text, so the selection can be restored only
    // once the window has its text.
    ApplyPendingSelection();
}

void TCustomEdit::RecreateWnd() {
    if (!handle_) return;
    bool hadFocus = Focused();
    // Everything is read from the live window before DestroyHandle, because the getters fall back
    // to the stored fields once it is gone. Handle() then makes the new window, and CreateWnd puts
    // the saved state back.
    text_ = Text();
    modified_ = Modified();
    pendingSelStart_ = SelStart();
    pendingSelLength_ = SelLength();
    DestroyHandle();
    Handle();
    if (hadFocus) ::SetFocus(handle_);
}

void TCustomEdit::DoEnter() {
    // Multi-line text keeps its caret; a click places it where the user clicked.
    if (autoSelect_ && !focusingByMouse_ && !IsMultiLine()) SelectAll();
    TWinControl::DoEnter();
}

LRESULT TCustomEdit::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case CN_COMMAND:
            if (HIWORD(wp) == EN_CHANGE) {
                if (!settingText_) TextChangedByUser();
                return 0;
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // A click gives the edit the focus while the message is being processed, so DoEnter
            // runs inside this scope and skips SelectAll, which would override the clicked caret
            // position.
            FlagScope mouse(focusingByMouse_);
            return TWinControl::WndProc(msg, wp, lp);
        }
        case WM_DESTROY:
            // The last moment at which the window can still give its text and modified flag;
            // Modified() and a later window then use the stored copies.
            text_ = Text();
            modified_ = Modified();
            break;
        default:
            break;
    }
    return TWinControl::WndProc(msg, wp, lp);
}

// Most settings are only stored here and take effect when the window is made. MaxLength goes
// through its setter, which turns a negative length into 0. Any BorderStyle other than bsNone
// gives the border.
bool TCustomEdit::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "MaxLength")) SetMaxLength(reader.Integer(value));
    else if (SameText(name, "ReadOnly")) readOnly_ = reader.Boolean(value);
    else if (SameText(name, "AutoSelect")) autoSelect_ = reader.Boolean(value);
    else if (SameText(name, "HideSelection")) hideSelection_ = reader.Boolean(value);
    else if (SameText(name, "PasswordChar")) passwordChar_ = ReadPasswordChar(value, reader);
    else if (SameText(name, "CharCase")) charCase_ = ReadCharCase(value);
    else if (SameText(name, "BorderStyle")) borderSingle_ = !value.IsIdentifier("bsNone");
    else if (SameText(name, "OnChange")) OnChange = reader.Handler(value);
    else if (SameText(name, "AutoSize") || SameText(name, "Ctl3D") || SameText(name, "ParentCtl3D") ||
             SameText(name, "ImeMode") || SameText(name, "ImeName") || SameText(name, "OEMConvert") ||
             SameText(name, "DragCursor") || SameText(name, "DragMode"))
        ;  // accepted; the system edit's own behaviour serves
    else return TWinControl::ReadProperty(name, value, reader);
    return true;
}
