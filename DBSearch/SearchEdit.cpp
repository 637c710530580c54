/*
 * Offers TSearchEdit to definition readers through a list built on first use.
 */
#include "DBSearch/SearchEdit.h"

const ComponentClassList& SearchComponentClasses() {
    static const ComponentClassList classes = {ClassEntry<TSearchEdit>("TSearchEdit")};
    return classes;
}
