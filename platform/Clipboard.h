#pragma once
// The clipboard's text in the process's ANSI code page, as the edit controls paste it.
#include <windows.h>

#include <optional>
#include <string>

// Nothing when the clipboard holds no text or another program has it open.
std::optional<std::string> ClipboardText(HWND owner);
