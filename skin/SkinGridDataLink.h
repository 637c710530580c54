#pragma once
// The link inside a data grid: passes every data set notification on to the grid.
#include "data/DataLink.h"

class TCustomSkinGrid;

class SkinGridDataLink : public TDataLink {
public:
    explicit SkinGridDataLink(TCustomSkinGrid& grid) : grid_(grid) {}

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void DataSetScrolled(int distance) override;
    void DataSetChanged() override;
    void RecordChanged(TField* field) override;
    void LayoutChanged() override;

private:
    TCustomSkinGrid& grid_;
};
