/*
 * Builds, on first use, the list that makes TdxSpinEdit available to definitions.
 */
#include "editors/EditorClasses.h"

#include "editors/dxSpinEdit.h"

const ComponentClassList& EditorComponentClasses() {
    static const ComponentClassList classes = {
        ClassEntry<TdxSpinEdit>("TdxSpinEdit"),
    };
    return classes;
}
