/*
 * Wraps the system BUTTON class and turns its BN_CLICKED notification, arriving as CN_COMMAND,
 * into Click; other messages go on to TWinControl.
 */
#include "framework/Button.h"

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    tabStop_ = true;
    width_ = 75;
    height_ = 25;
}

void TButton::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.windowClass = "BUTTON";
    params.style |= BS_PUSHBUTTON;
}

LRESULT TButton::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == CN_COMMAND && HIWORD(wp) == BN_CLICKED) {
        Click();
        return 0;
    }
    return TWinControl::WndProc(msg, wp, lp);
}
