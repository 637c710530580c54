#pragma once
// The grid, scroll bar and menu classes a dialog definition may name.
#include "framework/ComponentClass.h"

const ComponentClassList& GridComponentClasses();
