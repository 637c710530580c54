/*
 * Replaces the non-client area of a form's window with a skinned frame. Loaded hooks the window,
 * and from then on its messages pass through FrameProc, which sizes and paints the frame, answers
 * hit tests and follows the mouse over the caption buttons. Button presses and menu choices mostly
 * become posted WM_SYSCOMMAND messages, which come back through SystemCommand before the window's
 * default handling. The hover, press, roll-up and menu fields are what PaintFrame draws from, so a
 * change to one is followed by a repaint. Without a painter most messages go straight to the
 * default procedure.
 */
#include "skin/TbsSkinBusinessSkinForm.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "components/Reader.h"
#include "framework/Application.h"
#include "framework/Form.h"
#include "platform/Exception.h"
#include "platform/OffscreenBuffer.h"
#include "platform/Text.h"
#include "platform/Win32Handle.h"

namespace {

constexpr UINT_PTR kSubclassId = 0x56534B46;  // one skin form per window
constexpr int kRollUpHit = HTOBJECT;           // no system code names a roll-up button

// The buttons the frame shows: all of them, the system menu's at the left of the caption.
constexpr std::array<bool, kSkinFrameButtonCount> kShown = {true, true, true, true, true};

// Translates a button into the code WM_NCHITTEST returns; Windows hands that code back as wParam
// of the non-client mouse messages, where IsButtonHit recognises it.
LRESULT HitCode(SkinFrameButton button) {
    switch (button) {
        case SkinFrameButton::Close: return HTCLOSE;
        case SkinFrameButton::Minimize: return HTMINBUTTON;
        case SkinFrameButton::Maximize: return HTMAXBUTTON;
        case SkinFrameButton::RollUp: return kRollUpHit;
        case SkinFrameButton::SystemMenu: return HTSYSMENU;
    }
    return HTCAPTION;
}

bool IsButtonHit(WPARAM hit) {
    return hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON || hit == kRollUpHit || hit == HTSYSMENU;
}

bool OpensSystemMenu(WPARAM hit) { return hit == HTCAPTION || hit == HTSYSMENU; }

}  // namespace

TbsSkinBusinessSkinForm::TbsSkinBusinessSkinForm(TComponent* owner) : TComponent(owner) {}

TbsSkinBusinessSkinForm::~TbsSkinBusinessSkinForm() {
    // The hook goes first, because the subclass holds a raw pointer to this object and a later
    // message would reach a destroyed one.
    Unhook();
    if (skinData_) skinData_->RemoveClient(this);
}

// Being a client and asking for the free notification are two separate links to the skin data:
// RemoveClient undoes the first, and Notification answers the second. Before the window is hooked
// the closing SkinChanged does nothing, and Hook sizes the window instead.
void TbsSkinBusinessSkinForm::SetSkinData(TbsSkinData* data) {
    if (data == skinData_) return;
    if (skinData_) skinData_->RemoveClient(this);
    skinData_ = data;
    if (skinData_) {
        skinData_->AddClient(this);
        skinData_->FreeNotification(this);
    }
    SkinChanged();
}

bool TbsSkinBusinessSkinForm::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    auto asSkinData = [this](TComponent* c) { return TbsSkinData::Referenced(*this, c); };
    if (SameText(name, "SkinData")) {
        // The reference is set from a callback, as the component it names may not have been read
        // yet.
        reader.DeferReference(value, [this, asSkinData](TComponent* c) { SetSkinData(asSkinData(c)); });
    } else if (SameText(name, "MenusSkinData")) {
        reader.DeferReference(value, [this, asSkinData](TComponent* c) {
            menusSkinData_ = asSkinData(c);
            menusSkinData_->FreeNotification(this);
        });
    } else {
        return TComponent::ReadProperty(name, value, reader);
    }
    return true;
}

void TbsSkinBusinessSkinForm::Loaded() {
    TComponent::Loaded();
    auto* form = ComponentAs<TCustomForm>(Owner());
    if (!form) throw ComponentError(Name(), "the skin form belongs on a form");
    form->SetOwnCaption(false, false);
    Hook(*form);
}

void TbsSkinBusinessSkinForm::Notification(TComponent* component, TOperation operation) {
    if (operation != TOperation::opRemove) return;
    if (component == skinData_) {
        // Cleared before the refresh, so that Painter() no longer reaches the component being
        // removed and the window falls back to zero borders.
        skinData_ = nullptr;
        SkinChanged();
    }
    if (component == menusSkinData_) menusSkinData_ = nullptr;
}

// The window must exist to be hooked, so the form gets its handle here, without its own caption.
void TbsSkinBusinessSkinForm::Hook(TCustomForm& form) {
    // The client size is read before the frame exists and handed to FitWindow afterwards, so the
    // client area keeps it. wnd_ is set only once the subclass is in place: it marks the window as
    // hooked for Unhook and SkinChanged, and FitWindow needs it.
    form_ = &form;
    HWND wnd = form.Handle();
    int width = form.ClientWidth(), height = form.ClientHeight();
    if (!::SetWindowSubclass(wnd, SubclassProcedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this)))
        throw ComponentError(Name(), "cannot hook the window of " + form.Name());
    wnd_ = wnd;
    FitWindow(width, height);
}

// Runs from the destructor and from WM_NCDESTROY; whichever comes second finds wnd_ null and does
// nothing.
void TbsSkinBusinessSkinForm::Unhook() {
    if (wnd_) ::RemoveWindowSubclass(wnd_, SubclassProcedure, kSubclassId);
    wnd_ = nullptr;
}

const SkinPainter* TbsSkinBusinessSkinForm::Painter() const { return skinData_ ? skinData_->Painter() : nullptr; }

// Zero borders stand for no skin: FitWindow then makes the window as large as its client area.
SkinMargins TbsSkinBusinessSkinForm::Borders() const {
    const SkinPainter* painter = Painter();
    return painter ? SkinFramePainter(*painter).Borders() : SkinMargins{};
}

// Needs a hooked window and a painter, which it dereferences unchecked; FrameProc and PaintFrame
// test for the painter first. The rectangles it returns count from the window's top-left corner,
// not from the screen's or the client area's.
SkinFrameLayout TbsSkinBusinessSkinForm::Layout() const {
    RECT w;
    ::GetWindowRect(wnd_, &w);
    return SkinFramePainter(*Painter()).Layout({w.right - w.left, w.bottom - w.top}, kShown);
}

// The inverse of CalcClient: a 400 x 300 client with borders of 4 left, 24 top, 4 right and 4
// bottom needs a window of 408 x 328. SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE even when
// the size stays the same, so new borders take effect.
void TbsSkinBusinessSkinForm::FitWindow(int clientWidth, int clientHeight) {
    SkinMargins b = Borders();
    ::SetWindowPos(wnd_, nullptr, 0, 0, clientWidth + b.left + b.right, clientHeight + b.top + b.bottom,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TbsSkinBusinessSkinForm::SkinChanged() {
    if (!wnd_) return;
    RECT client;
    ::GetClientRect(wnd_, &client);
    if (rolledUp_) client.bottom = restoredHeight_;
    FitWindow(client.right, client.bottom);
    ::RedrawWindow(wnd_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Shrinks the proposed window rectangle in place to the client rectangle. The lower bounds keep a
// window smaller than its borders at an empty client area instead of an inverted one.
void TbsSkinBusinessSkinForm::CalcClient(RECT& window) const {
    SkinMargins b = Borders();
    window.left += b.left;
    window.top += b.top;
    window.right = std::max(window.left, window.right - b.right);
    window.bottom = std::max(window.top, window.bottom - b.bottom);
}

// Drawn off screen, then copied around the client area so the children do not flicker.
void TbsSkinBusinessSkinForm::PaintFrame() {
    const SkinPainter* painter = Painter();
    if (!painter || !wnd_) return;
    SkinFrameLayout layout = Layout();
    SkinFrameState state;
    state.active = active_;
    state.maximized = ::IsZoomed(wnd_) != FALSE;
    state.rolledUp = rolledUp_;
    for (int i = 0; i < kSkinFrameButtonCount; ++i) {
        auto button = static_cast<SkinFrameButton>(i);
        // The system-menu button stays down for as long as its menu is open, though the mouse
        // button may be up by then.
        const bool menuUp = systemMenu_ && button == SkinFrameButton::SystemMenu;
        // A held button looks down only while the pointer is over it, and no button turns hot
        // during a press.
        if (menuUp || (pressed_ == button && pressedInside_)) state.Button(button) = SkinState::Down;
        else if (hot_ == button && !pressed_) state.Button(button) = SkinState::Hot;
    }
    // This device context covers the whole window with its origin at the window's corner, matching
    // the coordinates of the layout.
    WindowDc window = WindowDc::WholeWindow(wnd_);
    HDC dc = window.get();
    OffscreenBuffer buffer(layout.window.cx, layout.window.cy);
    if (buffer.Dc()) {
        SkinFramePainter(*painter).Draw(buffer.Dc(), layout, form_ ? form_->Caption() : std::string(), state);
        ::ExcludeClipRect(dc, layout.client.left, layout.client.top, layout.client.right, layout.client.bottom);
        buffer.CopyTo(dc);
    }
}

std::optional<SkinFrameButton> TbsSkinBusinessSkinForm::ButtonAtScreen(POINT screen) const {
    RECT w;
    ::GetWindowRect(wnd_, &w);
    POINT p{screen.x - w.left, screen.y - w.top};
    SkinFrameLayout layout = Layout();
    return SkinFramePainter(*Painter()).ButtonAt(layout, p);
}

LRESULT TbsSkinBusinessSkinForm::HitTest(POINT screen) const {
    RECT w;
    ::GetWindowRect(wnd_, &w);
    POINT p{screen.x - w.left, screen.y - w.top};
    SkinFrameLayout layout = Layout();
    if (::PtInRect(&layout.client, p)) return HTCLIENT;
    // Buttons are tried before the caption, since a button lying within the caption would
    // otherwise count as HTCAPTION and drag the window.
    if (auto button = SkinFramePainter(*Painter()).ButtonAt(layout, p)) return HitCode(*button);
    if (::PtInRect(&layout.caption, p)) return HTCAPTION;
    return HTBORDER;  // the dialog's frame does not size
}

void TbsSkinBusinessSkinForm::SetHot(std::optional<SkinFrameButton> button) {
    if (button == hot_) return;
    hot_ = button;
    // A leave request is good for one WM_NCMOUSELEAVE only, so it is made anew each time a button
    // becomes hot. Without it the button would stay hot when the pointer leaves the window
    // straight from the frame.
    if (hot_) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE | TME_NONCLIENT, wnd_, 0};
        ::TrackMouseEvent(&track);
    }
    PaintFrame();
}

// The capture keeps the moves and the release coming when the pointer is dragged off the window;
// TrackPointer ends what starts here.
void TbsSkinBusinessSkinForm::PressButton(SkinFrameButton button) {
    pressed_ = button;
    pressedInside_ = true;
    ::SetCapture(wnd_);
    PaintFrame();
}

// While a caption button is held the window has the capture and sees the pointer as client
// messages; a release over the same button performs it.
void TbsSkinBusinessSkinForm::TrackPointer(POINT screen, bool released) {
    // Called only while pressed_ holds a button, so a pointer over no button compares unequal and
    // counts as outside.
    bool inside = ButtonAtScreen(screen) == pressed_;
    if (!released) {
        if (inside != pressedInside_) {
            pressedInside_ = inside;
            PaintFrame();
        }
        return;
    }
    SkinFrameButton button = *pressed_;
    // Reset before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED at once
    // and its handler would take a press still recorded for a cancelled one.
    pressed_.reset();
    ::ReleaseCapture();
    PaintFrame();
    if (inside) Perform(button);
}

// The window commands are posted, so they run after the current mouse message is finished, and
// they pass SystemCommand on the way: Maximize on a rolled-up window first rolls it down. Roll-up
// and the system menu are handled directly.
void TbsSkinBusinessSkinForm::Perform(SkinFrameButton button) {
    switch (button) {
        case SkinFrameButton::Close:
            ::PostMessageA(wnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case SkinFrameButton::Minimize:
            ::PostMessageA(wnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            break;
        case SkinFrameButton::Maximize:
            ::PostMessageA(wnd_, WM_SYSCOMMAND, ::IsZoomed(wnd_) ? SC_RESTORE : SC_MAXIMIZE, 0);
            break;
        case SkinFrameButton::RollUp:
            ToggleRollUp();
            break;
        case SkinFrameButton::SystemMenu:
            ShowSystemMenu(SystemMenuPoint(), false);
            break;
    }
}

POINT TbsSkinBusinessSkinForm::SystemMenuPoint() const {
    RECT w;
    ::GetWindowRect(wnd_, &w);
    const SkinFrameLayout layout = Layout();
    const RECT& button = layout.Button(SkinFrameButton::SystemMenu);
    // A button without width in the layout is not shown, and the menu then opens at the client
    // area's corner. Otherwise a window at (100,50) with the button's left at 6 and bottom at 24
    // gives (106,74).
    if (button.right > button.left) return {w.left + button.left, w.top + button.bottom};
    SkinMargins b = Borders();
    return {w.left + b.left, w.top + b.top};
}

// The menu is modal: the command it returns is posted, so it runs once the menu has gone.
void TbsSkinBusinessSkinForm::ShowSystemMenu(POINT screen, bool rightButton) {
    // One menu at a time: Track runs its own message loop, and a message arriving in it could ask
    // for the menu again.
    if (systemMenu_) return;
    SkinWindowState state;
    state.maximized = ::IsZoomed(wnd_) != FALSE;
    state.minimized = ::IsIconic(wnd_) != FALSE;
    state.rolledUp = rolledUp_;
    SkinSystemMenu menu(menusSkinData_ ? menusSkinData_->Painter() : nullptr, state);
    HWND wnd = wnd_;
    // Points at a local object and is valid only while Track runs; through it FrameProc passes on
    // the menu's measuring, drawing and mnemonic messages, and PaintFrame shows the button down.
    systemMenu_ = &menu;
    PaintFrame();
    UINT command = menu.Track(wnd, screen, rightButton);
    systemMenu_ = nullptr;
    if (wnd_ != wnd) return;  // the window went while the menu was up
    PaintFrame();
    if (command) ::PostMessageA(wnd_, WM_SYSCOMMAND, command, 0);
}

bool TbsSkinBusinessSkinForm::SystemCommand(WPARAM command, LPARAM lp) {
    // Windows uses the low four bits of the command itself: a double click on the caption arrives
    // as 0xF032 and must match SC_MAXIMIZE, 0xF030.
    switch (command & 0xFFF0) {
        case SC_KEYMENU:  // Alt+Space; any other key is the menu bar's, and the form has none
            if (lp != ' ') return false;
            ShowSystemMenu(SystemMenuPoint(), false);
            return true;
        case kSkinScRollUp:
            ToggleRollUp();
            return true;
        case SC_RESTORE:  // a rolled-up window restores by rolling down
            // A minimised window is left to the default handling, which brings it back still
            // rolled up.
            if (!rolledUp_ || ::IsIconic(wnd_)) return false;
            ToggleRollUp();
            return true;
        case SC_MAXIMIZE:  // maximised from its full height
            if (rolledUp_) ToggleRollUp();
            return false;
        default:
            return false;
    }
}

// Rolled up, only the caption bar and the borders remain; rolling down restores the height.
void TbsSkinBusinessSkinForm::ToggleRollUp() {
    RECT client;
    ::GetClientRect(wnd_, &client);
    if (!rolledUp_) {
        restoredHeight_ = client.bottom;
        rolledUp_ = true;
        FitWindow(client.right, 0);
    } else {
        rolledUp_ = false;
        FitWindow(client.right, restoredHeight_);
    }
}

LRESULT TbsSkinBusinessSkinForm::Default(UINT msg, WPARAM wp, LPARAM lp) {
    return ::DefSubclassProc(wnd_, msg, wp, lp);
}

LRESULT TbsSkinBusinessSkinForm::FrameProc(UINT msg, WPARAM wp, LPARAM lp) {
    // The last message a window gets. The handle is copied first because Unhook clears wnd_, and
    // the message must still reach the rest of the chain.
    if (msg == WM_NCDESTROY) {
        HWND wnd = wnd_;
        Unhook();
        return ::DefSubclassProc(wnd, msg, wp, lp);
    }
    // Stands before the painter test, since the menu has its own skin data and needs these
    // messages even if the frame's skin goes away while it is up.
    if (systemMenu_ && (msg == WM_MEASUREITEM || msg == WM_DRAWITEM || msg == WM_MENUCHAR)) {
        LRESULT result = 0;
        if (systemMenu_->HandleOwnerMessage(msg, wp, lp, result)) return result;
    }
    if (!Painter()) return Default(msg, wp, lp);  // no skin: the plain window
    switch (msg) {
        case WM_NCCALCSIZE:
            // With wParam set, lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the
            // proposed window; otherwise it points to that rectangle alone.
            CalcClient(wp ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : *reinterpret_cast<RECT*>(lp));
            return 0;
        case WM_NCPAINT:
            PaintFrame();
            return 0;
        case WM_NCACTIVATE:
            active_ = wp != FALSE;
            PaintFrame();
            // TRUE lets the activation go ahead. The default handler is not called, as it would
            // draw the standard caption over the skin.
            return TRUE;
        case WM_SETTEXT: {
            // The default handler stores the new text and may draw a caption of its own; the
            // repaint afterwards covers that.
            LRESULT r = Default(msg, wp, lp);
            PaintFrame();
            return r;
        }
        case WM_NCHITTEST:
            return HitTest({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        case WM_NCMOUSEMOVE:
            SetHot(ButtonAtScreen({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}));
            return 0;
        case WM_NCMOUSELEAVE:
            SetHot(std::nullopt);
            return 0;
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
            if (wp == HTSYSMENU) {  // opens on the press, so a drag can go on to an item
                ShowSystemMenu(SystemMenuPoint(), false);
                return 0;
            }
            // Button presses stop here, or the default procedure would start its own tracking of
            // the standard buttons. Other hits go on to it, and HTCAPTION there starts moving the
            // window.
            if (IsButtonHit(wp)) {
                if (auto button = ButtonAtScreen({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)})) PressButton(*button);
                return 0;
            }
            break;
        case WM_NCRBUTTONDOWN:
            // Swallowed on the press, as the menu opens on the release.
            if (OpensSystemMenu(wp)) return 0;
            break;
        case WM_NCRBUTTONUP:
            if (OpensSystemMenu(wp)) {
                ShowSystemMenu({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, true);
                return 0;
            }
            break;
        case WM_SYSCOMMAND:
            if (SystemCommand(wp, lp)) return 0;
            break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            if (pressed_) {
                POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                ::ClientToScreen(wnd_, &p);
                TrackPointer(p, msg == WM_LBUTTONUP);
                return 0;
            }
            break;
        case WM_CAPTURECHANGED:
            // Another window took the capture, so the press is dropped without performing the
            // button.
            if (pressed_ && reinterpret_cast<HWND>(lp) != wnd_) {
                pressed_.reset();
                PaintFrame();
            }
            break;
        default:
            break;
    }
    return Default(msg, wp, lp);
}

// The edge of the hook: no failure leaves it.
LRESULT CALLBACK TbsSkinBusinessSkinForm::SubclassProcedure(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                                            DWORD_PTR ref) {
    auto* self = reinterpret_cast<TbsSkinBusinessSkinForm*>(ref);
    try {
        return self->FrameProc(msg, wp, lp);
    } catch (const std::exception& e) {
        Application->HandleException(e);
    } catch (...) {
        Application->HandleException(Exception("Unexpected failure in the skin form"));
    }
    // Reached only after a failure; the message then counts as handled and does not go to the
    // default procedure.
    return 0;
}
