#pragma once
// The editor a data grid lays over the cell being edited: Enter keeps the text, Escape drops
// it; Up and Down hand the key back to the grid, which keeps the text and moves the row;
// losing the focus tells the grid where the focus went.
#include <functional>

#include "framework/Edit.h"

class SkinGridInplaceEdit : public TEdit {
public:
    explicit SkinGridInplaceEdit(TComponent* owner) : TEdit(owner) {}
    std::string ClassName() const override { return "SkinGridInplaceEdit"; }

    std::function<void(bool keep)> OnFinish;
    std::function<void(WORD key)> OnMove;
    std::function<void(HWND to)> OnLeave;

protected:
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    bool KeyDown(WORD key, bool shift) override;
};
