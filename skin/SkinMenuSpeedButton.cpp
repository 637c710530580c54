/*
 * Runs a button whose press lasts as long as its menu. A left press reaches DropMenu through
 * WndProc, which draws the button down, opens the menu at its lower left corner and lets it up
 * again when Popup returns. Painting reads the same down flag, through the skin's element or,
 * without one, through system drawing.
 */
#include "skin/SkinMenuSpeedButton.h"

#include "platform/Text.h"
#include "skin/SkinControlPainter.h"
#include "skin/SkinPopupMenu.h"

TbsSkinMenuSpeedButton::TbsSkinMenuSpeedButton(TComponent* owner) : TbsSkinControl(owner, "toolmenubutton") {
    tabStop_ = false;
    width_ = 67;
    height_ = 25;
}

void TbsSkinMenuSpeedButton::SetSkinPopupMenu(TbsSkinPopupMenu* menu) {
    // The old menu is released before the new one is registered, so only the current menu reports
    // its removal here.
    if (menu_) menu_->RemoveFreeNotification(this);
    menu_ = menu;
    if (menu_) menu_->FreeNotification(this);
}

void TbsSkinMenuSpeedButton::Notification(TComponent* component, TOperation operation) {
    TbsSkinControl::Notification(component, operation);
    // Without this the pointer would outlive the menu, and the next press or message would use it.
    if (operation == TOperation::opRemove && component == menu_) menu_ = nullptr;
}

bool TbsSkinMenuSpeedButton::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "SkinPopupMenu"))
        reader.DeferReference(value, [this](TComponent* c) { SetSkinPopupMenu(ComponentAs<TbsSkinPopupMenu>(c)); });
    else if (SameText(name, "TrackButtonMode") || SameText(name, "Flat") || SameText(name, "TabStop") ||
             SameText(name, "UseSkinFont") || SameText(name, "CanFocused"))
        ;  // a press always drops the menu; never a tab stop
    else return TbsSkinControl::ReadProperty(name, value, reader);
    return true;
}

void TbsSkinMenuSpeedButton::SetDown(bool down) {
    down_ = down;
    Invalidate();
    // Paints at once: Popup holds up DropMenu until the menu closes, so the new look should be on
    // screen before it.
    Update();
}

void TbsSkinMenuSpeedButton::DropMenu() {
    SetDown(true);
    RECT r{0, 0, Width(), Height()};
    ::MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    // A destructor lets the button up, so it also happens when Popup throws.
    struct SpringBack {
        TbsSkinMenuSpeedButton* button;
        ~SpringBack() { button->SetDown(false); }
    } springBack{this};
    if (menu_) menu_->Popup(r.left, r.bottom, Handle());
}

LRESULT TbsSkinMenuSpeedButton::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    // The menu sees each message first, since its owner window is this button; what it handles
    // goes no further.
    if (menu_ && menu_->HandleOwnerMessage(msg, wp, lp)) return TRUE;
    switch (msg) {
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case WM_LBUTTONDOWN:
        // The second press of a quick pair arrives as a double click and has to drop the menu too.
        case WM_LBUTTONDBLCLK: DropMenu(); return 0;
        default: return TbsSkinControl::WndProc(msg, wp, lp);
    }
}

void TbsSkinMenuSpeedButton::PaintBackground(HDC dc, const RECT& rect) {
    if (Parent()) Parent()->PaintBackgroundBehind(dc, *this);  // behind the face's corners
}

void TbsSkinMenuSpeedButton::Paint(HDC dc) {
    RECT r{0, 0, Width(), Height()};
    if (const SkinElement* element = Element())
        SkinControlPainter(*Painter()).DrawMenuButton(dc, r, *element, Caption(), DrawState(down_, false));
    else PaintPlain(dc, r);
}

void TbsSkinMenuSpeedButton::PaintPlain(HDC dc, const RECT& r) {
    RECT face = r;
    ::DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down_ ? DFCS_PUSHED : 0));
    // Leaves 14 pixels at the right for the arrow: at the default width of 67 the caption lies
    // between 4 and 53.
    RECT text{r.left + 4, r.top, r.right - 14, r.bottom};
    HGDIOBJ old = ::SelectObject(dc, Font().Handle());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(Enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    std::string caption = Caption();
    ::DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(dc, old);
    // The drop-down arrow at the right.
    int cx = r.right - 9, cy = (r.top + r.bottom) / 2 - 1;
    // At the default 67 by 25, cx is 58 and cy is 11, so the triangle points down from (55, 10)
    // and (61, 10) to (58, 13).
    POINT arrow[] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(BLACK_BRUSH));
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    ::Polygon(dc, arrow, 3);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
}
