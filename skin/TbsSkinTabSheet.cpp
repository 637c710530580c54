/*
 * Keeps a page and the page control above it in step: the control is looked up from the parent at
 * each use instead of being stored, and changes of parent or text, as well as background painting,
 * are passed on to it.
 */
#include "skin/TbsSkinTabSheet.h"

#include "components/DefinitionValue.h"
#include "platform/Text.h"
#include "skin/TbsSkinPageControl.h"

TbsSkinTabSheet::TbsSkinTabSheet(TComponent* owner) : TWinControl(owner) {
    SetVisible(false);  // the page control shows its active page
}

TbsSkinPageControl* TbsSkinTabSheet::PageControl() const { return dynamic_cast<TbsSkinPageControl*>(Parent()); }

void TbsSkinTabSheet::SetParent(TWinControl* parent) {
    // Taken before the base call: afterwards the parent is already the new one, and the old page
    // control could no longer be told that it lost this page.
    TbsSkinPageControl* before = PageControl();
    TWinControl::SetParent(parent);
    if (before) before->PagesChanged();
    if (TbsSkinPageControl* now = PageControl()) now->PagesChanged();
}

void TbsSkinTabSheet::PaintBackground(HDC dc, const RECT& rect) {
    // Without a page control, or when it declines by returning false, the plain window background
    // is painted.
    if (TbsSkinPageControl* pages = PageControl(); pages && pages->PaintPageBackground(dc, rect)) return;
    TWinControl::PaintBackground(dc, rect);
}

void TbsSkinTabSheet::TextChanged() {
    TWinControl::TextChanged();
    if (TbsSkinPageControl* pages = PageControl()) pages->Invalidate();
}

bool TbsSkinTabSheet::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "PageIndex") || SameText(name, "ImageIndex")) return true;  // pages keep their read order
    return TWinControl::ReadProperty(name, value, reader);
}
