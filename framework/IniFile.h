#pragma once
// The profile-file object: reads and writes one settings file through the system's profile
// functions (ANSI), so it follows their format; integers are read by our own rules
// (ProfileInteger.h). Creating it does not touch the file; releasing it flushes the system's
// cache for the file.
#include <cstdint>
#include <string>

class TIniFile {
public:
    explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }
    // Up to 2047 characters; a value in a pair of quotes comes without them.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;
    // Fails with "Unable to write to <file>" when the system cannot write it.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);

private:
    std::string fileName_;
};
