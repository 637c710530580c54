#include "skin/GridClasses.h"

#include "skin/DBGrid.h"
#include "skin/SkinScrollBar.h"
#include "skin/TbsSkinDBGrid.h"

const ComponentClassList& GridComponentClasses() {
    static const ComponentClassList classes = {
        ClassEntry<TDBGrid>("TDBGrid"),
        ClassEntry<TbsSkinDBGrid>("TbsSkinDBGrid"),
        ClassEntry<TbsSkinScrollBar>("TbsSkinScrollBar"),
    };
    return classes;
}
