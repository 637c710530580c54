/*
 * Paints a single line of text straight onto its parent's surface, first filling its own rectangle
 * if it isn't transparent.
 */
#include "skin/TbsSkinStdLabel.h"

#include "components/Reader.h"
#include "platform/Text.h"

TbsSkinStdLabel::TbsSkinStdLabel(TComponent* owner) : TControl(owner) {
    width_ = 48;
    height_ = 13;
}

void TbsSkinStdLabel::Paint(HDC dc) {
    RECT r = ClientRect();
    // When transparent, whatever the parent has already painted shows through around the letters.
    if (!transparent_) {
        HBRUSH brush = ::CreateSolidBrush(ResolveColor(color_));
        ::FillRect(dc, &r, brush);
        ::DeleteObject(brush);
    }
    // The previous font is put back at the end, since the device context belongs to the caller.
    HGDIOBJ old = ::SelectObject(dc, font_.Handle());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Enabled() ? ResolveColor(font_.Color()) : ::GetSysColor(COLOR_GRAYTEXT));
    std::string caption = Caption();
    ::DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &r, DT_LEFT | DT_TOP | DT_SINGLELINE);
    ::SelectObject(dc, old);
}

bool TbsSkinStdLabel::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "Transparent")) transparent_ = reader.Boolean(value);
    else return TControl::ReadProperty(name, value, reader);
    return true;
}
