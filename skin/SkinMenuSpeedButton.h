#pragma once
// TbsSkinMenuSpeedButton: a tool button ("toolmenubutton") that drops a popup menu. A left
// press anywhere on it shows it pressed and drops the menu below the button's screen
// rectangle; it springs back when the menu closes. It never takes the focus.
#include <string>

#include "skin/TbsSkinControl.h"

class TbsSkinPopupMenu;

class TbsSkinMenuSpeedButton : public TbsSkinControl {
public:
    explicit TbsSkinMenuSpeedButton(TComponent* owner);
    std::string ClassName() const override { return "TbsSkinMenuSpeedButton"; }

    TbsSkinPopupMenu* SkinPopupMenu() const { return menu_; }
    void SetSkinPopupMenu(TbsSkinPopupMenu* menu);
    bool Down() const { return down_; }
    bool CanFocus() const override { return false; }
    // What a press does: shows the menu below the button and waits for it to close.
    void DropMenu();

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void PaintBackground(HDC dc, const RECT& rect) override;
    void Paint(HDC dc) override;

private:
    void PaintPlain(HDC dc, const RECT& r);
    void SetDown(bool down);

    TbsSkinPopupMenu* menu_ = nullptr;
    bool down_ = false;
};
