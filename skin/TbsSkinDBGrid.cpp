/*
 * Draws a data grid's cells from a skin element and falls back to the base grid's drawing while
 * that element can't be found. Painter() and Element() look it up afresh on each call, so no
 * pointer is kept across a skin change. Linking, renaming, a new skin and scaling end in
 * ApplyElementMetrics, which takes the sizes over from the element.
 */
#include "skin/TbsSkinDBGrid.h"

#include "platform/Text.h"
#include "skin/SkinControlPainter.h"
#include "skin/TbsSkinData.h"

// The skin data keeps a bare pointer to the grid in its client list; leaving it here stops a later
// skin change from calling a destroyed grid.
TbsSkinDBGrid::~TbsSkinDBGrid() {
    if (skinData_) {
        skinData_->RemoveClient(this);
        skinData_->RemoveFreeNotification(this);
    }
}

const SkinPainter* TbsSkinDBGrid::Painter() const { return skinData_ ? skinData_->Painter() : nullptr; }

const SkinElement* TbsSkinDBGrid::Element() const {
    const SkinPainter* painter = Painter();
    return painter ? painter->Find(skinDataName_) : nullptr;
}

void TbsSkinDBGrid::SetSkinDataName(const std::string& name) {
    skinDataName_ = name;
    ApplyElementMetrics();
}

void TbsSkinDBGrid::SetSkinData(TbsSkinData* data) {
    if (data == skinData_) return;
    TbsSkinData::Relink(skinData_, data, *this, *this);
    ApplyElementMetrics();
}

void TbsSkinDBGrid::Notification(TComponent* component, TOperation operation) {
    TDBGrid::Notification(component, operation);
    if (operation == TOperation::opRemove && component == skinData_) {
        // Cleared first, so Element() finds nothing and the row height and indicator width keep
        // their last values.
        skinData_ = nullptr;
        ApplyElementMetrics();
    }
}

void TbsSkinDBGrid::ScaleBy(int multiplier, int divider) {
    TDBGrid::ScaleBy(multiplier, divider);
    ApplyElementMetrics();
}

// A missing or non-positive RowHeight leaves the current one alone, and a missing IndicatorWidth
// keeps the current width.
void TbsSkinDBGrid::ApplyElementMetrics() {
    if (const SkinElement* grid = Element()) {
        if (int skinRow = grid->Int("RowHeight", 0); skinRow > 0) rowHeight_ = Painter()->TextRowHeight(skinRow);
        indicatorWidth_ = grid->Int("IndicatorWidth", indicatorWidth_);
    }
    ResetCharWidth();
    LinkScrolled();
}

bool TbsSkinDBGrid::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    // Stored without measuring; SetSkinData measures with this name when the deferred link
    // resolves.
    if (SameText(name, "SkinDataName")) skinDataName_ = reader.Text(value);
    else if (SameText(name, "SkinData"))
        reader.DeferReference(value, [this](TComponent* c) { SetSkinData(ComponentAs<TbsSkinData>(c)); });
    else if (SameText(name, "UseSkinFont") || SameText(name, "UseSkinCellHeight"))
        ;  // with a skin the grid always takes the element's font and row height
    else return TDBGrid::ReadProperty(name, value, reader);
    return true;
}

HFONT TbsSkinDBGrid::CellFont() {
    if (const SkinElement* grid = Element()) return Painter()->Font(*grid);
    return TDBGrid::CellFont();
}

void TbsSkinDBGrid::DrawTitleCell(HDC dc, const RECT& r, const std::string& text) {
    if (const SkinElement* grid = Element()) SkinControlPainter(*Painter()).DrawGridTitle(dc, r, *grid, text, SkinState::Normal);
    else TDBGrid::DrawTitleCell(dc, r, text);
}

void TbsSkinDBGrid::DrawCorner(HDC dc, const RECT& r) {
    if (const SkinElement* grid = Element()) SkinControlPainter(*Painter()).DrawGridCorner(dc, r, *grid);
    else TDBGrid::DrawCorner(dc, r);
}

void TbsSkinDBGrid::DrawIndicatorCell(HDC dc, const RECT& r, bool current) {
    if (const SkinElement* grid = Element())
        SkinControlPainter(*Painter()).DrawGridIndicator(dc, r, *grid, current ? SkinRowMarker::Current : SkinRowMarker::None);
    else TDBGrid::DrawIndicatorCell(dc, r, current);
}

void TbsSkinDBGrid::DrawDataCell(HDC dc, const RECT& r, const std::string& text, bool currentRow, bool selected) {
    const SkinElement* grid = Element();
    if (!grid) return TDBGrid::DrawDataCell(dc, r, text, currentRow, selected);
    // A selected cell in a grid without focus falls through to the row test: Selected on the
    // current row, otherwise Normal.
    SkinCellState state = selected && Focused() ? SkinCellState::Focused
                          : currentRow          ? SkinCellState::Selected
                                                : SkinCellState::Normal;
    // Adding TopRow() ties odd and even to the record, not to its place in the window. With
    // TopRow() 3, a title of 20, rows of 17 and r.top 54, (54 - 20) / 17 is 2, so row is 5 and
    // counts as odd.
    int row = TopRow() + (r.top - TitleHeight()) / RowHeight();
    SkinControlPainter(*Painter()).DrawGridCell(dc, r, *grid, text, state, DT_LEFT, row % 2 == 1);
}

void TbsSkinDBGrid::DrawEmptyArea(HDC dc, const RECT& r) {
    if (const SkinElement* grid = Element()) Painter()->FillBackground(dc, r, *grid);
    else TDBGrid::DrawEmptyArea(dc, r);
}
