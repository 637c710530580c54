/*
 * Only Identifier values can match; the quoted string 'True' does not.
 */
#include "components/DefinitionValue.h"

#include "platform/Text.h"

bool DefinitionValue::IsIdentifier(const char* name) const {
    return kind == Kind::Identifier && SameText(text, name);
}
