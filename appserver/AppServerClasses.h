#pragma once
// The application server layer's classes a dialog definition may name.
#include "framework/ComponentClass.h"

const ComponentClassList& AppServerComponentClasses();
