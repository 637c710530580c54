#pragma once
// The classes of the editors layer a dialog definition may name.
#include "components/ComponentClass.h"

const ComponentClassList& EditorComponentClasses();
