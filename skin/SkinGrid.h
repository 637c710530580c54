#pragma once
// The data grid core shared by the plain grid (TDBGrid) and the skinned one (TbsSkinDBGrid):
// columns over the fields of a data source's data set, a title row and an indicator column,
// keyboard, mouse and wheel moves of the data set's current row, and scrolling that keeps the
// current row in view. Only the rows in view are read (DisplayTextAt), so the size of the data
// set does not matter for drawing. The derived classes draw the pieces.
//
// Scroll bars: without skinned bars the grid uses its window's own, shown while the content
// overflows. A grid may be given two skinned bars (HScrollBar, VScrollBar) in place of bars
// of its own. Linking hides a bar; the grid shows each only while its content overflows that
// way; with both shown the horizontal one uses the element "bothhscrollbar" so the corner goes
// to the vertical bar.
//
// Rows: while the data set inserts, the new row shows at its insert position and the rows
// after it one lower, so a row index counts the inserted row and may differ from the record
// index. The record an insert displaces cannot be read while the insert is pending (its index
// reads the new row's values), so the grid keeps the current row's texts from before.
#include <memory>
#include <string>
#include <vector>

#include "framework/WinControl.h"
#include "skin/SkinGridColumn.h"
#include "skin/SkinGridDataLink.h"

class TDataSource;
class TDataSet;
class TbsSkinScrollBar;
class SkinGridInplaceEdit;

enum class TDBGridOption {
    dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
    dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect
};

class TCustomSkinGrid : public TWinControl {
public:
    static constexpr int DefaultRowHeight = 20;
    static constexpr int PlainIndicatorWidth = 12;
    static constexpr int MinColumnWidth = 8;
    static constexpr int ResizeGrip = 3;   // pixels either side of a title's right edge

    explicit TCustomSkinGrid(TComponent* owner);
    ~TCustomSkinGrid() override;
    std::string ClassName() const override { return "TCustomSkinGrid"; }

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const { return link_.DataSet(); }

    bool HasOption(TDBGridOption option) const { return (options_ & Bit(option)) != 0; }
    void SetOption(TDBGridOption option, bool on);
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool readOnly) { link_.SetReadOnly(readOnly); }
    int RowHeight() const { return rowHeight_; }

    // Stored columns; none: one per visible field, in field order.
    void AddColumn(const std::string& fieldName, int width = 0, const std::string& title = "");
    const std::vector<SkinGridColumn>& Columns() const { return columns_; }
    std::string ColumnTitle(int column) const;

    // The layout in client pixels.
    int TitleHeight() const { return HasOption(TDBGridOption::dgTitles) ? rowHeight_ : 0; }
    int IndicatorWidth() const { return HasOption(TDBGridOption::dgIndicator) ? indicatorWidth_ : 0; }
    int VisibleRowCount() const;   // whole rows that fit
    int TopRow() const { return topRow_; }
    int LeftColumn() const { return leftColumn_; }
    int SelectedColumn() const { return selectedColumn_; }
    // The row under a client point (an inserted row counts), or -1.
    int RecordAt(int y) const;
    int ColumnAt(int x) const;
    int ColumnWidth(int column) const;
    // With dgColumnResize and titles: the column whose title's right edge is under the point,
    // or -1. Dragging that edge resizes the column.
    int ResizeEdgeAt(int x, int y) const;

    // Insert adds a row before the current one, Down on the last row appends one (dgEditing,
    // not read-only). Moving off a new row left unchanged drops it, a changed one is posted;
    // with dgCancelOnExit an unchanged one is also dropped when the focus leaves the grid.
    bool CanInsert() const;

    // In-place editing (dgEditing, not read-only): F2 or Enter edits the selected cell of the
    // current row; Enter posts the row, Escape cancels it.
    bool CanEditCell() const;
    bool EditorMode() const { return editing_; }
    bool StartEdit();
    SkinGridInplaceEdit* InplaceEditor() const { return editor_; }

    TbsSkinScrollBar* HScrollBar() const { return hBar_; }
    TbsSkinScrollBar* VScrollBar() const { return vBar_; }
    void SetHScrollBar(TbsSkinScrollBar* bar);
    void SetVScrollBar(TbsSkinScrollBar* bar);

    // The window's client area, less its own scroll bars while they show.
    int ClientWidth() const override;
    int ClientHeight() const override;

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;
    // The designed row height and stored column widths scale with the rest of the geometry.
    void ScaleBy(int multiplier, int divider) override;

    // From the link.
    void LinkActiveChanged();
    void LinkScrolled();
    void LinkDataChanged();
    void LinkRecordChanged();

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void Paint(HDC dc) override;
    bool KeyDown(WORD key, bool shift) override;
    void MouseWheel(int delta) override;
    bool WantsTabKey() const override { return HasOption(TDBGridOption::dgTabs); }

    // What the look provides.
    virtual void DrawTitleCell(HDC dc, const RECT& r, const std::string& text) = 0;
    virtual void DrawCorner(HDC dc, const RECT& r) = 0;
    virtual void DrawIndicatorCell(HDC dc, const RECT& r, bool current) = 0;
    // `r` holds the cell's right and bottom line.
    virtual void DrawDataCell(HDC dc, const RECT& r, const std::string& text, bool currentRow, bool selected) = 0;
    virtual void DrawEmptyArea(HDC dc, const RECT& r) = 0;
    // The cell font; column widths from field display widths use its average character width.
    virtual HFONT CellFont();
    int CharWidth();
    void ResetCharWidth() { charWidth_ = 0; }

    int rowHeight_ = DefaultRowHeight;
    int indicatorWidth_ = PlainIndicatorWidth;

private:
    static unsigned Bit(TDBGridOption option) { return 1u << static_cast<unsigned>(option); }
    void ReadColumns(const DefinitionValue& value, TReader& reader);
    void ReadOptions(const DefinitionValue& value, TReader& reader);
    void BindColumns();
    // Binds `field` (or nothing) to `column`; a field freed at the close is kept only as its
    // title and width.
    static void BindColumn(SkinGridColumn& column, TField* field, bool open);
    int ContentWidth() const;
    int RecordCount() const;   // rows shown: the records, and an inserted row
    bool Inserting() const;
    std::string CellText(int row, int column) const;
    void KeepCurrentTexts();
    int CurrentRecord() const;
    void ScrollToCurrent();
    void SetTopRow(int top);
    void SelectColumn(int column);
    void MoveCurrentTo(int row);
    void MoveRows(int distance);
    void MoveToEnd(bool last);
    void Insert();
    void DownOrAppend();
    void DropUnchangedInsert();
    void FocusLeft(HWND to);
    void Click(int x, int y);
    void BeginResize(int column, int x);
    void TrackResize(int x);
    void EndResize();
    bool SetResizeCursor();
    void UpdateScrollBars();
    void ApplyScrollBars();
    void LinkBar(TbsSkinScrollBar*& slot, TbsSkinScrollBar* bar, bool vertical);
    void BarChanged(bool vertical);
    void UpdateOwnScrollBars();
    void SetOwnScrollBar(int bar, int max, int page, int position);
    void DeleteCurrent();
    void FinishEdit(bool keep);
    void CloseEditor(bool keepText, bool refocus);
    void EditorMove(WORD key);
    void EditorLeft(HWND to);
    RECT CellRect(int record, int column) const;
    void OwnScroll(bool vertical, WORD code);

    SkinGridDataLink link_;
    unsigned options_;
    std::vector<SkinGridColumn> columns_;   // shown columns (stored, or made from the fields)
    bool storedColumns_ = false;
    int topRow_ = 0;
    int leftColumn_ = 0;
    int selectedColumn_ = 0;
    int charWidth_ = 0;
    TbsSkinScrollBar* hBar_ = nullptr;
    TbsSkinScrollBar* vBar_ = nullptr;
    bool updatingBars_ = false;
    HWND barsUpdatePostedTo_ = nullptr;  // the window a deferred bar update is waiting in
    // The window's own bars as last set (for the window `ownBarsWindow_`), so that the same
    // figures are not sent again: each SetScrollInfo is a round trip to the window server.
    struct OwnBar {
        int max = -1, page = -1, position = -1;
    };
    HWND ownBarsWindow_ = nullptr;
    OwnBar ownBars_[2];  // SB_HORZ, SB_VERT
    SkinGridInplaceEdit* editor_ = nullptr;
    bool editing_ = false;
    std::string editorStartText_;
    // The current row's texts by column, read while no insert was pending (see Rows above).
    std::vector<std::string> keptTexts_;
    int keptRecord_ = -1;
    int resizeColumn_ = -1;   // the column being resized, -1 when none
    int resizeStartX_ = 0;
    int resizeStartWidth_ = 0;
};
