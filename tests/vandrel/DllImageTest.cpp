// The built library as a host's loader sees it: of this build's bitness (a PE32 image for x86,
// PE32+ for x64), exactly three exports at fixed ordinals, and nothing imported but system DLLs.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The image this build must make: the one its own programs are (IMAGE_NT_HEADERS is the
// headers' layout for this bitness).
#ifdef _WIN64
constexpr WORD kMachine = IMAGE_FILE_MACHINE_AMD64;
constexpr WORD kOptionalHeaderMagic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
#else
constexpr WORD kMachine = IMAGE_FILE_MACHINE_I386;
constexpr WORD kOptionalHeaderMagic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;
#endif

// Reads in 64 KB chunks. A file that cannot be opened gives the same empty vector as an empty one,
// so the test's ASSERT_FALSE stops both before any header is parsed.
std::vector<unsigned char> ReadFile(const char* path) {
    std::vector<unsigned char> bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        unsigned char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

class PeImage {
public:
    explicit PeImage(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {
        auto* dos = At<IMAGE_DOS_HEADER>(0);
        nt_ = At<IMAGE_NT_HEADERS>(static_cast<size_t>(dos->e_lfanew));
        sections_ = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
            reinterpret_cast<const unsigned char*>(&nt_->OptionalHeader) + nt_->FileHeader.SizeOfOptionalHeader);
    }
    const IMAGE_NT_HEADERS* Nt() const { return nt_; }

    template <typename T>
    const T* At(size_t offset) const {
        if (offset + sizeof(T) > bytes_.size()) throw std::runtime_error("outside the file");
        return reinterpret_cast<const T*>(bytes_.data() + offset);
    }
    // Maps an RVA to its place in the file through the section holding it. With VirtualAddress
    // 0x1000 and PointerToRawData 0x400, RVA 0x1234 gives 0x634.
    size_t Offset(DWORD rva) const {
        for (WORD i = 0; i < nt_->FileHeader.NumberOfSections; ++i) {
            const auto& s = sections_[i];
            // Either size can be the larger: raw data is padded to the file alignment, while a
            // zero-filled tail counts only in VirtualSize.
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        throw std::runtime_error("address outside every section");
    }
    std::string Text(DWORD rva) const { return std::string(reinterpret_cast<const char*>(bytes_.data() + Offset(rva))); }

private:
    std::vector<unsigned char> bytes_;
    const IMAGE_NT_HEADERS* nt_;
    const IMAGE_SECTION_HEADER* sections_;
};

}  // namespace

TEST(DllImage, ThisBuildsBitnessWithThreeExportsAtFixedOrdinalsAndOnlySystemImports) {
    std::vector<unsigned char> bytes = ReadFile(VANDREL_DLL);
    ASSERT_FALSE(bytes.empty()) << VANDREL_DLL;
    PeImage image(bytes);
    EXPECT_EQ(image.Nt()->Signature, IMAGE_NT_SIGNATURE);
    ASSERT_EQ(image.Nt()->FileHeader.Machine, kMachine);
    ASSERT_EQ(image.Nt()->OptionalHeader.Magic, kOptionalHeaderMagic);
    EXPECT_TRUE(image.Nt()->FileHeader.Characteristics & IMAGE_FILE_DLL);

    const auto& exportDir = image.Nt()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto* exports = image.At<IMAGE_EXPORT_DIRECTORY>(image.Offset(exportDir.VirtualAddress));
    std::map<std::string, DWORD> byName;
    auto* names = image.At<DWORD>(image.Offset(exports->AddressOfNames));
    auto* ordinals = image.At<WORD>(image.Offset(exports->AddressOfNameOrdinals));
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) byName[image.Text(names[i])] = exports->Base + ordinals[i];
    EXPECT_EQ(byName, (std::map<std::string, DWORD>{{"GetID", 1}, {"ShowSearch", 2}, {"GetLastFailure", 3}}));
    EXPECT_EQ(exports->NumberOfFunctions, 3u);

    const std::set<std::string> system = {"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL", "OLE32.DLL", "OLEAUT32.DLL",
                                          "COMCTL32.DLL", "MSVCRT.DLL", "ADVAPI32.DLL", "MSIMG32.DLL", "UXTHEME.DLL",
                                          "SHELL32.DLL", "IMM32.DLL"};
    const auto& importDir = image.Nt()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    size_t offset = image.Offset(importDir.VirtualAddress);
    for (auto* entry = image.At<IMAGE_IMPORT_DESCRIPTOR>(offset); entry->Name;
         entry = image.At<IMAGE_IMPORT_DESCRIPTOR>(offset += sizeof(IMAGE_IMPORT_DESCRIPTOR))) {
        std::string dll = image.Text(entry->Name);
        std::transform(dll.begin(), dll.end(), dll.begin(), ::toupper);
        EXPECT_TRUE(system.count(dll)) << "imports " << dll;
    }
}
