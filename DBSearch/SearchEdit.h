#pragma once
// The search edit as a dialog definition names it; it adds nothing to its base.
#include "DBSearch/CustomSearchEdit.h"

class TSearchEdit : public TCustomSearchEdit {
public:
    using TCustomSearchEdit::TCustomSearchEdit;
    std::string ClassName() const override { return "TSearchEdit"; }
};

// The classes of this unit a dialog definition may name.
const ComponentClassList& SearchComponentClasses();
