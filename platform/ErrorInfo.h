#pragma once
// The description an object attached to its last failed call (IErrorInfo, for an interface it
// says supports error information).
#include <windows.h>
#include <objbase.h>

#include <optional>
#include <string>

// The calling thread's error information for a failed call of object's interface iid, or
// nothing when the object offers none for it (then the code's own wording is the message).
std::optional<std::wstring> ErrorInfoDescription(IUnknown* object, REFIID iid);
