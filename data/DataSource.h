#pragma once
// A data source: the component that connects data-aware controls' links to one data set and
// passes on everything the data set reports (see DataLink.h).
//
// Changing DataSet tells every link whose view changes (open before, closed now, or the other
// way). When the data set is destroyed the data source forgets it. When the data source is
// destroyed before its links, it first lets go of its data set, so each link sees it close,
// and then detaches the links: their DataSource() reads nullptr afterwards.
#include <vector>

#include "components/Component.h"
#include "data/DataSet.h"

class TDataLink;

class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* owner) : TComponent(owner) {}
    ~TDataSource() override;
    std::string ClassName() const override { return "TDataSource"; }

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    TDataSetState State() const { return dataSet_ ? dataSet_->State() : TDataSetState::dsInactive; }
    const std::vector<TDataLink*>& Links() const { return links_; }

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TDataLink;
    friend class TDataSet;
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);
    void DataEvent(TDataEvent event, intptr_t info);
    void DataSetDestroyed(TDataSet* dataSet);

    TDataSet* dataSet_ = nullptr;
    std::vector<TDataLink*> links_;
};
