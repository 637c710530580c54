/*
 * Builds the class table on the first call and shares that one list afterwards.
 */
#include "appserver/AppServerClasses.h"

#include "appserver/DCOMConnection.h"

const ComponentClassList& AppServerComponentClasses() {
    static const ComponentClassList classes = {
        ClassEntry<TDCOMConnection>("TDCOMConnection"),
    };
    return classes;
}
