#pragma once
// Saves what the screen shows as a PNG file (24-bit RGB), for unattended screenshots.
#include <string>

// Throws std::runtime_error when the screen cannot be read or the file not written.
void SaveScreenAsPng(const std::string& path);
