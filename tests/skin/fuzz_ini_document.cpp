// libFuzzer target for the skin's INI text: any text either parses or fails with Exception;
// what parses is written, and the written text parses to the same sections, keys and values
// and writes the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Exception.h"
#include "skin/IniDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    IniDocument document;
    try {
        document = IniDocument::Parse(text);
    } catch (const Exception&) {
        return 0;
    }
    std::string written = document.ToText();
    IniDocument again = IniDocument::Parse(written);
    if (again.ToText() != written) __builtin_trap();
    if (again.Sections().size() != document.Sections().size()) __builtin_trap();
    for (size_t i = 0; i < document.Sections().size(); ++i)
        if (again.Sections()[i].Name() != document.Sections()[i].Name() ||
            again.Sections()[i].Entries() != document.Sections()[i].Entries())
            __builtin_trap();
    return 0;
}
