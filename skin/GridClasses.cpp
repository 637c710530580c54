/*
 * Ties class names to the grid, scroll bar and menu types, so that these can be looked up by name.
 */
#include "skin/GridClasses.h"

#include "skin/DBGrid.h"
#include "skin/MenuItem.h"
#include "skin/SkinMenuSpeedButton.h"
#include "skin/SkinPopupMenu.h"
#include "skin/SkinScrollBar.h"
#include "skin/TbsSkinDBGrid.h"

// The list is built on the first call and shared afterwards, so the returned reference stays valid
// until the program ends.
const ComponentClassList& GridComponentClasses() {
    static const ComponentClassList classes = {
        ClassEntry<TDBGrid>("TDBGrid"),
        ClassEntry<TbsSkinDBGrid>("TbsSkinDBGrid"),
        ClassEntry<TbsSkinScrollBar>("TbsSkinScrollBar"),
        ClassEntry<TMenuItem>("TMenuItem"),
        ClassEntry<TbsSkinPopupMenu>("TbsSkinPopupMenu"),
        ClassEntry<TbsSkinMenuSpeedButton>("TbsSkinMenuSpeedButton"),
    };
    return classes;
}
