// libFuzzer target for both stored forms of the skin and the loader behind them. The first byte
// picks the form (even: plain, odd: compressed), the rest is the stored data. Any data either
// decodes or fails with Exception; what decodes is written and decoded again to the same
// content, and loading it either gives a skin or fails with Exception. Nothing else.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/Exception.h"
#include "skin/CompressedSkinCodec.h"
#include "skin/Skin.h"
#include "skin/StoredSkinCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool compressed = data[0] & 1;
    ++data, --size;
    SkinContent content;
    try {
        content = compressed ? CompressedSkinCodec::Decode(data, size) : StoredSkinCodec::Decode(data, size);
    } catch (const Exception&) {
        return 0;
    }
    SkinContent again = compressed ? CompressedSkinCodec::Decode(CompressedSkinCodec::Encode(content))
                                   : StoredSkinCodec::Decode(StoredSkinCodec::Encode(content));
    if (!(again == content)) __builtin_trap();
    try {
        Skin skin = Skin::Load(std::move(content));
        for (const std::string& name : skin.ObjectNames())
            if (!skin.Find(name)) __builtin_trap();
        for (const std::string& name : skin.ControlNames())
            if (!skin.Find(name)) __builtin_trap();
    } catch (const Exception&) {
    }
    return 0;
}
