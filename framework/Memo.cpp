/*
 * Adds lines, scroll bars and wrapping to the edit control. The text is one string with CR LF
 * breaks; line access splits it afresh on each call, and AppendLine sets the whole text again, so
 * its cost grows with the text. The style settings live in fields that CreateParams turns into
 * window styles, which is why changing some of them rebuilds the window.
 */
#include "framework/Memo.h"

#include <vector>

#include "components/DefinitionValue.h"
#include "platform/Exception.h"
#include "platform/Text.h"

namespace {

const char kLineBreak[] = "\r\n";

TScrollStyle ReadScrollStyle(const DefinitionValue& value) {
    static const struct { const char* name; TScrollStyle style; } kStyles[] = {
        {"ssNone", TScrollStyle::ssNone}, {"ssHorizontal", TScrollStyle::ssHorizontal},
        {"ssVertical", TScrollStyle::ssVertical}, {"ssBoth", TScrollStyle::ssBoth},
    };
    for (const auto& entry : kStyles)
        if (value.IsIdentifier(entry.name)) return entry.style;
    throw Exception("Invalid property value");
}

bool EndsWithLineBreak(const std::string& text) {
    return text.size() >= 2 && text.compare(text.size() - 2, 2, kLineBreak) == 0;
}

// A break ends a line and does not start another: "a\r\n" gives one line, "a\r\n\r\nb" gives "a",
// "" and "b", and empty text gives none.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t brk = text.find(kLineBreak, start);
        if (brk == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, brk - start));
        start = brk + 2;
    }
    return lines;
}

}  // namespace

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner) {
    width_ = 185;
    height_ = 89;
}

int TMemo::LineCount() const { return static_cast<int>(SplitLines(Text()).size()); }

std::string TMemo::Line(int index) const {
    std::vector<std::string> lines = SplitLines(Text());
    // An index out of range gives an empty string, the same as a blank line; LineCount() tells
    // them apart.
    if (index < 0 || index >= static_cast<int>(lines.size())) return {};
    return lines[static_cast<size_t>(index)];
}

void TMemo::AppendLine(const std::string& line) {
    std::string text = Text();
    // The way the text ends is kept. Appending "two" to "one\r\n" gives "one\r\ntwo\r\n", while
    // appending it to "one" gives "one\r\ntwo" with no break at the end.
    std::string addition = text.empty() || EndsWithLineBreak(text) ? line + kLineBreak : kLineBreak + line;
    SetText(text + addition);
    // The user goes on typing after what was appended.
    SetSelStart(static_cast<int>(Text().size()));
}

void TMemo::SetScrollBars(TScrollStyle scrollBars) {
    // An edit takes its scroll bars and wrapping when it is created, so a change needs a new
    // window; an equal value returns early to spare that.
    if (scrollBars == scrollBars_) return;
    scrollBars_ = scrollBars;
    RecreateWnd();
}

void TMemo::SetWordWrap(bool wordWrap) {
    if (wordWrap == wordWrap_) return;
    wordWrap_ = wordWrap;
    RecreateWnd();
}

void TMemo::SetWantReturns(bool wantReturns) {
    wantReturns_ = wantReturns;
    // Unlike the two setters above, this one changes the style in place. Without a window the
    // field is enough, as CreateParams reads it.
    if (!HandleAllocated()) return;
    LONG style = ::GetWindowLongA(handle_, GWL_STYLE) & ~ES_WANTRETURN;
    ::SetWindowLongA(handle_, GWL_STYLE, style | (wantReturns ? ES_WANTRETURN : 0));
}

void TMemo::CreateParams(TCreateParams& params) {
    TCustomEdit::CreateParams(params);
    params.style |= ES_MULTILINE;
    if (wantReturns_) params.style |= ES_WANTRETURN;
    // Wrapping at the right edge needs the edit not to scroll sideways.
    if (wordWrap_) params.style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
    if (scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth) params.style |= WS_VSCROLL;
    if (scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth) params.style |= WS_HSCROLL;
}

bool TMemo::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    // Loading writes the fields directly, not through the setters, so no window is rebuilt for
    // each setting.
    if (SameText(name, "ScrollBars")) scrollBars_ = ReadScrollStyle(value);
    else if (SameText(name, "WordWrap")) wordWrap_ = reader.Boolean(value);
    else if (SameText(name, "WantReturns")) wantReturns_ = reader.Boolean(value);
    else if (SameText(name, "WantTabs")) wantTabs_ = reader.Boolean(value);
    else if (SameText(name, "Lines.Strings")) {
        // Each stored line is a line of the text, ended by its line break.
        std::string text;
        // Joined first and set once, so Change() runs at most once for the whole list.
        for (const std::string& line : reader.Strings(value)) text += line + kLineBreak;
        SetText(text);
    } else return TCustomEdit::ReadProperty(name, value, reader);
    return true;
}
