/*
 * Reads and writes settings through the system's profile functions, one call per value. Integers
 * travel as text through the string methods, so both kinds share the same limits and write
 * failures.
 */
#include "framework/IniFile.h"

#include <windows.h>

#include "framework/ProfileInteger.h"
#include "platform/Exception.h"

TIniFile::~TIniFile() {
    // Asks the system to write out what it may still hold for this file.
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, fileName_.c_str());
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
    // The terminating zero takes one byte and is not counted in n. A longer value is cut without
    // an error.
    char buffer[2048] = {};
    DWORD n = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buffer, sizeof buffer,
                                         fileName_.c_str());
    return std::string(buffer, n);
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const {
    // A missing key arrives as empty text, leaving ParseProfileInteger to decide when the fallback
    // applies.
    std::string text = ReadString(section, key, std::string());
    return ParseProfileInteger(text, fallback);
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    if (!::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), fileName_.c_str()))
        throw Exception("Unable to write to " + fileName_);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}
