/*
 * Shows a list of menu items as a native popup menu and runs the chosen one. The list and each
 * item's back pointer are changed together by Add, Remove and the destructor. Popup builds a fresh
 * system menu per call, tracks it until it closes and turns the returned id back into an item. In
 * skinned mode the owner window must pass its messages to HandleOwnerMessage while the menu is up,
 * since measuring and drawing happen there.
 */
#include "skin/SkinPopupMenu.h"

#include <algorithm>
#include <optional>

#include "platform/Text.h"
#include "platform/Win32Handle.h"
#include "skin/MenuItem.h"
#include "skin/SkinControlPainter.h"
#include "skin/SkinMenuFrame.h"
#include "skin/TbsSkinData.h"

namespace {

// The system menu handle for one showing, destroyed with it.
class MenuHandle {
public:
    MenuHandle() : menu_(::CreatePopupMenu()) {}
    ~MenuHandle() {
        if (menu_) ::DestroyMenu(menu_);
    }
    MenuHandle(const MenuHandle&) = delete;
    MenuHandle& operator=(const MenuHandle&) = delete;
    HMENU get() const { return menu_; }

private:
    HMENU menu_;
};

}  // namespace

TbsSkinPopupMenu::~TbsSkinPopupMenu() {
    // The items are unlinked, not deleted; a back pointer left set would dangle.
    for (TMenuItem* item : items_) item->menu_ = nullptr;
    SetSkinData(nullptr);
}

void TbsSkinPopupMenu::Add(TMenuItem* item) {
    // An item sits in one menu at a time. Adding it again to this same menu moves it to the end
    // instead of listing it twice.
    if (item->menu_) item->menu_->Remove(item);
    items_.push_back(item);
    item->menu_ = this;
}

void TbsSkinPopupMenu::Remove(TMenuItem* item) {
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    if (item->menu_ == this) item->menu_ = nullptr;
}

void TbsSkinPopupMenu::SetSkinData(TbsSkinData* data) {
    if (data == skinData_) return;
    TbsSkinData::Relink(skinData_, data, *this, *this);
}

void TbsSkinPopupMenu::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Painter() follows this pointer, so it has to go when the skin data component is removed.
    if (operation == TOperation::opRemove && component == skinData_) skinData_ = nullptr;
}

bool TbsSkinPopupMenu::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    // Linking waits for the reader to call back with the component the value names.
    if (SameText(name, "SkinData"))
        reader.DeferReference(value, [this](TComponent* c) { SetSkinData(ComponentAs<TbsSkinData>(c)); });
    else if (SameText(name, "OnPopup")) OnPopup = reader.Handler(value);
    else return TComponent::ReadProperty(name, value, reader);
    return true;
}

const SkinPainter* TbsSkinPopupMenu::Painter() const { return skinData_ ? skinData_->Painter() : nullptr; }

TMenuItem* TbsSkinPopupMenu::Popup(int x, int y, HWND owner) {
    // OnPopup runs before the list is looked at, so a handler may still fill or empty the menu.
    if (OnPopup) OnPopup(this);
    if (items_.empty()) return nullptr;
    const SkinPainter* painter = Painter();
    // Skinned drawing needs an owner to receive the draw messages, and a "menuitem" element, which
    // MeasureItem and DrawItem dereference without a check.
    const bool skinned = owner && painter && painter->Find("menuitem");
    MenuHandle menu;
    for (size_t i = 0; i < items_.size(); ++i) {
        // Command ids start at 1: TrackPopupMenu returns 0 for "nothing chosen".
        UINT flags = skinned ? MF_OWNERDRAW : MF_STRING;
        // For MF_OWNERDRAW, AppendMenu takes this argument as item data, not text; the pointer
        // comes back as itemData in the measure and draw messages.
        const char* text = skinned ? reinterpret_cast<const char*>(items_[i]) : items_[i]->Caption().c_str();
        ::AppendMenuA(menu.get(), flags, i + 1, text);
    }
    UINT chosen = skinned ? TrackSkinned(menu.get(), x, y, owner) : Track(menu.get(), x, y, owner);
    // Id 3 stands for items_[2]. The upper bound also covers a list that shrank while the menu was
    // up.
    if (chosen == 0 || chosen > items_.size()) return nullptr;
    TMenuItem* item = items_[chosen - 1];
    item->Click();
    return item;
}

UINT TbsSkinPopupMenu::Track(HMENU menu, int x, int y, HWND owner) const {
    HWND window = owner ? owner : ::GetActiveWindow();
    // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND to the
    // window.
    return static_cast<UINT>(::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD |
                                                        TPM_NONOTIFY,
                                              x, y, 0, window, nullptr));
}

// The owner draws the items while the menu is up; the frame object, when the skin has one,
// paints the menu window's border and ends before any chosen item runs.
UINT TbsSkinPopupMenu::TrackSkinned(HMENU menu, int x, int y, HWND owner) {
    // Clears the flag on every way out, a throw from RethrowFailure included.
    struct OwnerDrawn {
        bool& flag;
        explicit OwnerDrawn(bool& f) : flag(f) { flag = true; }
        ~OwnerDrawn() { flag = false; }
    } ownerDrawn{ownerDrawn_};
    const SkinPainter& painter = *Painter();
    const SkinElement* popup = painter.Find("POPUPWINDOW");
    std::optional<SkinMenuFrame> frame;
    if (popup && popup->FindPart("Frame")) frame.emplace(painter, *popup);
    UINT chosen = Track(menu, x, y, owner);
    if (frame) frame->RethrowFailure();
    return chosen;
}

bool TbsSkinPopupMenu::HandleOwnerMessage(UINT msg, WPARAM, LPARAM lp) {
    // Outside a skinned showing the message is left to the owner's own handling.
    if (!ownerDrawn_) return false;
    if (msg == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        // Owner-drawn buttons and lists send the same two messages, so the control type has to be
        // checked.
        if (measure->CtlType != ODT_MENU) return false;
        MeasureItem(*measure);
        return true;
    }
    if (msg == WM_DRAWITEM) {
        auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        if (draw->CtlType != ODT_MENU) return false;
        DrawItem(*draw);
        return true;
    }
    return false;
}

void TbsSkinPopupMenu::MeasureItem(MEASUREITEMSTRUCT& measure) const {
    const SkinPainter& painter = *Painter();
    const SkinElement& element = *painter.Find("menuitem");
    const auto* item = reinterpret_cast<const TMenuItem*>(measure.itemData);
    SIZE text = painter.MeasureText(WindowDc(nullptr).get(), element, item->Caption());
    // With the default margins, a caption 80 pixels wide gives 80 + 24 + 16 = 120.
    measure.itemWidth = text.cx + element.Int("TextLeft", 24) + element.Int("TextRight", 16);
    measure.itemHeight = SkinControlPainter(painter).MenuItemHeight(false);
}

void TbsSkinPopupMenu::DrawItem(const DRAWITEMSTRUCT& draw) const {
    const auto* item = reinterpret_cast<const TMenuItem*>(draw.itemData);
    // Disabled is tested first, so a disabled item is not highlighted when selected.
    SkinState state = (draw.itemState & ODS_DISABLED) ? SkinState::Disabled
                      : (draw.itemState & ODS_SELECTED) ? SkinState::Hot
                                                        : SkinState::Normal;
    SkinControlPainter(*Painter()).DrawMenuItem(draw.hDC, draw.rcItem, item->Caption(), state, false, false);
}
