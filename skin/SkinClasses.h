#pragma once
// The skin layer's classes a dialog definition may name: skin data, stored skins, the skin
// form and the skinned controls.
#include "components/ComponentClass.h"

const ComponentClassList& SkinComponentClasses();
