/*
 * Relays events from one data set to any number of links, and keeps the pointers between the three
 * valid as they come and go. SetDataSet registers the source with the data set and asks to be told
 * of its destruction; DataSetDestroyed is the way out when the data set goes first. Each change of
 * data set reaches the links as ActiveChange, sent after dataSet_ has its new value.
 */
#include "data/DataSource.h"

#include <algorithm>

#include "components/Reader.h"
#include "data/DataLink.h"
#include "platform/Exception.h"
#include "platform/Text.h"

TDataSource::~TDataSource() {
    SetDataSet(nullptr);
    std::vector<TDataLink*> links;
    // Emptied before detaching, so the loop doesn't depend on links_ staying unchanged.
    links.swap(links_);
    for (TDataLink* link : links) link->DetachFromSource();
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet_) {
        dataSet_->RemoveDataSource(this);
        RemoveFreeNotification(dataSet_);
        dataSet_->RemoveFreeNotification(this);
    }
    dataSet_ = dataSet;
    if (dataSet_) {
        dataSet_->AddDataSource(this);
        FreeNotification(dataSet_);
    }
    DataEvent(TDataEvent::ActiveChange, 0);
}

// Doesn't unregister from the data set, which is being destroyed. Once dataSet_ is cleared, a
// second report of the same destruction returns at the first test, so links hear of it once.
void TDataSource::DataSetDestroyed(TDataSet* dataSet) {
    if (dataSet != dataSet_) return;
    dataSet_ = nullptr;
    DataEvent(TDataEvent::ActiveChange, 0);
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component == dataSet_) DataSetDestroyed(dataSet_);
}

void TDataSource::AddLink(TDataLink* link) {
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void TDataSource::RemoveLink(TDataLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void TDataSource::DataEvent(TDataEvent event, intptr_t info) {
    std::vector<TDataLink*> links = links_;  // a reaction may attach or detach links
    for (TDataLink* link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->DataEvent(event, info);
}

bool TDataSource::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "DataSet")) {
        // The target is resolved through a callback, which captures this source; it therefore has
        // to exist still when the reader runs it.
        reader.DeferReference(value, [this](TComponent* target) {
            auto* dataSet = ComponentAs<TDataSet>(target);
            if (!dataSet) throw Exception(target->Name() + " is not a data set");
            SetDataSet(dataSet);
        });
        return true;
    }
    return TComponent::ReadProperty(name, value, reader);
}
