/*
 * Takes a form from its definition to its modal result. ReadDefinition builds the component tree,
 * Loaded scales it and leaves it hidden, and the window is made from the client size held in the
 * fields. ShowModal pumps messages until modalResult_ is set, then CloseModal runs the close
 * event, which can keep the loop going by failing or by resetting the result. Once there is a
 * window, the client size is read from it instead of the fields. activeControl_ holds the first
 * choice for the focus when the form is activated.
 */
#include "framework/Form.h"

#include "components/DefinitionParser.h"
#include "components/DefinitionValue.h"
#include "framework/Application.h"
#include "framework/Screen.h"
#include "framework/ThreadWindows.h"
#include "platform/Exception.h"
#include "platform/Text.h"

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    // Registered here and removed in the destructor, so Screen holds no pointer to a form that is
    // gone.
    Screen->AddForm(this);
    SetVisible(false);
    parentFont_ = false;
}

TCustomForm::~TCustomForm() {
    MarkDestroying();
    Screen->RemoveForm(this);
}

void TCustomForm::SetName(const std::string& name) {
    std::string unique = name;
    // The suffix goes on the name asked for, not on the last attempt: with "Main" and "Main_1"
    // taken, the result is "Main_2", not "Main_1_1".
    for (int counter = 1; Screen->IsFormNameUsed(unique, this); ++counter)
        unique = name + "_" + std::to_string(counter);
    TWinControl::SetName(unique);
}

void TCustomForm::ReadDefinition(std::string_view text, const std::vector<const ComponentClassList*>& classes) {
    DefinitionObject definition = ParseDefinition(text);
    TReader reader(classes);
    // The form is passed twice: as the component to fill and as the root that binds members and
    // finds handlers.
    reader.ReadRoot(this, this, definition);
    AlignTree();
}

// Geometry and fonts as designed, scaled from the design resolution to the screen's: the
// client size with the same rounding as every control, so the layout is the designed one
// scaled. The position is a screen position and stays as designed.
void TCustomForm::ScaleToScreen() {
    // From a 96 ppi design to a 120 ppi screen, a client width of 400 becomes 500 and a font
    // height of -11 becomes -14 (-13.75 rounded). Equal resolutions leave everything untouched. A
    // second call would scale the scaled values again, so this belongs to loading only.
    int screenPpi = Screen->PixelsPerInch();
    if (screenPpi == designPixelsPerInch_) return;
    int m = screenPpi, d = designPixelsPerInch_;
    for (TControl* c : Controls()) c->ScaleBy(m, d);
    clientWidth_ = MulDiv(clientWidth_, m, d);
    clientHeight_ = MulDiv(clientHeight_, m, d);
    font_.SetHeight(MulDiv(font_.Height(), m, d));
}

bool TCustomForm::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "ClientWidth")) clientWidth_ = reader.Integer(value);
    else if (SameText(name, "ClientHeight")) clientHeight_ = reader.Integer(value);
    else if (SameText(name, "PixelsPerInch")) designPixelsPerInch_ = reader.Integer(value);
    else if (SameText(name, "OnCreate")) OnCreate = reader.Handler(value);
    else if (SameText(name, "OnClose")) OnClose = reader.Handler(value);
    else if (SameText(name, "OnShow")) OnShow = reader.Handler(value);
    else if (SameText(name, "ActiveControl"))
        reader.DeferReference(value, [this](TComponent* c) { activeControl_ = dynamic_cast<TWinControl*>(c); });
    else if (SameText(name, "BorderIcons")) {
        // The stored set is complete, so an icon it does not name is switched off, whatever the
        // defaults were.
        systemMenu_ = minimizeBox_ = maximizeBox_ = false;
        for (const std::string& icon : reader.SetMembers(value)) {
            if (SameText(icon, "biSystemMenu")) systemMenu_ = true;
            if (SameText(icon, "biMinimize")) minimizeBox_ = true;
            if (SameText(icon, "biMaximize")) maximizeBox_ = true;
        }
    } else if (SameText(name, "BorderStyle")) sizeable_ = value.IsIdentifier("bsSizeable");
    else if (SameText(name, "TextHeight") || SameText(name, "Position") || SameText(name, "AutoScroll") ||
             SameText(name, "OldCreateOrder") || SameText(name, "Scaled") || SameText(name, "KeyPreview"))
        ;  // the form is always placed as designed and scaled from its design resolution
    else return TWinControl::ReadProperty(name, value, reader);
    return true;
}

// The form finishes loading first of its components, before any of them gives it a window
// (the skin form does, to hook it): the window is then made at the scaled size, and the
// skin form fits its frame around that.
void TCustomForm::Loaded() {
    ScaleToScreen();
    TWinControl::Loaded();
    if (Visible()) SetVisible(false);  // a form shows only when asked to
}

void TCustomForm::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    // Replaces the style the base class chose: a form is a popup, not a child window.
    params.style = WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (ownCaption_) {
        params.style |= WS_CAPTION;
        if (systemMenu_) params.style |= WS_SYSMENU;
        // Windows shows these two boxes only together with a system menu, so they are left out
        // without one.
        if (minimizeBox_ && systemMenu_) params.style |= WS_MINIMIZEBOX;
        if (maximizeBox_ && systemMenu_) params.style |= WS_MAXIMIZEBOX;
        params.style |= sizeable_ ? WS_THICKFRAME : WS_DLGFRAME;
    }
    params.exStyle = WS_EX_CONTROLPARENT;
    params.parent = nullptr;  // no owner window: a library's forms stand alone
    // The fields hold the client size, but window creation wants the outer size.
    // AdjustWindowRectEx moves left and top below zero by the frame, so the width is right minus
    // left, not right alone.
    RECT r{0, 0, clientWidth_, clientHeight_};
    ::AdjustWindowRectEx(&r, params.style, FALSE, params.exStyle);
    params.x = left_;
    params.y = top_;
    params.width = r.right - r.left;
    params.height = r.bottom - r.top;
}

void TCustomForm::SetOwnCaption(bool hasCaption, bool hasBorderIcons) {
    ownCaption_ = hasCaption;
    // The flags are kept for CreateParams, which covers a window made later; a window that already
    // exists has its style bits changed below.
    if (!hasBorderIcons) systemMenu_ = minimizeBox_ = maximizeBox_ = false;
    if (HandleAllocated()) {
        LONG style = ::GetWindowLongA(handle_, GWL_STYLE);
        style &= ~(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_DLGFRAME);
        ::SetWindowLongA(handle_, GWL_STYLE, style);
        // The frame has changed, so the outer size is worked out again to keep the client area as
        // it was. The call also passes SWP_FRAMECHANGED, without which Windows would go on using
        // the old frame.
        SetClientSize(clientWidth_, clientHeight_);
    }
}

int TCustomForm::ClientWidth() const {
    if (handle_) {
        RECT r;
        ::GetClientRect(handle_, &r);
        // A client rectangle starts at 0,0, so its right edge is the width.
        return r.right;
    }
    return clientWidth_;
}

int TCustomForm::ClientHeight() const {
    if (handle_) {
        RECT r;
        ::GetClientRect(handle_, &r);
        return r.bottom;
    }
    return clientHeight_;
}

void TCustomForm::SetClientSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
    if (!handle_) return;
    RECT r{0, 0, width, height};
    ::AdjustWindowRectEx(&r, static_cast<DWORD>(::GetWindowLongA(handle_, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongA(handle_, GWL_EXSTYLE)));
    ::SetWindowPos(handle_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

RECT TCustomForm::AlignRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }

void TCustomForm::SetActiveControl(TWinControl* control) {
    activeControl_ = control;
}

void TCustomForm::FocusControl(TWinControl* control) {
    activeControl_ = control;
    // Focus moves at once only in the active form. Otherwise the control is just remembered, and
    // WM_ACTIVATE gives it the focus later.
    if (control && control->CanFocus() && HandleAllocated() && ::GetActiveWindow() == handle_)
        ::SetFocus(control->Handle());
}

void TCustomForm::DoCreate() {
    if (!OnCreate) return;
    try {
        OnCreate(this);
    } catch (const std::exception& e) {
        Application->HandleException(e);
    }
}

void TCustomForm::DoClose() {
    if (OnClose) OnClose(this);
}

void TCustomForm::Show() {
    // Called for its effect: the window has to exist before the lines below use handle_ directly.
    Handle();
    AlignControls();
    TControl::SetVisible(true);
    ::ShowWindow(handle_, SW_SHOWNORMAL);
    ::SetForegroundWindow(handle_);
    if (OnShow) OnShow(this);
}

void TCustomForm::Hide() {
    TControl::SetVisible(false);
    if (handle_) ::ShowWindow(handle_, SW_HIDE);
}

void TCustomForm::Close() {
    // In a modal run this only records the result; the loop in ShowModal sees it after the current
    // message and runs the close event. Outside one the form is hidden, not destroyed.
    if (modal_) modalResult_ = mrCancel;
    else Hide();
}

void TCustomForm::CloseModal() {
    // Closing is always allowed; a failing close event keeps the dialog open.
    try {
        DoClose();
    } catch (const std::exception& e) {
        Application->HandleException(e);
        // Clearing the result is what sends ShowModal's loop round again.
        modalResult_ = mrNone;
    }
}

int TCustomForm::ShowModal() {
    ::ReleaseCapture();
    HWND activeBefore = ::GetActiveWindow();
    TThreadWindowsDisabler disabled;  // before showing, so the dialog is not among them
    modal_ = true;
    Show();
    // Cleared after Show(), so neither a result left from an earlier run nor one set in OnShow
    // ends this run.
    modalResult_ = mrNone;
    try {
        do {
            MSG msg;
            BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
            if (got == 0 || got == -1) {  // WM_QUIT: cancel at once, no close event, not passed on
                modalResult_ = mrCancel;
                break;
            }
            Application->HandleMessage(msg);
            // The result is looked at after each message, and again by the loop condition, since
            // the close event may have put it back to mrNone.
            if (modalResult_ != mrNone) CloseModal();
        } while (modalResult_ == mrNone);
    } catch (...) {
        modal_ = false;
        throw;
    }
    // Asked before Hide(), because hiding the active window makes Windows activate another. If the
    // user has moved elsewhere meanwhile, the earlier window is not pulled forward.
    bool stillActive = ::GetActiveWindow() == handle_;
    Hide();
    disabled.Restore();
    if (stillActive && activeBefore && ::IsWindow(activeBefore)) ::SetActiveWindow(activeBefore);
    modal_ = false;
    return modalResult_;
}

LRESULT TCustomForm::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CLOSE:
            Close();
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wp) != WA_INACTIVE) {
                TWinControl* target = activeControl_;
                // When the remembered control is missing or cannot take the focus, the first tab
                // stop that can is used, and failing that the form itself. Returning 0 skips the
                // default handling, which would set the focus to the form.
                if (!target || !target->CanFocus()) {
                    std::vector<TWinControl*> list;
                    GetTabOrderList(list);
                    target = nullptr;
                    for (TWinControl* c : list)
                        if (c->TabStop() && c->CanFocus()) { target = c; break; }
                }
                if (target) ::SetFocus(target->Handle());
                else ::SetFocus(handle_);
                return 0;
            }
            break;
        case WM_SIZE:
            // While loading, the children may be incomplete; ReadDefinition aligns the whole tree
            // once at its end.
            if (!IsLoading()) AlignControls();
            break;
        default:
            break;
    }
    return TWinControl::WndProc(msg, wp, lp);
}
