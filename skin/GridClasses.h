#pragma once
// The grid, scroll bar and menu classes a dialog definition may name.
#include "components/ComponentClass.h"

const ComponentClassList& GridComponentClasses();
