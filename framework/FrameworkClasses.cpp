/*
 * Builds the list of control classes created by name on the first call and returns that same list
 * afterwards.
 */
#include "framework/FrameworkClasses.h"

#include "framework/Button.h"
#include "framework/Edit.h"
#include "framework/Form.h"
#include "framework/Memo.h"

const ComponentClassList& FrameworkComponentClasses() {
    static const ComponentClassList classes = {
        ClassEntry<TButton>("TButton"),
        ClassEntry<TEdit>("TEdit"),
        ClassEntry<TMemo>("TMemo"),
    };
    return classes;
}
