#pragma once
// A 32-bit top-down DIB section: rows from the top, one uint32_t per pixel (0x00RRGGBB, the
// top byte free for alpha), drawn by the graphics engine without the display device.
#include <windows.h>

#include <cstdint>

#include "platform/Win32Handle.h"

// Null (and *pixels null) when the system cannot give the memory.
UniqueBitmap CreateDibSection32(int width, int height, uint32_t** pixels);
