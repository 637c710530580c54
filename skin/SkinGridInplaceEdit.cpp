#include "skin/SkinGridInplaceEdit.h"

bool SkinGridInplaceEdit::KeyDown(WORD key, bool shift) {
    if (key == VK_RETURN) Finish(true);
    else if (key == VK_ESCAPE) Finish(false);
    else return TEdit::KeyDown(key, shift);
    return true;
}

void SkinGridInplaceEdit::DoExit() {
    TEdit::DoExit();
    Finish(true);
}

void SkinGridInplaceEdit::Finish(bool keep) {
    if (OnFinish) OnFinish(keep);
}
