// The two files skingen writes at build time hold one and the same skin, and that skin has
// every element the dialog draws with the parts its controls ask for.
#include "skin/CompressedSkinCodec.h"
#include "skin/Skin.h"
#include "skin/StoredSkinCodec.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Binary mode keeps CR LF pairs and picture bytes unchanged. A file that does not open is recorded
// as a failure but does not stop here: the caller gets an empty vector.
std::vector<uint8_t> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The static local reads the file on the first call, and later calls return a reference to the
// same bytes, so iterators taken from separate calls belong to one vector.
const std::vector<uint8_t>& Plain() {
    static const std::vector<uint8_t> bytes = ReadFile(VANDREL_SKIN_PLAIN);
    return bytes;
}

const std::vector<uint8_t>& Compressed() {
    static const std::vector<uint8_t> bytes = ReadFile(VANDREL_SKIN_COMPRESSED);
    return bytes;
}

}  // namespace

TEST(SkinAssets, PlainAndCompressedFilesHoldTheSameSkin) {
    const SkinContent plain = StoredSkinCodec::Decode(Plain());
    const SkinContent compressed = CompressedSkinCodec::Decode(Compressed());
    EXPECT_EQ(plain, compressed);

    // Byte for byte: the compressed payload's picture stream is the plain file's.
    const std::vector<uint8_t> payload = CompressedSkinCodec::Inflate(Compressed().data(), Compressed().size());
    // The plain file holds a 4-byte word, the text and then the pictures, while the payload holds
    // a 4-byte word followed directly by the pictures. With 100 bytes of text, plain byte 104 is
    // compared with payload byte 4.
    const size_t textLength = plain.description.size();
    // This must stop the test on a mismatch, because std::equal below takes no end for the payload
    // and could run past it.
    ASSERT_EQ(payload.size(), Plain().size());  // version word in place of the length word
    EXPECT_TRUE(std::equal(Plain().begin() + 4 + static_cast<long>(textLength), Plain().end(), payload.begin() + 4));

    // Every line ends CR LF.
    const std::string& text = plain.description;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        // Testing at > 0 first keeps text[at - 1] in range when the text starts with a line feed.
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "bare LF at " << at;
    }
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(SkinAssets, SkinHasTheFixedSectionsAndPictures) {
    const Skin skin = Skin::LoadCompressed(Compressed());
    const IniDocument& d = skin.Description();
    EXPECT_EQ(d.Get("VERSION", "Version"), "1");
    for (const char* key : {"SkinName", "SkinAuthor", "AuthorEMail", "AuthorURL", "SkinComments"}) {
        // The assertion guards the dereference on the next line. Looking the key up directly also
        // tells an empty value from an absent key, which both have to be kept apart here.
        ASSERT_NE(d.Find("VERSION")->Find(key), nullptr) << key;
        EXPECT_EQ(*d.Find("VERSION")->Find(key), "") << key;
    }
    EXPECT_EQ(d.Get("PICTURES", "MainPicture"), "main.bmp");
    // An absent key would return the fallback "x", so an empty result proves that the key is
    // present with no value.
    EXPECT_EQ(d.Get("PICTURES", "InactivePicture", "x"), "");
    EXPECT_EQ(d.Get("PICTURES", "MaskPicture", "x"), "");
    const char* further[] = {"active.BMP", "pw.bmp", "menuitems.bmp", "hw.bmp", "controls.bmp", "grids.bmp"};
    ASSERT_EQ(skin.Pictures().size(), 7u);
    // The keys count from 1 and the array from 0: Picture1 is further[0]. The main picture has its
    // own key, which is why six names go with seven pictures.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d.Get("PICTURES", "Picture" + std::to_string(i + 1)), further[i]);
    for (const SkinPicture& picture : skin.Pictures()) {
        EXPECT_EQ(picture.Palette(), skin.Pictures()[0].Palette()) << "one shared palette";
        EXPECT_EQ(picture.Palette().size(), 256u);
    }
    for (const char* section : {"FORMINFO", "POPUPWINDOW", "HINTWINDOW", "SKINOBJECTS", "SKINCONTROLS"}) {
        EXPECT_NE(d.Find(section), nullptr) << section;
    }
    EXPECT_EQ(skin.ObjectNames().size(), 12u);
}

TEST(SkinAssets, EveryElementTheDialogUsesHasItsParts) {
    const Skin skin = Skin::LoadCompressed(Compressed());
    const struct {
        const char* element;
        std::vector<const char*> parts;
    } uses[] = {
        {"panel", {"Frame"}},
        {"tab", {"Tab", "Client"}},
        {"combobox", {"Frame", "Button", "Arrow"}},
        {"edit", {"Frame"}},
        {"button", {"Face"}},
        {"toolmenubutton", {"Face", "Arrow"}},
        {"grid", {"Title", "Indicator", "Corner", "Current"}},
        {"hscrollbar", {"Track", "Thumb", "Button", "ArrowLeft", "ArrowRight"}},
        {"vscrollbar", {"Track", "Thumb", "Button", "ArrowUp", "ArrowDown"}},
        {"bothhscrollbar", {"Track", "Thumb", "Button", "ArrowLeft", "ArrowRight", "Corner"}},
        {"listbox", {"Frame", "Item"}},
        {"FORMINFO", {"Frame"}},
        {"POPUPWINDOW", {"Frame"}},
        {"menuitem", {"Item", "Check", "Separator"}},
        {"closebutton", {"Button"}},
        {"maximizebutton", {"Button", "Alternate"}},
    };
    for (const auto& use : uses) {
        const SkinElement* element = skin.Find(use.element);
        // A missing element ends the test before the null pointer is used, whereas a missing part
        // is only recorded, so one run lists all the parts an element lacks.
        ASSERT_NE(element, nullptr) << use.element;
        for (const char* part : use.parts) EXPECT_NE(element->FindPart(part), nullptr) << use.element << "." << part;
    }
    const SkinPart& face = *skin.Element("button").FindPart("Face");
    for (SkinState state : {SkinState::Hot, SkinState::Down, SkinState::Disabled, SkinState::Focused}) {
        // HasState is asked separately because Rect answers with the Normal rectangle for a state
        // that has none.
        EXPECT_TRUE(face.HasState(state)) << SkinStateName(state);
        EXPECT_FALSE(face.Rect(state) == face.Rect(SkinState::Normal)) << SkinStateName(state);
    }
    EXPECT_EQ(*skin.Element("button").FindFont("Font"), (SkinFont{"Microsoft JhengHei", 12, false}));
    EXPECT_EQ(*skin.Element("caption").FindFont("Font"), (SkinFont{"Microsoft JhengHei", 16, true}));
    // The fallback of -1 differs from the expected 0, so an absent key cannot pass.
    EXPECT_EQ(skin.Element("panel").Int("CaptionHeight", -1), 0);
}
