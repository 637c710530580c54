/*
 * Reports how an edit ends through optional callbacks; a key whose callback is unset is still
 * consumed.
 */
#include "skin/SkinGridInplaceEdit.h"

LRESULT SkinGridInplaceEdit::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT r = TEdit::WndProc(msg, wp, lp);
    // Runs after the base class has handled the message; `wp` is the window gaining the focus, or
    // null.
    if (msg == WM_KILLFOCUS && OnLeave) OnLeave(reinterpret_cast<HWND>(wp));
    return r;
}

bool SkinGridInplaceEdit::KeyDown(WORD key, bool shift) {
    switch (key) {
        case VK_RETURN:
            if (OnFinish) OnFinish(true);
            return true;
        case VK_ESCAPE:
            if (OnFinish) OnFinish(false);
            return true;
        case VK_UP:
        case VK_DOWN:
            if (OnMove) OnMove(key);
            return true;
        default:
            return TEdit::KeyDown(key, shift);
    }
}
