#include "framework/Button.h"
#include "framework/ComponentClass.h"
#include "framework/Form.h"

const ComponentClassList& FrameworkComponentClasses() {
    static const ComponentClassList classes = {
        ClassEntry<TButton>("TButton"),
    };
    return classes;
}
