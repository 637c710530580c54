#pragma once
// The single-line edit a dialog definition names as "TEdit".
#include "framework/CustomEdit.h"

class TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
    std::string ClassName() const override { return "TEdit"; }
};
