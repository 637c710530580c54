/*
 * Turns the events a data source passes on into the link's overridable notifications. State
 * events, a new source and a read-only change go through UpdateState, which caches the open and
 * edit state; row and field events are dropped unless the cached state is open.
 */
#include "data/DataLink.h"

#include "data/DataSource.h"

TDataLink::~TDataLink() {
    if (dataSource_) dataSource_->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* source) {
    if (source == dataSource_) return;
    if (dataSource_) dataSource_->RemoveLink(this);
    dataSource_ = source;
    if (dataSource_) dataSource_->AddLink(this);
    UpdateState();
}

TDataSet* TDataLink::DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool readOnly) {
    if (readOnly_ == readOnly) return;
    readOnly_ = readOnly;
    UpdateState();
}

bool TDataLink::Edit() {
    TDataSet* dataSet = DataSet();
    if (!readOnly_ && dataSet && dataSet->CanModify() && !editing_) dataSet->Edit();
    // editing_ changes only in UpdateState, so this result relies on the state change being
    // reported before dataSet->Edit() returns.
    return editing_;
}

void TDataLink::UpdateState() {
    TDataSet* dataSet = DataSet();
    const bool active = dataSet && dataSet->Active();
    if (active != active_) {
        // Stored before the call, so an override that reads Active() sees the new state and a
        // nested update does not report it twice.
        active_ = active;
        ActiveChanged();
    }
    // active implies a non-null dataSet, so it has to be tested before State() is called.
    const bool editing = active && !readOnly_ &&
                         (dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert);
    if (editing != editing_) {
        editing_ = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent event, intptr_t info) {
    switch (event) {
        case TDataEvent::ActiveChange:
        case TDataEvent::StateChange: UpdateState(); break;
        case TDataEvent::DataSetScroll: if (active_) DataSetScrolled(static_cast<int>(info)); break;
        case TDataEvent::DataSetChange: if (active_) DataSetChanged(); break;
        case TDataEvent::RecordChange: if (active_) RecordChanged(reinterpret_cast<TField*>(info)); break;
        case TDataEvent::LayoutChange: if (active_) LayoutChanged(); break;
    }
}
