// Draws our skin and writes it in both stored forms:
//   skingen <output folder> [--pictures]
// gives <folder>/vandrel.skin (plain) and <folder>/vandrel.skinz (compressed); --pictures also
// writes each picture as its .bmp file and the description as SKIN.INI, for review.
#include "SkinArt.h"

#include "skin/BitmapCodec.h"
#include "skin/CompressedSkinCodec.h"
#include "skin/Skin.h"
#include "skin/StoredSkinCodec.h"

#include "platform/Exception.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw Exception("cannot write " + path);
}

void WritePicture(const std::string& path, const SkinPicture& picture) {
    ByteWriter writer;
    BitmapCodec::Write(picture, writer);
    WriteFile(path, writer.Bytes());
}

void WritePictures(const std::string& folder, const SkinContent& content, const IniDocument& description) {
    WritePicture(folder + "/" + description.Get("PICTURES", "MainPicture"), *content.pictures.main);
    for (size_t i = 0; i < content.pictures.pictures.size(); ++i) {
        WritePicture(folder + "/" + description.Get("PICTURES", "Picture" + std::to_string(i + 1)),
                     content.pictures.pictures[i]);
    }
    WriteFile(folder + "/SKIN.INI", std::vector<uint8_t>(content.description.begin(), content.description.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--pictures") != 0)) {
        std::cerr << "usage: skingen <output folder> [--pictures]\n";
        return 2;
    }
    try {
        const std::string folder = argv[1];
        SkinBuild build;
        AddFrameArt(build);
        AddMenuArt(build);
        AddMenuBarButtons(build);
        AddControlArt(build);
        AddGridArt(build);
        const SkinContent content = build.Finish();
        // The build fails here rather than the dialog at run time when a part is misplaced.
        Skin::Load(content);
        WriteFile(folder + "/vandrel.skin", StoredSkinCodec::Encode(content));
        WriteFile(folder + "/vandrel.skinz", CompressedSkinCodec::Encode(content));
        if (argc == 3) WritePictures(folder, content, IniDocument::Parse(content.description));
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "skingen: " << e.what() << "\n";
        return 1;
    }
}
