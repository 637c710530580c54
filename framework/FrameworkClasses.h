#pragma once
#include "components/ComponentClass.h"

// The framework's own classes (forms, standard controls, menus, data-aware plain controls).
const ComponentClassList& FrameworkComponentClasses();
