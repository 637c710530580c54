#include "Vandrel/StructuredException.h"

namespace {
// The message must outlive this function: the host reads it from its handler, after the
// stack that raised it has been left. One buffer (the system runs on one thread), replaced by the next failure.
std::string lastFailureMessage;
}  // namespace

void RaiseFailure(const std::string& message) {
    lastFailureMessage = message;
    ULONG_PTR arguments[VANDREL_FAILURE_PARAMETER_COUNT] = {};
    arguments[VANDREL_FAILURE_MESSAGE] = reinterpret_cast<ULONG_PTR>(lastFailureMessage.c_str());
    arguments[VANDREL_FAILURE_LENGTH] = static_cast<ULONG_PTR>(lastFailureMessage.size());
    ::RaiseException(kVandrelFailureCode, EXCEPTION_NONCONTINUABLE, VANDREL_FAILURE_PARAMETER_COUNT, arguments);
    __builtin_unreachable();
}
