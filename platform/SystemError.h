#pragma once
// The system's own wording for an error code (a Win32 error or an HRESULT).
#include <windows.h>
#include <string>

std::string SystemErrorText(DWORD code);
// The failure for a failed HRESULT, worded by the system ("Class not registered" and so on).
[[noreturn]] void ThrowComError(HRESULT hr);
