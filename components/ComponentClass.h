#pragma once
// The classes a dialog definition may name, as constant tables each layer provides.
#include <string>
#include <vector>

#include "components/Component.h"

struct ComponentClass {
    const char* name;
    TComponent* (*create)(TComponent* owner);
};

template <typename T>
ComponentClass ClassEntry(const char* name) {
    return {name, [](TComponent* owner) -> TComponent* { return TComponent::Create<T>(owner); }};
}

using ComponentClassList = std::vector<ComponentClass>;
