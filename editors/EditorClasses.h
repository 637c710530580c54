#pragma once
// The classes of the editors layer a dialog definition may name.
#include "framework/ComponentClass.h"

const ComponentClassList& EditorComponentClasses();
