#include "skin/SkinClasses.h"

#include "skin/TbsCompressedStoredSkin.h"
#include "skin/TbsSkinData.h"
#include "skin/TbsStoredSkin.h"

const ComponentClassList& SkinComponentClasses() {
    static const ComponentClassList classes = {
        ClassEntry<TbsSkinData>("TbsSkinData"),
        ClassEntry<TbsStoredSkin>("TbsStoredSkin"),
        ClassEntry<TbsCompressedStoredSkin>("TbsCompressedStoredSkin"),
    };
    return classes;
}
