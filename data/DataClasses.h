#pragma once
// The data layer's classes a dialog definition may name: the client data set, the data source
// and every field class.
#include "components/ComponentClass.h"

const ComponentClassList& DataComponentClasses();
