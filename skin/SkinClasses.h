#pragma once
// The skin layer's classes a dialog definition may name: skin data, stored skins, the skin
// form and the skinned controls.
#include "framework/ComponentClass.h"

const ComponentClassList& SkinComponentClasses();
