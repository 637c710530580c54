#pragma once
// The editor a data grid lays over the cell being edited: Enter keeps the text, Escape drops
// it; leaving the editor keeps it too.
#include <functional>

#include "framework/Edit.h"

class SkinGridInplaceEdit : public TEdit {
public:
    explicit SkinGridInplaceEdit(TComponent* owner) : TEdit(owner) {}
    std::string ClassName() const override { return "SkinGridInplaceEdit"; }

    std::function<void(bool keep)> OnFinish;

protected:
    bool KeyDown(WORD key, bool shift) override;
    void DoExit() override;

private:
    void Finish(bool keep);
};
