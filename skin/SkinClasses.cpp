/*
 * Pairs each listed skin component class with the name a dialog definition uses for it, in one
 * table shared by all callers.
 */
#include "skin/SkinClasses.h"

#include "skin/TbsCompressedStoredSkin.h"
#include "skin/TbsSkinBusinessSkinForm.h"
#include "skin/TbsSkinButton.h"
#include "skin/TbsSkinComboBox.h"
#include "skin/TbsSkinData.h"
#include "skin/TbsSkinEdit.h"
#include "skin/TbsSkinPageControl.h"
#include "skin/TbsSkinPanel.h"
#include "skin/TbsSkinStdLabel.h"
#include "skin/TbsSkinTabSheet.h"
#include "skin/TbsStoredSkin.h"

const ComponentClassList& SkinComponentClasses() {
    // Built on the first call, so it does not depend on the order in which static objects are
    // initialised. The name is given apart from the type and may differ from it:
    // TbsSkinBusinessSkinForm is listed as "TbsBusinessSkinForm".
    static const ComponentClassList classes = {
        ClassEntry<TbsSkinData>("TbsSkinData"),
        ClassEntry<TbsStoredSkin>("TbsStoredSkin"),
        ClassEntry<TbsCompressedStoredSkin>("TbsCompressedStoredSkin"),
        ClassEntry<TbsSkinBusinessSkinForm>("TbsBusinessSkinForm"),
        ClassEntry<TbsSkinPanel>("TbsSkinPanel"),
        ClassEntry<TbsSkinButton>("TbsSkinButton"),
        ClassEntry<TbsSkinStdLabel>("TbsSkinStdLabel"),
        ClassEntry<TbsSkinComboBox>("TbsSkinComboBox"),
        ClassEntry<TbsSkinPageControl>("TbsSkinPageControl"),
        ClassEntry<TbsSkinTabSheet>("TbsSkinTabSheet"),
        ClassEntry<TbsSkinEdit>("TbsSkinEdit"),
    };
    return classes;
}
