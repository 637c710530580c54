#pragma once
// A data link: how a data-aware control (grid, search edit) follows a data set. A link is
// attached to a data source (DataSource.h), which passes on everything its data set reports.
// Override the notifications a control needs; each runs synchronously, nested inside the data
// set operation that caused it.
//
//   ActiveChanged()           the data set opened or closed (also when the link is given a data
//                             source whose data set's open state differs from before, and when
//                             the data source lets go of its data set).
//   EditingChanged()          the data set entered or left edit/insert mode.
//   DataSetScrolled(distance) the current row moved (distance 0: a locate, also to the row that
//                             was current). Default: DataSetChanged().
//   DataSetChanged()          the rows changed as a whole: inserted, deleted, an edit cancelled.
//                             Default: RecordChanged(nullptr).
//   RecordChanged(field)      a value of the current row changed: field, or nullptr for the
//                             whole row (posted).
//   LayoutChanged()           the field list or a field's display label changed. Default:
//                             DataSetChanged().
//
// Opening does not send DataSetChanged: a link reads the new rows in ActiveChanged.
//
// Random access for grids: DataSet()->RecordCount(), RecordIndex() (the current record, 0-based),
// FieldCount(), Fields(i), DisplayTextAt(record, fieldIndex) and EditTextAt(record, fieldIndex)
// read any record without moving the current row; MoveBy/SetRecNo move it.
//
// A link does not own its data source. Destroying the link detaches it; destroying the data
// source first makes the link see the data set close (ActiveChanged) and then leaves it without
// a data source.
#include <cstdint>

#include "data/DataSet.h"

class TDataSource;

class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source);
    // The data source's data set, or nullptr.
    TDataSet* DataSet() const;
    // True while the link has a data set and it is open.
    bool Active() const { return active_; }
    // True while the data set is in edit or insert mode.
    bool Editing() const { return editing_; }
    // A read-only link never puts the data set into edit mode.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // Puts the data set into edit mode unless the link or the data set cannot modify; returns
    // whether it is in edit (or insert) mode afterwards.
    bool Edit();

protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void DataSetScrolled(int distance) { DataSetChanged(); }
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void RecordChanged(TField* field) {}
    virtual void LayoutChanged() { DataSetChanged(); }

private:
    friend class TDataSource;
    void DataEvent(TDataEvent event, intptr_t info);
    // Compares the data set's open and edit state with what the link last saw and reports
    // the differences.
    void UpdateState();
    void DetachFromSource() { dataSource_ = nullptr; }

    TDataSource* dataSource_ = nullptr;
    bool active_ = false;
    bool editing_ = false;
    bool readOnly_ = false;
};
