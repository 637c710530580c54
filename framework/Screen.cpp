/*
 * Tracks the live forms and the focused control, and creates and deletes the two global objects,
 * the application and the screen. Forms are held as plain pointers that the screen does not own,
 * so a form has to be removed before it is destroyed.
 */
#include "framework/Screen.h"

#include <algorithm>

#include "framework/Application.h"
#include "framework/Form.h"
#include "framework/WinControl.h"
#include "platform/Text.h"
#include "platform/Win32Handle.h"

TScreen* Screen = nullptr;

TScreen::TScreen() {
    pixelsPerInch_ = ::GetDeviceCaps(WindowDc(nullptr).get(), LOGPIXELSY);
    if (pixelsPerInch_ <= 0) pixelsPerInch_ = 96;
}

void TScreen::AddForm(TCustomForm* form) { forms_.push_back(form); }

void TScreen::RemoveForm(TCustomForm* form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    // The remembered control must still exist at this point, because it is asked for its form.
    if (activeControl_ && activeControl_->ParentForm() == form) activeControl_ = nullptr;
}

bool TScreen::IsFormNameUsed(const std::string& name, const TCustomForm* except) const {
    for (const TCustomForm* form : forms_)
        if (form != except && SameText(form->Name(), name)) return true;
    return false;
}

TCustomForm* TScreen::ActiveForm() const {
    // GetActiveWindow answers for the calling thread only, so the result is null while another
    // thread's window is active.
    HWND active = ::GetActiveWindow();
    for (TCustomForm* form : forms_)
        if (form->HandleAllocated() && form->Handle() == active) return form;
    return nullptr;
}

void CreateFrameworkInstance() {
    if (!Application) Application = new TApplication();
    if (!Screen) Screen = new TScreen();
}

void DestroyFrameworkInstance() {
    UnregisterControlWindowClass();
    delete Screen;
    Screen = nullptr;
    delete Application;
    Application = nullptr;
}
