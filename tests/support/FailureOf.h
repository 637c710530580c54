#pragma once
// The message of the failure an action raises, or "(no failure)".
#include <string>

#include "platform/Exception.h"

template <typename F>
std::string FailureOf(F&& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(no failure)";
}
