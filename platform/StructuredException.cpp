#include "platform/StructuredException.h"

namespace {
// The message must outlive this function: the host reads it from its handler, after the
// stack that raised it has been left. One buffer (the system runs on one thread), replaced by the next failure.
std::string lastFailureMessage;
}  // namespace

void RaiseFailure(const std::string& message) {
    lastFailureMessage = message;
    ULONG_PTR arguments[2] = {reinterpret_cast<ULONG_PTR>(lastFailureMessage.c_str()),
                              static_cast<ULONG_PTR>(lastFailureMessage.size())};
    ::RaiseException(kVandrelFailureCode, EXCEPTION_NONCONTINUABLE, 2, arguments);
    __builtin_unreachable();
}
