#include "skin/TbsSkinDBGrid.h"

#include "platform/Text.h"
#include "skin/SkinControlPainter.h"

const SkinElement* TbsSkinDBGrid::Element() const { return painter_ ? painter_->Find(skinDataName_) : nullptr; }

void TbsSkinDBGrid::SetSkinDataName(const std::string& name) {
    skinDataName_ = name;
    ApplyElementMetrics();
}

void TbsSkinDBGrid::SetSkin(const SkinPainter* painter) {
    painter_ = painter;
    ApplyElementMetrics();
}

void TbsSkinDBGrid::ApplyElementMetrics() {
    if (const SkinElement* grid = Element()) {
        rowHeight_ = grid->Int("RowHeight", rowHeight_);
        indicatorWidth_ = grid->Int("IndicatorWidth", indicatorWidth_);
    }
    ResetCharWidth();
    LinkScrolled();
}

bool TbsSkinDBGrid::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "SkinDataName")) skinDataName_ = reader.Text(value);
    else if (SameText(name, "SkinData") || SameText(name, "UseSkinFont") || SameText(name, "UseSkinCellHeight"))
        ;  // the skin comes through SetSkin, from the form's skin data
    else return TDBGrid::ReadProperty(name, value, reader);
    return true;
}

HFONT TbsSkinDBGrid::CellFont() {
    if (const SkinElement* grid = Element()) return painter_->Font(*grid);
    return TDBGrid::CellFont();
}

void TbsSkinDBGrid::DrawTitleCell(HDC dc, const RECT& r, const std::string& text) {
    if (const SkinElement* grid = Element()) SkinControlPainter(*painter_).DrawGridTitle(dc, r, *grid, text, SkinState::Normal);
    else TDBGrid::DrawTitleCell(dc, r, text);
}

void TbsSkinDBGrid::DrawCorner(HDC dc, const RECT& r) {
    if (const SkinElement* grid = Element()) SkinControlPainter(*painter_).DrawGridCorner(dc, r, *grid);
    else TDBGrid::DrawCorner(dc, r);
}

void TbsSkinDBGrid::DrawIndicatorCell(HDC dc, const RECT& r, bool current) {
    if (const SkinElement* grid = Element())
        SkinControlPainter(*painter_).DrawGridIndicator(dc, r, *grid, current ? SkinRowMarker::Current : SkinRowMarker::None);
    else TDBGrid::DrawIndicatorCell(dc, r, current);
}

void TbsSkinDBGrid::DrawDataCell(HDC dc, const RECT& r, const std::string& text, bool currentRow, bool selected) {
    const SkinElement* grid = Element();
    if (!grid) return TDBGrid::DrawDataCell(dc, r, text, currentRow, selected);
    SkinCellState state = selected && Focused() ? SkinCellState::Focused
                          : currentRow          ? SkinCellState::Selected
                                                : SkinCellState::Normal;
    int row = TopRow() + (r.top - TitleHeight()) / RowHeight();
    SkinControlPainter(*painter_).DrawGridCell(dc, r, *grid, text, state, DT_LEFT, row % 2 == 1);
}

void TbsSkinDBGrid::DrawEmptyArea(HDC dc, const RECT& r) {
    if (const SkinElement* grid = Element()) painter_->FillBackground(dc, r, *grid);
    else TDBGrid::DrawEmptyArea(dc, r);
}
