/*
 * Keeps font settings and turns them into a GDI font on demand. The setters, Assign and
 * ReadProperty all end in Changed(), which drops the cached handle and then tells the owner
 * through OnChange; the next Handle() call builds a font from the current fields. Colours stay in
 * their stored form here, system colours included, until ResolveColor turns them into RGB.
 */
#include "framework/Font.h"

#include "components/DefinitionValue.h"
#include "components/Reader.h"
#include "platform/Exception.h"
#include "platform/Text.h"

void TFont::Assign(const TFont& other) {
    name_ = other.name_;
    height_ = other.height_;
    bold_ = other.bold_;
    italic_ = other.italic_;
    color_ = other.color_;
    charset_ = other.charset_;
    Changed();
}

void TFont::Changed() {
    // The handle goes before the event, so a handler that calls Handle() already gets the new
    // font. An HFONT fetched earlier must not be used after this.
    handle_.reset();
    if (OnChange) OnChange();
}

HFONT TFont::Handle() const {
    if (!handle_) {
        LOGFONTA lf{};
        lf.lfHeight = height_;
        lf.lfWeight = bold_ ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = italic_;
        lf.lfCharSet = static_cast<BYTE>(charset_);
        lf.lfQuality = DEFAULT_QUALITY;
        lstrcpynA(lf.lfFaceName, name_.c_str(), LF_FACESIZE);
        handle_.reset(::CreateFontIndirectA(&lf));
    }
    return handle_.get();
}

bool TFont::ReadProperty(const std::string& sub, const DefinitionValue& value, TReader& reader) {
    if (SameText(sub, "Name")) { name_ = reader.Text(value); }
    else if (SameText(sub, "Height")) { height_ = reader.Integer(value); }
    else if (SameText(sub, "Color")) { color_ = ReadColor(value); }
    else if (SameText(sub, "Charset")) {
        if (value.IsIdentifier("DEFAULT_CHARSET")) charset_ = DEFAULT_CHARSET;
        else if (value.IsIdentifier("CHINESEBIG5_CHARSET")) charset_ = CHINESEBIG5_CHARSET;
        else if (value.IsIdentifier("ANSI_CHARSET")) charset_ = ANSI_CHARSET;
        else charset_ = reader.Integer(value);
    } else if (SameText(sub, "Style")) {
        // The set replaces the whole style: reading [fsItalic] into a bold font leaves bold off
        // and italic on. Other members are ignored.
        bold_ = italic_ = false;
        for (const std::string& s : reader.SetMembers(value)) {
            if (SameText(s, "fsBold")) bold_ = true;
            if (SameText(s, "fsItalic")) italic_ = true;
        }
    } else {
        return false;
    }
    Changed();
    return true;
}

COLORREF ResolveColor(COLORREF color) {
    // The top bit marks a system colour and the low byte is its index: 0x8000000F asks GetSysColor
    // for 15, the button face.
    if (color & 0x80000000) return ::GetSysColor(static_cast<int>(color & 0xFF));
    return color;
}

COLORREF ReadColor(const DefinitionValue& value) {
    static const struct { const char* name; COLORREF color; } kColors[] = {
        {"clBtnFace", 0x8000000F},   {"clWindow", 0x80000005},    {"clWindowText", 0x80000008},
        {"clBtnText", 0x80000012},   {"clBtnShadow", 0x80000010}, {"clHighlight", 0x8000000D},
        {"clHighlightText", 0x8000000E}, {"clBlack", 0x000000},   {"clWhite", 0xFFFFFF},
        {"clNavy", 0x800000},        {"clGray", 0x808080},        {"clSilver", 0xC0C0C0},
    };
    if (value.kind == DefinitionValue::Kind::Integer) return static_cast<COLORREF>(value.integer);
    for (const auto& entry : kColors)
        if (value.IsIdentifier(entry.name)) return entry.color;
    throw Exception("Invalid property value");
}
