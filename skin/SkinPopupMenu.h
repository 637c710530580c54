#pragma once
// TbsSkinPopupMenu: a popup menu of TMenuItem commands, in order. Popup shows it at a screen
// point and runs the chosen item's OnClick once the menu has closed. With skin data and an
// owner window that passes on WM_MEASUREITEM / WM_DRAWITEM (HandleOwnerMessage), the items
// are drawn with the skin's "menuitem" object and the menu window's border with the skin's
// POPUPWINDOW frame (SkinMenuFrame); otherwise the system draws them.
#include <windows.h>

#include <string>
#include <vector>

#include "components/Component.h"
#include "components/Reader.h"
#include "skin/TbsSkinDataClient.h"

class TMenuItem;
class TbsSkinData;
class SkinPainter;

class TbsSkinPopupMenu : public TComponent, public TbsSkinDataClient {
public:
    explicit TbsSkinPopupMenu(TComponent* owner) : TComponent(owner) {}
    ~TbsSkinPopupMenu() override;
    std::string ClassName() const override { return "TbsSkinPopupMenu"; }

    const std::vector<TMenuItem*>& Items() const { return items_; }
    void Add(TMenuItem* item);
    void Remove(TMenuItem* item);

    TbsSkinData* SkinData() const { return skinData_; }
    void SetSkinData(TbsSkinData* data);
    void SkinChanged() override {}

    // Shows the menu with its top-left at (x, y) in screen pixels and waits for it to close.
    // Returns the item chosen (its OnClick has run), or nullptr.
    TMenuItem* Popup(int x, int y, HWND owner = nullptr);
    // For the owner window's procedure while the menu is up: true when `msg` was the menu's.
    bool HandleOwnerMessage(UINT msg, WPARAM wp, LPARAM lp);

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void Notification(TComponent* component, TOperation operation) override;

    TNotifyEvent OnPopup;

private:
    const SkinPainter* Painter() const;
    UINT Track(HMENU menu, int x, int y, HWND owner) const;
    UINT TrackSkinned(HMENU menu, int x, int y, HWND owner);
    void MeasureItem(MEASUREITEMSTRUCT& measure) const;
    void DrawItem(const DRAWITEMSTRUCT& draw) const;

    std::vector<TMenuItem*> items_;
    TbsSkinData* skinData_ = nullptr;
    bool ownerDrawn_ = false;   // while a skinned menu is up
};
