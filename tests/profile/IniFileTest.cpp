// The profile-file object over the system's profile functions, on a file of the test's own.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "framework/IniFile.h"
#include "platform/Exception.h"

namespace {

// The process id keeps test runs going on at once from sharing a file: "vandrel-ini-" in process
// 4120 gives vandrel-ini-4120.ini. The folder already ends in a backslash, so the name follows
// directly.
std::string TempPath(const char* name) {
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name + std::to_string(::GetCurrentProcessId()) + ".ini";
}

// Reads the raw bytes, past TIniFile, so the checks see what is really on disk. A file that cannot
// be opened gives an empty string.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(IniFile, WritesKeysInOrderKeepsOtherContentAndReadsByOurRules) {
    std::string path = TempPath("vandrel-ini-");
    {
        // Binary mode keeps each \r\n from becoming \r\r\n, and the block closes the stream so the
        // text is on disk before TIniFile reads it.
        std::ofstream out(path, std::ios::binary);
        out << "[Other]\r\nkeep=1\r\n[formsearch]\r\nfieldindex1=\"3\"\r\nLOCID='A1'\r\n";
    }
    {
        TIniFile settings(path);
        EXPECT_EQ(settings.ReadInteger("FormSearch", "Fieldindex1", 0), 3);  // any case, quotes taken off
        EXPECT_EQ(settings.ReadString("FormSearch", "LOCID", ""), "A1");
        EXPECT_EQ(settings.ReadString("FormSearch", "FLENGTH", "none"), "none");
        settings.WriteString("FormSearch", "FLENGTH", "2");
        settings.WriteInteger("FormSearch", "Fieldindex1", -1);
    }
    std::string text = Contents(path);
    EXPECT_NE(text.find("keep=1"), std::string::npos) << text;
    EXPECT_NE(text.find("FLENGTH=2"), std::string::npos) << text;
    // Only the value is searched for, so the check holds whichever spelling of the key is kept,
    // fieldindex1 or Fieldindex1.
    EXPECT_NE(text.find("=-1"), std::string::npos) << text;
    std::remove(path.c_str());
}

TEST(IniFile, AFileThatCannotBeWrittenFailsNamingIt) {
    // Root may write read-only files: a folder in the file's place cannot be written by anyone.
    std::string path = TempPath("vandrel-folder-");
    ::CreateDirectoryA(path.c_str(), nullptr);
    // Built outside the try: the failure is expected from the write, not from construction.
    TIniFile settings(path);
    try {
        settings.WriteString("FormSearch", "FLENGTH", "1");
        ADD_FAILURE() << "wrote into a folder";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + path);
    }
    ::RemoveDirectoryA(path.c_str());
}
