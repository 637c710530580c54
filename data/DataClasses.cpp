/*
 * Pairs each data class with its name in one table, which callers share by reference.
 */
#include "data/DataClasses.h"

#include "data/AutoIncField.h"
#include "data/ClientDataSet.h"
#include "data/CurrencyField.h"
#include "data/DataSource.h"
#include "data/FloatField.h"
#include "data/GuidField.h"
#include "data/IntegerField.h"
#include "data/SmallintField.h"
#include "data/StringField.h"
#include "data/WordField.h"

const ComponentClassList& DataComponentClasses() {
    // Built on the first call rather than at program start, so it does not depend on the
    // initialization order of other files; later calls return the same list.
    static const ComponentClassList classes = {
        ClassEntry<TClientDataSet>("TClientDataSet"),   ClassEntry<TDataSource>("TDataSource"),
        ClassEntry<TStringField>("TStringField"),       ClassEntry<TGuidField>("TGuidField"),
        ClassEntry<TFloatField>("TFloatField"),         ClassEntry<TCurrencyField>("TCurrencyField"),
        ClassEntry<TSmallintField>("TSmallintField"),   ClassEntry<TIntegerField>("TIntegerField"),
        ClassEntry<TWordField>("TWordField"),           ClassEntry<TAutoIncField>("TAutoIncField"),
    };
    return classes;
}
