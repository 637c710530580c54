// The version resource of each shipped DLL, read with the platform's version functions as an
// installer, Explorer or a support person would read it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One row per DLL: where the build put it, and the file name and description its resource must
// state.
struct ShippedDll {
    const char* path;
    const char* fileName;
    const char* description;
};

const ShippedDll kShipped[] = {
    {VANDREL_DLL, "Vandrel.dll", "Vandrel product lookup dialog"},
    {OMBRIX_SERVER_DLL, "OmbrixServer.dll", "Ombrix reference application server (SQLite, ODBC)"},
};

// Holds a file's whole version resource in memory and answers queries from that copy. Call
// Present() first, because the other queries expect a loaded block.
class VersionInfo {
public:
    // Leaves data_ empty when the file has no version resource or reading it fails, which is what
    // Present() tests.
    explicit VersionInfo(const char* path) {
        DWORD ignored = 0;
        DWORD size = ::GetFileVersionInfoSizeA(path, &ignored);
        if (size == 0) return;
        data_.resize(size);
        if (!::GetFileVersionInfoA(path, 0, size, data_.data())) data_.clear();
    }
    bool Present() const { return !data_.empty(); }

    // The result points into data_, so it is valid only as long as this object lives.
    const VS_FIXEDFILEINFO* Fixed() const {
        void* value = nullptr;
        UINT length = 0;
        if (!::VerQueryValueA(data_.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }

    // A string of the first language and code page the resource lists.
    std::string Text(const char* name) const {
        // The strings are filed under a language and code page, so the first pair listed has to be
        // read before a string can be looked up.
        struct Translation { WORD language, codePage; }* translation = nullptr;
        UINT length = 0;
        if (!::VerQueryValueA(data_.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                              &length) || length < sizeof(Translation))
            return "(no translation)";
        // Both numbers go in as four hexadecimal digits each: language 0x0409 with code page
        // 0x04B0 and the name ProductName gives \StringFileInfo\040904b0\ProductName.
        char query[128];
        std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translation->language,
                      translation->codePage, name);
        char* value = nullptr;
        // A missing string comes back as a readable marker, so the failed comparison in the test
        // shows the reason.
        if (!::VerQueryValueA(data_.data(), query, reinterpret_cast<void**>(&value), &length) || !value)
            return "(missing)";
        return std::string(value);
    }

private:
    std::vector<unsigned char> data_;
};

std::string VersionText(DWORD high, DWORD low) {
    char text[64];
    std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", static_cast<unsigned long>(HIWORD(high)),
                  static_cast<unsigned long>(LOWORD(high)), static_cast<unsigned long>(HIWORD(low)),
                  static_cast<unsigned long>(LOWORD(low)));
    return text;
}

}  // namespace

TEST(VersionResource, EachShippedDllCarriesTheProjectVersionItsNameAndTheCopyright) {
    for (const ShippedDll& dll : kShipped) {
        SCOPED_TRACE(dll.fileName);
        VersionInfo info(dll.path);
        // Stops here on a missing resource, before Fixed() and Text() query an empty block.
        ASSERT_TRUE(info.Present()) << "no version resource in " << dll.path;

        const VS_FIXEDFILEINFO* fixed = info.Fixed();
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        // The fixed block always yields four numbers, so ".0" is joined to the project version;
        // the joining needs VANDREL_VERSION to be a string literal.
        EXPECT_EQ(VersionText(fixed->dwFileVersionMS, fixed->dwFileVersionLS), VANDREL_VERSION ".0");
        EXPECT_EQ(VersionText(fixed->dwProductVersionMS, fixed->dwProductVersionLS), VANDREL_VERSION ".0");
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

        // The string entries carry the project version as it is, without the fourth number.
        EXPECT_EQ(info.Text("FileVersion"), VANDREL_VERSION);
        EXPECT_EQ(info.Text("ProductVersion"), VANDREL_VERSION);
        EXPECT_EQ(info.Text("ProductName"), "Vandrel");
        EXPECT_EQ(info.Text("OriginalFilename"), dll.fileName);
        EXPECT_EQ(info.Text("FileDescription"), dll.description);
        EXPECT_EQ(info.Text("LegalCopyright"), VANDREL_COPYRIGHT);
    }
}
