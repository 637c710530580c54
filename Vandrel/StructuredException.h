#pragma once
// How a failure leaves ShowSearch: a raised, non-continuable structured exception, laid out
// as the public header include/Vandrel.h tells hosts (code, parameter count and order).
#include <windows.h>
#include <string>

#include "include/Vandrel.h"

constexpr DWORD kVandrelFailureCode = VANDREL_FAILURE_CODE;

[[noreturn]] void RaiseFailure(const std::string& message);
