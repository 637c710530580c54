#pragma once
// The application server layer's classes a dialog definition may name.
#include "components/ComponentClass.h"

const ComponentClassList& AppServerComponentClasses();
