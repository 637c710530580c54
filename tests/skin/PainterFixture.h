#pragma once
// The generated skin, loaded once per test program, with its painter.
#include "skin/Skin.h"
#include "skin/SkinPainter.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

inline std::shared_ptr<const Skin> GeneratedSkin() {
    static const std::shared_ptr<const Skin> skin = [] {
        std::ifstream in(VANDREL_SKIN_COMPRESSED, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return std::make_shared<const Skin>(Skin::LoadCompressed(bytes));
    }();
    return skin;
}

inline SkinPainter& GeneratedPainter() {
    static SkinPainter painter(GeneratedSkin());
    return painter;
}

// Source text is UTF-8; the painter takes the process's code page.
inline std::string Ansi(const char* utf8) { return AnsiFromUtf8(utf8); }
