/*
 * Shows a data set's records as rows and turns keys, mouse, wheel and scroll bars into moves of
 * its current record. The data set holds the position and the values; the grid keeps the first row
 * and column in view, the chosen column, the widths and a copy of the current row's texts.
 * LinkScrolled brings the grid back in line with the data set: it scrolls the record into view,
 * sets the bars and repaints. Cells are edited in one shared editor that StartEdit lays over the
 * cell and CloseEditor takes away, with editing_ telling whether it is open. Columns come either
 * from stored definitions or from the data set's visible fields.
 */
#include "skin/SkinGrid.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

#include "data/DataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "platform/Exception.h"
#include "platform/Text.h"
#include "platform/Win32Handle.h"
#include "skin/SkinGridInplaceEdit.h"
#include "skin/SkinScrollBar.h"

namespace {

// Posted to the grid itself: bring the bars up to date now that the queue has come round.
constexpr UINT kUpdateBarsMessage = WM_APP + 0x100;

// The order must be that of TDBGridOption, because ReadOptions takes a name's index as its bit
// number: dgTitles, at index 2, sets the bit with value 4.
const char* const kOptionNames[] = {"dgEditing", "dgAlwaysShowEditor", "dgTitles", "dgIndicator",
                                    "dgColumnResize", "dgColLines", "dgRowLines", "dgTabs",
                                    "dgRowSelect", "dgAlwaysShowSelection", "dgConfirmDelete",
                                    "dgCancelOnExit", "dgMultiSelect"};

unsigned DefaultOptions() {
    unsigned bits = 0;
    for (TDBGridOption o : {TDBGridOption::dgEditing, TDBGridOption::dgTitles, TDBGridOption::dgIndicator,
                            TDBGridOption::dgColumnResize, TDBGridOption::dgColLines, TDBGridOption::dgRowLines,
                            TDBGridOption::dgTabs, TDBGridOption::dgConfirmDelete, TDBGridOption::dgCancelOnExit})
        bits |= 1u << static_cast<unsigned>(o);
    return bits;
}

}  // namespace

TCustomSkinGrid::TCustomSkinGrid(TComponent* owner) : TWinControl(owner), link_(*this), options_(DefaultOptions()) {
    tabStop_ = true;
    width_ = 320;
    height_ = 120;
    color_ = 0x80000005;  // clWindow
}

// Detaches from the source first, while the members that a call from the link may use still exist.
TCustomSkinGrid::~TCustomSkinGrid() { link_.SetDataSource(nullptr); }

// The old source must be read from the link before it is replaced, or its free notification could
// not be withdrawn. The new request lets Notification drop the link when the source goes. A null
// source still rebinds the columns.
void TCustomSkinGrid::SetDataSource(TDataSource* source) {
    if (TDataSource* old = link_.DataSource()) old->RemoveFreeNotification(this);
    link_.SetDataSource(source);
    if (source) source->FreeNotification(this);
    LinkActiveChanged();
}

void TCustomSkinGrid::SetOption(TDBGridOption option, bool on) {
    options_ = on ? options_ | Bit(option) : options_ & ~Bit(option);
    ScrollToCurrent();
    UpdateScrollBars();
    Invalidate();
}

// The first stored column discards those made from the fields, and from then on BindColumns keeps
// the list and just looks up the fields again. A width of 0 leaves the column to be measured by
// ColumnWidth.
void TCustomSkinGrid::AddColumn(const std::string& fieldName, int width, const std::string& title) {
    if (!storedColumns_) columns_.clear();
    storedColumns_ = true;
    columns_.push_back({fieldName, width, title, nullptr});
    BindColumns();
}

// The remembered boundTitle lets a column keep its heading when a closed data set has taken the
// field away. A column number out of range throws, through at().
std::string TCustomSkinGrid::ColumnTitle(int column) const {
    const SkinGridColumn& c = columns_.at(column);
    if (!c.title.empty()) return c.title;
    if (c.field) return c.field->DisplayName();
    return c.boundTitle.empty() ? c.fieldName : c.boundTitle;
}

// Counts whole rows: a client height of 120 less a title of 20, with rows of 18, gives 5, and the
// 10 pixels left over show part of a sixth that is not counted. A client area lower than the title
// gives 0.
int TCustomSkinGrid::VisibleRowCount() const {
    int rows = (ClientHeight() - TitleHeight()) / rowHeight_;
    return std::max(rows, 0);
}

int TCustomSkinGrid::RecordAt(int y) const {
    if (y < TitleHeight()) return -1;
    // With a title of 20, rows of 18 and topRow_ 3, y = 60 gives 3 + 40 / 18 = 5.
    int record = topRow_ + (y - TitleHeight()) / rowHeight_;
    return record < RecordCount() ? record : -1;
}

int TCustomSkinGrid::ColumnAt(int x) const {
    int left = IndicatorWidth();
    for (int c = leftColumn_; c < static_cast<int>(columns_.size()); ++c) {
        int right = left + ColumnWidth(c);
        if (x >= left && x < right) return c;
        left = right;
    }
    return -1;
}

// Finds the column whose right edge lies within ResizeGrip pixels of x, in the title row; with a
// title height of 0 nothing matches. Where two edges are in reach the left one wins.
int TCustomSkinGrid::ResizeEdgeAt(int x, int y) const {
    if (!HasOption(TDBGridOption::dgColumnResize) || y < 0 || y >= TitleHeight()) return -1;
    int right = IndicatorWidth();
    for (int c = leftColumn_; c < static_cast<int>(columns_.size()); ++c) {
        right += ColumnWidth(c);
        if (std::abs(x - right) <= ResizeGrip) return c;
        // The edges only move right from here, so no later one can be in reach.
        if (right > x + ResizeGrip) break;
    }
    return -1;
}

void TCustomSkinGrid::SetHScrollBar(TbsSkinScrollBar* bar) { LinkBar(hBar_, bar, false); }
void TCustomSkinGrid::SetVScrollBar(TbsSkinScrollBar* bar) { LinkBar(vBar_, bar, true); }

void TCustomSkinGrid::LinkBar(TbsSkinScrollBar*& slot, TbsSkinScrollBar* bar, bool vertical) {
    if (slot == bar) return;
    // The old bar's handler calls into this grid, so it is taken off before the bar is let go.
    if (slot) {
        slot->OnChange = nullptr;
        slot->RemoveFreeNotification(this);
    }
    slot = bar;
    if (!bar) return;
    bar->FreeNotification(this);
    bar->SetVertical(vertical);
    // Hidden until UpdateScrollBars finds that the content needs it.
    bar->SetVisible(false);
    bar->OnChange = [this, vertical](TComponent*) { BarChanged(vertical); };
    UpdateScrollBars();
}

void TCustomSkinGrid::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    // The pointers are cleared without going through LinkBar, which would call the component that
    // is being removed.
    if (component == hBar_) hBar_ = nullptr;
    if (component == vBar_) vBar_ = nullptr;
    if (component == link_.DataSource()) link_.SetDataSource(nullptr);
}

// Returns true for a property handled here and leaves the others to the base class. References are
// deferred, and one that resolves to a component of another type casts to null, which unlinks. The
// row height is held at 1 or more because VisibleRowCount and RecordAt divide by it.
bool TCustomSkinGrid::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "DataSource"))
        reader.DeferReference(value, [this](TComponent* c) { SetDataSource(dynamic_cast<TDataSource*>(c)); });
    else if (SameText(name, "HScrollBar"))
        reader.DeferReference(value, [this](TComponent* c) { SetHScrollBar(dynamic_cast<TbsSkinScrollBar*>(c)); });
    else if (SameText(name, "VScrollBar"))
        reader.DeferReference(value, [this](TComponent* c) { SetVScrollBar(dynamic_cast<TbsSkinScrollBar*>(c)); });
    else if (SameText(name, "Columns")) ReadColumns(value, reader);
    else if (SameText(name, "Options")) ReadOptions(value, reader);
    else if (SameText(name, "ReadOnly")) SetReadOnly(reader.Boolean(value));
    else if (SameText(name, "DefaultRowHeight")) rowHeight_ = std::max(1, reader.Integer(value));
    else if (SameText(name, "TabStop")) tabStop_ = reader.Boolean(value);
    else if (name.size() > 10 && SameText(name.substr(0, 10), "TitleFont."))
        ;  // the title font only matters for a look we do not draw: titles use the cell font
    else return TWinControl::ReadProperty(name, value, reader);
    return true;
}

// An empty collection adds nothing, so storedColumns_ stays false and the columns go on following
// the fields. Properties other than the three read here are skipped.
void TCustomSkinGrid::ReadColumns(const DefinitionValue& value, TReader& reader) {
    for (const auto& item : value.collection) {
        std::string fieldName, title;
        int width = 0;
        for (const DefinitionProperty& p : item) {
            if (SameText(p.name, "FieldName")) fieldName = reader.Text(p.value);
            else if (SameText(p.name, "Width")) width = reader.Integer(p.value);
            else if (SameText(p.name, "Title.Caption")) title = reader.Text(p.value);
        }
        AddColumn(fieldName, width, title);
    }
}

void TCustomSkinGrid::ReadOptions(const DefinitionValue& value, TReader& reader) {
    // Starts from no options, so a default one that is not listed goes off. An unknown name throws
    // before options_ is touched.
    unsigned bits = 0;
    for (const std::string& member : reader.SetMembers(value)) {
        auto* found = std::find_if(std::begin(kOptionNames), std::end(kOptionNames),
                                   [&](const char* n) { return SameText(n, member); });
        if (found == std::end(kOptionNames)) throw Exception("Invalid grid option " + member);
        bits |= 1u << static_cast<unsigned>(found - std::begin(kOptionNames));
    }
    options_ = bits;
}

void TCustomSkinGrid::ScaleBy(int multiplier, int divider) {
    TWinControl::ScaleBy(multiplier, divider);
    if (multiplier == divider) return;
    rowHeight_ = std::max(1, MulDiv(rowHeight_, multiplier, divider));
    // A width of 0 stays 0, so measured columns keep following the font. MulDiv rounds to the
    // nearest: 18 scaled by 5 / 4 is 22.5 and becomes 23.
    for (SkinGridColumn& c : columns_)
        if (c.width > 0) c.width = std::max(MinColumnWidth, MulDiv(c.width, multiplier, divider));
    ResetCharWidth();  // the cell font may have scaled too
}

void TCustomSkinGrid::Loaded() {
    // The base class goes first, because LinkScrolled does little while IsLoading is still true.
    TWinControl::Loaded();
    LinkActiveChanged();
}

// The title and width are noted before the field may be dropped, so that the column looks the same
// while the data set is closed. With a null field the earlier notes stay as they are.
void TCustomSkinGrid::BindColumn(SkinGridColumn& column, TField* field, bool open) {
    if (field) {
        column.boundTitle = field->DisplayName();
        column.boundChars = field->DisplayWidth();
    }
    column.field = field && (open || !field->MadeFromColumn()) ? field : nullptr;
}

void TCustomSkinGrid::BindColumns() {
    // A data set's fixed fields exist while it is closed too: the titles show their labels. The
    // fields made for a packet's columns go right after the close that brings the grid here.
    TDataSet* data = DataSet();
    const bool open = link_.Active();
    // Columns taken from the fields are made anew each time, so a width the user dragged is lost
    // when the data set is bound again.
    if (!storedColumns_) {
        columns_.clear();
        if (data)
            for (TField* f : data->FieldList())
                if (f->Visible()) {
                    columns_.push_back({f->FieldName(), 0, ""});
                    BindColumn(columns_.back(), f, open);
                }
        return;
    }
    for (SkinGridColumn& c : columns_) BindColumn(c, data ? data->FindField(c.fieldName) : nullptr, open);
}

void TCustomSkinGrid::LinkActiveChanged() {
    BindColumns();
    topRow_ = 0;
    leftColumn_ = 0;
    selectedColumn_ = 0;
    LinkScrolled();
}

// Called for moves, data changes and size changes alike. The texts are kept even while loading;
// scrolling, bars and painting wait for Loaded.
void TCustomSkinGrid::LinkScrolled() {
    KeepCurrentTexts();
    if (IsLoading()) return;
    // The data set posts a pending edit before it moves; the editor's cell is gone.
    if (editing_ && link_.Active() && !link_.Editing()) {
        // Cleared before hiding, since hiding can take the focus from the editor and EditorLeft
        // must then find nothing to close.
        editing_ = false;
        editor_->SetVisible(false);
    }
    ScrollToCurrent();
    UpdateScrollBars();
    Invalidate();
}

void TCustomSkinGrid::LinkDataChanged() { LinkScrolled(); }

// Refreshes the kept texts and repaints, leaving the scroll position and the bars as they are.
void TCustomSkinGrid::LinkRecordChanged() {
    KeepCurrentTexts();
    Invalidate();
}

bool TCustomSkinGrid::Inserting() const {
    return link_.Active() && DataSet()->State() == TDataSetState::dsInsert;
}

// The data set does not count a row being inserted, but the grid shows it: 5 records and a new one
// make 6 rows.
int TCustomSkinGrid::RecordCount() const {
    return link_.Active() ? DataSet()->RecordCount() + (Inserting() ? 1 : 0) : 0;
}

void TCustomSkinGrid::KeepCurrentTexts() {
    // While inserting, the copy from before must stay: it holds the record whose index the new row
    // has taken over, and CellText needs it.
    if (!link_.Active() || Inserting()) return;
    keptRecord_ = CurrentRecord();
    keptTexts_.assign(columns_.size(), std::string());
    if (keptRecord_ < 0) return;
    for (size_t c = 0; c < columns_.size(); ++c)
        if (TField* f = columns_[c].field) keptTexts_[c] = DataSet()->DisplayTextAt(keptRecord_, f->Index());
}

std::string TCustomSkinGrid::CellText(int row, int column) const {
    TField* f = columns_[column].field;
    if (!f) return std::string();
    // The new row sits at the current index and pushes the records from there down by one. With 5
    // records and the new row at 2, row 2 reads the new row, row 3 is the displaced record and
    // comes from the kept texts, and row 4 reads index 3. If the copy belongs to another record,
    // the displaced row shows empty cells.
    if (Inserting()) {
        const int at = CurrentRecord();
        if (row > at && --row == at)  // the displaced record: its index reads the new row
            return keptRecord_ == at && column < static_cast<int>(keptTexts_.size()) ? keptTexts_[column] : std::string();
    }
    return DataSet()->DisplayTextAt(row, f->Index());
}

int TCustomSkinGrid::CurrentRecord() const { return link_.Active() ? DataSet()->RecordIndex() : -1; }

// Measured once with the cell font and kept until ResetCharWidth. The screen's DC is used, so no
// window of the grid's own is needed; if the metrics cannot be read, 7 is taken.
int TCustomSkinGrid::CharWidth() {
    if (charWidth_ > 0) return charWidth_;
    WindowDc screen(nullptr);
    TEXTMETRICA tm{};
    {
        SelectedObject font(screen.get(), CellFont());
        ::GetTextMetricsA(screen.get(), &tm);
    }
    charWidth_ = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 7;
    return charWidth_;
}

HFONT TCustomSkinGrid::CellFont() { return Font().Handle(); }

// A set width wins; otherwise the longer of data and title decides. A display width of 10 and a
// title of 14 characters at 7 pixels give 14 * 7 + 4 = 102. The cast is there because CharWidth
// stores its result.
int TCustomSkinGrid::ColumnWidth(int column) const {
    const SkinGridColumn& c = columns_[column];
    if (c.width > 0) return c.width;
    int chars = c.field ? c.field->DisplayWidth() : c.boundChars > 0 ? c.boundChars : 10;
    int cw = const_cast<TCustomSkinGrid*>(this)->CharWidth();
    int titleChars = static_cast<int>(ColumnTitle(column).size());
    return std::max(chars, titleChars) * cw + 4;
}

int TCustomSkinGrid::ContentWidth() const {
    int width = IndicatorWidth();
    for (int c = 0; c < static_cast<int>(columns_.size()); ++c) width += ColumnWidth(c);
    return width;
}

// Scrolls no further than it must: with 5 rows in view from 0 and the current record at 7, topRow_
// becomes 7 - 5 + 1 = 3.
void TCustomSkinGrid::ScrollToCurrent() {
    int current = CurrentRecord();
    int visible = std::max(1, VisibleRowCount());
    if (current >= 0) {
        if (current < topRow_) topRow_ = current;
        else if (current >= topRow_ + visible) topRow_ = current - visible + 1;
    }
    // Keeps the last page full when records go: 12 records with 5 in view allow at most 7.
    topRow_ = std::clamp(topRow_, 0, std::max(0, RecordCount() - visible));
    int columns = static_cast<int>(columns_.size());
    // Without columns these are 0, which is no valid index, so code that uses selectedColumn_ as
    // one must test for an empty list first.
    selectedColumn_ = std::clamp(selectedColumn_, 0, std::max(0, columns - 1));
    leftColumn_ = std::clamp(leftColumn_, 0, std::max(0, columns - 1));
}

// topRow_ is set before the record moves, so that ScrollToCurrent, run after the move, finds the
// record in view and leaves the new top row alone.
void TCustomSkinGrid::SetTopRow(int top) {
    int visible = std::max(1, VisibleRowCount());
    topRow_ = std::clamp(top, 0, std::max(0, RecordCount() - visible));
    int current = CurrentRecord();
    // The current row stays in view: a scroll past it moves it to the nearest row shown.
    if (current >= 0 && current < topRow_) MoveCurrentTo(topRow_);
    else if (current >= topRow_ + visible) MoveCurrentTo(std::min(topRow_ + visible - 1, RecordCount() - 1));
    UpdateScrollBars();
    Invalidate();
}

void TCustomSkinGrid::SelectColumn(int column) {
    int columns = static_cast<int>(columns_.size());
    if (columns == 0) return;
    selectedColumn_ = std::clamp(column, 0, columns - 1);
    if (selectedColumn_ < leftColumn_) leftColumn_ = selectedColumn_;
    // Measures from the present leftColumn_, so the loop below sees the columns shift as it drops
    // them from the left. It stops at the chosen column itself, which shows one wider than the
    // grid from its left edge.
    auto rightOf = [this](int last) {
        int x = IndicatorWidth();
        for (int c = leftColumn_; c <= last; ++c) x += ColumnWidth(c);
        return x;
    };
    while (leftColumn_ < selectedColumn_ && rightOf(selectedColumn_) > ClientWidth()) ++leftColumn_;
    UpdateScrollBars();
    Invalidate();
}

void TCustomSkinGrid::MoveCurrentTo(int row) {
    int current = CurrentRecord();
    if (current < 0 || row == current) return;
    TDataSet* data = DataSet();
    if (Inserting()) {
        // Moving off a new row: an unchanged one goes, taking its row with it; a changed one
        // becomes a record where it showed.
        if (data->Modified()) {
            data->Post();
        } else {
            data->Cancel();
            // Rows below the new one move up when it goes: with 5 records and the new row at 2, a
            // click on row 4 means record 3.
            if (row > current) --row;
        }
        // Post and Cancel may change the position, so it is read again before the distance is
        // worked out.
        current = CurrentRecord();
        row = std::clamp(row, 0, std::max(0, RecordCount() - 1));
        if (current < 0 || row == current) return;
    }
    data->MoveBy(row - current);
}

void TCustomSkinGrid::MoveRows(int distance) {
    int current = CurrentRecord();
    if (current < 0) return;
    // A step too long stops at the end: 10 rows down from row 3 of 8 lands on row 7.
    MoveCurrentTo(std::clamp(current + distance, 0, RecordCount() - 1));
}

// Needs an active link, which KeyDown and OwnScroll test before they call. An unchanged new row is
// dropped first, so it does not stay behind as a record.
void TCustomSkinGrid::MoveToEnd(bool last) {
    DropUnchangedInsert();
    if (last) DataSet()->Last();
    else DataSet()->First();
}

bool TCustomSkinGrid::CanInsert() const {
    return HasOption(TDBGridOption::dgEditing) && !ReadOnly() && link_.Active() && DataSet()->CanModify() &&
           !Inserting();
}

void TCustomSkinGrid::Insert() {
    if (CanInsert()) DataSet()->Insert();
}

void TCustomSkinGrid::DownOrAppend() {
    // On a row already being inserted CanInsert is false, so Down there falls to MoveRows, which
    // stays put on the last row, and blank rows don't pile up. A position of -1 with no records
    // also passes the test and appends the first one.
    if (CanInsert() && CurrentRecord() == RecordCount() - 1) DataSet()->Append();
    else MoveRows(1);
}

void TCustomSkinGrid::DropUnchangedInsert() {
    if (Inserting() && !DataSet()->Modified()) DataSet()->Cancel();
}

void TCustomSkinGrid::FocusLeft(HWND to) {
    // The editor is part of the grid: going there is not leaving.
    if (to && (to == handle_ || ::IsChild(handle_, to))) return;
    if (HasOption(TDBGridOption::dgCancelOnExit)) DropUnchangedInsert();
}

void TCustomSkinGrid::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.style |= WS_TABSTOP;
    // The window's own bars only where no skinned bar is linked in their place; without the
    // styles there is no frame to recalculate and no bar to draw and hide again.
    if (!vBar_) params.style |= WS_VSCROLL;
    if (!hBar_) params.style |= WS_HSCROLL;
}

// Asks the window itself, since its own scroll bars take room from the client area. Before there
// is a window the base class's figure serves.
int TCustomSkinGrid::ClientWidth() const {
    RECT r;
    if (handle_ && ::GetClientRect(handle_, &r)) return r.right;
    return TWinControl::ClientWidth();
}

int TCustomSkinGrid::ClientHeight() const {
    RECT r;
    if (handle_ && ::GetClientRect(handle_, &r)) return r.bottom;
    return TWinControl::ClientHeight();
}

LRESULT TCustomSkinGrid::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | (HasOption(TDBGridOption::dgTabs) ? DLGC_WANTTAB : 0);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // Taking the focus closes an open editor through EditorLeft. That must come before
            // Click, because CloseEditor writes the text to the field of selectedColumn_, which
            // Click may change.
            if (::GetFocus() != handle_) ::SetFocus(handle_);
            const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
            if (int edge = ResizeEdgeAt(x, y); edge >= 0) BeginResize(edge, x);
            else Click(x, y);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (resizeColumn_ >= 0) TrackResize(GET_X_LPARAM(lp));
            return 0;
        case WM_LBUTTONUP:
            if (resizeColumn_ < 0) return TWinControl::WndProc(msg, wp, lp);
            TrackResize(GET_X_LPARAM(lp));
            EndResize();
            return 0;
        case WM_CAPTURECHANGED:
            // Losing the capture to another window ends the drag, and the column keeps the width
            // it had reached.
            if (reinterpret_cast<HWND>(lp) != handle_) resizeColumn_ = -1;
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lp) == HTCLIENT && SetResizeCursor()) return TRUE;
            return TWinControl::WndProc(msg, wp, lp);
        case WM_KILLFOCUS: {
            LRESULT r = TWinControl::WndProc(msg, wp, lp);
            FocusLeft(reinterpret_cast<HWND>(wp));
            return r;
        }
        case WM_VSCROLL:
        case WM_HSCROLL:
            // For the window's own bars lp is null; a scroll bar control would pass its handle.
            if (!lp) OwnScroll(msg == WM_VSCROLL, LOWORD(wp));
            return 0;
        case WM_SIZE: {
            LRESULT r = TWinControl::WndProc(msg, wp, lp);
            if (!IsLoading()) LinkScrolled();
            return r;
        }
        case kUpdateBarsMessage:
            // Cleared first, so that a later change can post a new message.
            barsUpdatePostedTo_ = nullptr;
            ApplyScrollBars();
            return 0;
        default:
            return TWinControl::WndProc(msg, wp, lp);
    }
}

// The two directions are independent: a click on a title chooses the column alone, and one on the
// indicator moves the row alone.
void TCustomSkinGrid::Click(int x, int y) {
    if (int column = ColumnAt(x); column >= 0) SelectColumn(column);
    if (int record = RecordAt(y); record >= 0) MoveCurrentTo(record);
}

void TCustomSkinGrid::BeginResize(int column, int x) {
    resizeColumn_ = column;
    resizeStartX_ = x;
    // Taken through ColumnWidth, so a measured column starts from the width it shows; the first
    // TrackResize then fixes it.
    resizeStartWidth_ = ColumnWidth(column);
    ::SetCapture(handle_);
}

void TCustomSkinGrid::TrackResize(int x) {
    // The columns may have been rebuilt during the drag, so the index is checked each time.
    if (resizeColumn_ < 0 || resizeColumn_ >= static_cast<int>(columns_.size())) return;
    // Works from the start of the drag, so pulling past the minimum and back adds no error: 80
    // wide, from x = 200 to 185, gives 65 if MinColumnWidth allows it.
    columns_[resizeColumn_].width = std::max(MinColumnWidth, resizeStartWidth_ + x - resizeStartX_);
    UpdateScrollBars();
    Invalidate();
}

void TCustomSkinGrid::EndResize() {
    resizeColumn_ = -1;  // first: releasing the capture reports a capture change
    if (::GetCapture() == handle_) ::ReleaseCapture();
}

bool TCustomSkinGrid::SetResizeCursor() {
    // WM_SETCURSOR carries no position, so it is asked for here.
    POINT p;
    if (!::GetCursorPos(&p) || !::ScreenToClient(handle_, &p)) return false;
    if (resizeColumn_ < 0 && ResizeEdgeAt(p.x, p.y) < 0) return false;
    ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_SIZEWE)));
    return true;
}

// Returns true when the key was used. The link is tested once at the top, and the methods called
// below rely on that for a data set.
bool TCustomSkinGrid::KeyDown(WORD key, bool shift) {
    if (!link_.Active()) return false;
    TDataSet* data = DataSet();
    int page = std::max(1, VisibleRowCount());
    switch (key) {
        case VK_UP: MoveRows(-1); return true;
        case VK_DOWN: DownOrAppend(); return true;
        case VK_PRIOR: MoveRows(-page); return true;
        case VK_NEXT: MoveRows(page); return true;
        case VK_HOME: MoveToEnd(false); return true;
        case VK_END: MoveToEnd(true); return true;
        case VK_INSERT:
            if (::GetKeyState(VK_CONTROL) < 0 || !CanInsert()) return false;  // Ctrl+Insert copies
            Insert();
            return true;
        case VK_ESCAPE:
            // Escape counts as used only when there is an edit to cancel.
            if (!link_.Editing()) return false;
            data->Cancel();
            return true;
        case VK_LEFT: SelectColumn(selectedColumn_ - 1); return true;
        case VK_RIGHT: SelectColumn(selectedColumn_ + 1); return true;
        case VK_F2:
        case VK_RETURN:
            return StartEdit();
        case VK_DELETE:
            if (::GetKeyState(VK_CONTROL) >= 0) return false;
            DeleteCurrent();
            return true;
        case VK_TAB:
            if (!HasOption(TDBGridOption::dgTabs)) return false;
            SelectColumn(selectedColumn_ + (shift ? -1 : 1));
            return true;
        default: return false;
    }
}

void TCustomSkinGrid::MouseWheel(int delta) {
    if (!link_.Active()) return;
    int notches = delta / WHEEL_DELTA;
    // Fine-grained wheels send less than one WHEEL_DELTA, which would divide to 0: a delta of 30
    // still moves one row. Positive deltas turn away from the user, so the sign is reversed for
    // the move.
    if (notches == 0) notches = delta > 0 ? 1 : -1;
    MoveRows(-notches);
}

// Each row is filled out to the right edge and the rest below the last one, so the cells and empty
// areas together cover the client area. The positions must agree with ColumnAt, RecordAt and
// CellRect, which also start after the indicator and title, at leftColumn_ and topRow_.
void TCustomSkinGrid::Paint(HDC dc) {
    const int width = ClientWidth(), height = ClientHeight();
    const int indicator = IndicatorWidth(), title = TitleHeight();
    const int columns = static_cast<int>(columns_.size());
    if (title) {
        if (indicator) DrawCorner(dc, {0, 0, indicator, title});
        int x = indicator;
        for (int c = leftColumn_; c < columns && x < width; x += ColumnWidth(c), ++c)
            DrawTitleCell(dc, {x, 0, x + ColumnWidth(c), title}, ColumnTitle(c));
        if (x < width) DrawEmptyArea(dc, {x, 0, width, title});
    }
    const int count = RecordCount(), current = CurrentRecord();
    int y = title;
    // Only the rows in view are read.
    for (int record = topRow_; record < count && y < height; ++record, y += rowHeight_) {
        bool isCurrent = record == current;
        if (indicator) DrawIndicatorCell(dc, {0, y, indicator, y + rowHeight_}, isCurrent);
        int x = indicator;
        for (int c = leftColumn_; c < columns && x < width; ++c) {
            int w = ColumnWidth(c);
            DrawDataCell(dc, {x, y, x + w, y + rowHeight_}, CellText(record, c), isCurrent,
                         isCurrent && c == selectedColumn_);
            x += w;
        }
        if (x < width) DrawEmptyArea(dc, {x, y, width, y + rowHeight_});
    }
    if (y < height) DrawEmptyArea(dc, {0, y, width, height});
}

void TCustomSkinGrid::UpdateScrollBars() {
    if (updatingBars_ || IsLoading()) return;
    // A new query closes the data set and opens it again at once. Hiding the bars at the close
    // and showing them at the open would realign the grid twice (two moves, two repaints of it
    // and its panel), so while the data set is closed the bars wait until the queue comes round,
    // when it is usually open again; the update then finds them as they should be.
    if (!link_.Active() && handle_) {
        // One message at a time is enough for a window. The handle is noted, not just a flag, so
        // that a window created anew gets its own message. If posting fails, the bars are updated
        // at once.
        if (barsUpdatePostedTo_ != handle_ && ::PostMessageA(handle_, kUpdateBarsMessage, 0, 0)) {
            barsUpdatePostedTo_ = handle_;
            return;
        }
        if (barsUpdatePostedTo_ == handle_) return;
    }
    ApplyScrollBars();
}

void TCustomSkinGrid::ApplyScrollBars() {
    if (updatingBars_ || IsLoading()) return;
    // Showing or setting a bar can lead back here through WM_SIZE or BarChanged; the flag cuts
    // that short.
    updatingBars_ = true;
    UpdateOwnScrollBars();
    // Showing one bar narrows the grid, which may make the other needed: settle in two passes.
    for (int pass = 0; pass < 2; ++pass) {
        int visible = std::max(1, VisibleRowCount());
        // Compared with the true count, not with visible, which is at least 1: a grid too low for
        // even one row still needs the bar for a single record.
        bool needV = vBar_ && RecordCount() > VisibleRowCount();
        bool needH = hBar_ && ContentWidth() > ClientWidth();
        if (vBar_) {
            vBar_->SetParams(0, std::max(0, RecordCount() - 1), visible, topRow_);
            vBar_->SetVisible(needV);
        }
        if (hBar_) {
            hBar_->SetParams(0, std::max(0, static_cast<int>(columns_.size()) - 1), 1, leftColumn_);
            hBar_->SetSkinDataName(needV && needH ? "bothhscrollbar" : "hscrollbar");
            hBar_->SetVisible(needH);
        }
    }
    updatingBars_ = false;
}

void TCustomSkinGrid::BarChanged(bool vertical) {
    if (vertical && vBar_) SetTopRow(vBar_->Position());
    if (!vertical && hBar_) {
        leftColumn_ = hBar_->Position();
        // Keeps the chosen column from being scrolled out on the left, where CellRect could not
        // place it.
        if (selectedColumn_ < leftColumn_) selectedColumn_ = leftColumn_;
        Invalidate();
    }
}

void TCustomSkinGrid::UpdateOwnScrollBars() {
    if (!handle_) return;
    // A page at least as large as the range hides the window's bar; a linked skinned bar
    // takes its place, so the window's stays hidden in that direction.
    if (ownBarsWindow_ != handle_) {
        ownBarsWindow_ = handle_;
        ownBars_[SB_HORZ] = ownBars_[SB_VERT] = OwnBar{};
    }
    // Showing one bar takes client room from the other, so both are worked out again in a second
    // pass.
    for (int pass = 0; pass < 2; ++pass) {
        if (vBar_) SetOwnScrollBar(SB_VERT, 0, 1, 0);
        else SetOwnScrollBar(SB_VERT, std::max(0, RecordCount() - 1), std::max(1, VisibleRowCount()), topRow_);
        const bool overflow = !hBar_ && ContentWidth() > ClientWidth();
        if (overflow) SetOwnScrollBar(SB_HORZ, std::max(0, static_cast<int>(columns_.size()) - 1), 1, leftColumn_);
        else SetOwnScrollBar(SB_HORZ, 0, 1, 0);
    }
}

void TCustomSkinGrid::SetOwnScrollBar(int bar, int max, int page, int position) {
    OwnBar& last = ownBars_[bar];
    // Sending the same values again would just redraw the bar.
    if (last.max == max && last.page == page && last.position == position) return;
    // Windows lets the thumb go as far as nMax - nPage + 1: 12 rows with 5 in view give 11 - 5 + 1
    // = 7, the same limit SetTopRow keeps.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS};
    info.nMax = max;
    info.nPage = static_cast<UINT>(page);
    info.nPos = position;
    ::SetScrollInfo(handle_, bar, &info, TRUE);
    last = OwnBar{max, page, position};
}

void TCustomSkinGrid::OwnScroll(bool vertical, WORD code) {
    if (!link_.Active()) return;
    int page = std::max(1, VisibleRowCount());
    if (!vertical) {
        int column = leftColumn_;
        if (code == SB_LINELEFT || code == SB_PAGELEFT) --column;
        else if (code == SB_LINERIGHT || code == SB_PAGERIGHT) ++column;
        else if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
            // The position in the message has 16 bits; nTrackPos gives the full value during a
            // drag.
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS};
            ::GetScrollInfo(handle_, SB_HORZ, &info);
            column = info.nTrackPos;
        } else return;
        leftColumn_ = std::clamp(column, 0, std::max(0, static_cast<int>(columns_.size()) - 1));
        if (selectedColumn_ < leftColumn_) selectedColumn_ = leftColumn_;
        UpdateScrollBars();
        Invalidate();
        return;
    }
    // Line and page steps move the current row, as the arrow keys do; the thumb scrolls.
    switch (code) {
        case SB_LINEUP: MoveRows(-1); break;
        case SB_LINEDOWN: MoveRows(1); break;
        case SB_PAGEUP: MoveRows(-page); break;
        case SB_PAGEDOWN: MoveRows(page); break;
        case SB_TOP: MoveToEnd(false); break;
        case SB_BOTTOM: MoveToEnd(true); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS};
            ::GetScrollInfo(handle_, SB_VERT, &info);
            SetTopRow(info.nTrackPos);
            break;
        }
        default: break;
    }
}

void TCustomSkinGrid::DeleteCurrent() {
    // Ctrl+Delete removes the current row; a read-only grid never changes its data set.
    TDataSet* data = DataSet();
    // Tested before the question, so the user is not asked about a delete that can't happen.
    if (ReadOnly() || !data->CanModify() || data->IsEmpty()) return;
    if (HasOption(TDBGridOption::dgConfirmDelete) &&
        ::MessageBoxA(handle_, "Delete record?", "Confirm", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    data->Delete();
}

bool TCustomSkinGrid::CanEditCell() const {
    // The test for no columns must come before the index below, since selectedColumn_ is 0 even
    // then.
    if (!HasOption(TDBGridOption::dgEditing) || ReadOnly() || !link_.Active() || columns_.empty()) return false;
    TField* field = columns_[selectedColumn_].field;
    // An empty data set has no cell to edit, except on a row being inserted.
    return field && !field->ReadOnly() && DataSet()->CanModify() && (Inserting() || !DataSet()->IsEmpty());
}

// Expects a column at or right of leftColumn_. With a title of 20, rows of 18 and topRow_ 3,
// record 5 starts at y = 20 + 2 * 18 = 56.
RECT TCustomSkinGrid::CellRect(int record, int column) const {
    int x = IndicatorWidth();
    for (int c = leftColumn_; c < column; ++c) x += ColumnWidth(c);
    int y = TitleHeight() + (record - topRow_) * rowHeight_;
    return {x, y, x + ColumnWidth(column), y + rowHeight_};
}

bool TCustomSkinGrid::StartEdit() {
    // link_.Edit() stands last because it asks the data set to start an edit, which should not
    // happen for a cell that can't be edited.
    if (editing_ || !CanEditCell() || !link_.Edit()) return false;
    // The editor is made at the first edit and used again afterwards, so its handlers are set
    // once.
    if (!editor_) {
        editor_ = TComponent::Create<SkinGridInplaceEdit>(this);
        editor_->SetParent(this);
        editor_->OnFinish = [this](bool keep) { FinishEdit(keep); };
        editor_->OnMove = [this](WORD key) { EditorMove(key); };
        editor_->OnLeave = [this](HWND to) { EditorLeft(to); };
    }
    RECT r = CellRect(CurrentRecord(), selectedColumn_);
    // One pixel short on the right and at the bottom, to leave the grid lines in sight.
    editor_->SetBounds(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
    editorStartText_ = columns_[selectedColumn_].field->Text();
    editor_->SetText(editorStartText_);
    editing_ = true;
    editor_->SetVisible(true);
    editor_->SetFocus();
    editor_->SelectAll();
    return true;
}

// Must run while selectedColumn_ is still the edited column, as the text goes to that column's
// field. With refocus false the focus is left to go where it is already heading.
void TCustomSkinGrid::CloseEditor(bool keepText, bool refocus) {
    // Text left as it was shown is not a change: a new row stays unchanged, and is dropped
    // as such when it is left.
    const std::string text = editor_->Text();
    // Cleared before hiding and refocusing, so that the focus change these cause makes EditorLeft
    // return at once.
    editing_ = false;
    editor_->SetVisible(false);
    if (refocus && ::GetFocus() == editor_->Handle()) ::SetFocus(handle_);
    if (keepText && link_.Editing() && text != editorStartText_) columns_[selectedColumn_].field->SetText(text);
}

// Ends the edit of the whole row, not just of the cell: keep posts it, otherwise the row's other
// pending changes are cancelled too.
void TCustomSkinGrid::FinishEdit(bool keep) {
    if (!editing_) return;
    CloseEditor(keep, true);
    if (!link_.Editing()) return;
    if (keep) DataSet()->Post();
    else DataSet()->Cancel();
    Invalidate();
}

void TCustomSkinGrid::EditorMove(WORD key) {
    // Up and Down in the editor move the row as in the grid, keeping the text first.
    if (!editing_) return;
    // Closing comes first, so the text is in the field before KeyDown moves the record and the row
    // is posted.
    CloseEditor(true, true);
    KeyDown(key, false);
}

void TCustomSkinGrid::EditorLeft(HWND to) {
    if (!editing_) return;
    CloseEditor(true, false);  // the focus is already on its way
    if (to == handle_) return;  // back in the grid: the row is kept until it is left
    // Leaving the grid from the editor keeps the row, unless it is a new one left unchanged.
    if (link_.Editing() && (!Inserting() || DataSet()->Modified())) DataSet()->Post();
    // An unchanged new row was not posted above; FocusLeft drops it if dgCancelOnExit is set.
    FocusLeft(to);
    Invalidate();
}
