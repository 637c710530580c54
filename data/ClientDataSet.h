#pragma once
// The client data set as the dialog definition names it.
#include "data/CustomClientDataSet.h"

class TClientDataSet : public TCustomClientDataSet {
public:
    explicit TClientDataSet(TComponent* owner) : TCustomClientDataSet(owner) {}
    std::string ClassName() const override { return "TClientDataSet"; }
};
