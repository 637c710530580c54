// Reading the description into elements, and refusing a description that does not fit its
// pictures with the section and key named.
#include "SkinFixture.h"

#include "skin/Skin.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

TEST(SkinModel, ReadsElementsPartsFontsAndColours) {
    const Skin skin = Skin::Load(FixtureContent());
    ASSERT_EQ(skin.Pictures().size(), 2u);
    EXPECT_EQ(skin.Pictures()[1].Width(), 7);
    EXPECT_EQ(skin.ObjectNames(), std::vector<std::string>{"caption"});
    EXPECT_EQ(skin.ControlNames(), std::vector<std::string>{"button"});
    // The fixture sets no transparent colour, so this is the default.
    EXPECT_EQ(skin.TransparentColor(), (SkinColor{255, 0, 255}));
    // Find reports an unknown name with null, while Element throws, so the result of Element can
    // be used without a check.
    EXPECT_EQ(skin.Find("nosuchcontrol"), nullptr);
    EXPECT_THROW(skin.Element("nosuchcontrol"), Exception);

    const SkinElement& button = skin.Element("BUTTON");
    EXPECT_EQ(button.Type(), "button");
    const SkinPart* face = button.FindPart("face");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->Picture(), 1);
    EXPECT_EQ(face->Rect(SkinState::Hot), (SkinRect{3, 0, 3, 2}));
    EXPECT_EQ(face->Rect(SkinState::Down), (SkinRect{0, 0, 3, 2})) << "a missing state draws Normal";
    EXPECT_EQ(face->Margins(), (SkinMargins{1, 0, 1, 0}));
    EXPECT_TRUE(face->Transparent());
    EXPECT_EQ(*button.FindFont("font"), (SkinFont{"Microsoft JhengHei", 12, false}));
    EXPECT_EQ(button.Color("FontColor", {}), (SkinColor{0x1F, 0x2A, 0x33}));
    // The fixture has no HotFontColor, so the caller's fallback comes back unchanged.
    EXPECT_EQ(button.Color("HotFontColor", {1, 2, 3}), (SkinColor{1, 2, 3}));
    EXPECT_EQ(button.Int("ArrowWidth", 0), 14);
    EXPECT_EQ(button.Int("Missing", 7), 7);

    EXPECT_EQ(*skin.Element("caption").FindFont("Font"), (SkinFont{"Microsoft JhengHei", 16, true}));
    EXPECT_EQ(skin.Element("FORMINFO").FindPart("Frame")->Picture(), 0);
}

TEST(SkinModel, DescriptionThatDoesNotFitFailsNamingWhere) {
    // Each row swaps one piece of the valid description for a bad one. The rectangle 5,0,3,2 would
    // end at column 8 of a picture 7 wide, and margins of 2 and 2 need 4 columns where Normal has
    // 3. Listing button as an object clashes with its entry as a control.
    const struct {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"Version=1", "Version=2", "Skin description version 2 is not supported; only version 1 loads"},
        {"[VERSION]", "[VERSIONS]", "no [VERSION] section"},
        {"Count=1\r\nPicture1", "Count=2\r\nPicture1", "[PICTURES] lists 2 pictures; the picture stream holds 1"},
        {"Face.Hot=3,0,3,2", "Face.Hot=5,0,3,2", "[button], part Face: Hot rectangle 5,0,3,2 lies outside picture 1 (7 x 2)"},
        {"Face.Hot=3,0,3,2", "Face.Hot=3,0,0,2", "[button], key Face.Hot: \"3,0,0,2\" is not a rectangle"},
        {"Face.Normal=0,0,3,2\r\n", "", "[button], part Face: no Normal rectangle"},
        {"Picture=1", "Picture=4", "part Face: picture 4 does not exist"},
        {"Face.Margins=1,0,1,0", "Face.Margins=2,0,2,0", "margins 2,0,2,0 are wider than the Normal rectangle"},
        {"Face.Transparent=1", "Face.Glow=1", "key Face.Glow: \"Glow\" is not a state or part setting"},
        {"FontColor=#1F2A33", "FontColor=teal", "[button], key FontColor: \"teal\" is not a colour"},
        {"Font=Microsoft JhengHei,12,0", "Font=Microsoft JhengHei,big,0", "is not a font"},
        {"Control1=button", "Control1=grid", "no [grid] section"},
        {"Count=1\r\nObject1", "Count=3\r\nObject1", "[SKINOBJECTS]: a count of 3 does not match"},
        {"Object1=caption", "Object1=button", "[button] is listed twice"},
    };
    for (const auto& c : cases) {
        // A fresh copy per case keeps the edits from piling up, so the message found belongs to
        // this edit alone.
        SkinContent content = FixtureContent();
        // The first match is the one replaced, so the search text must single out its place:
        // "Count=1" occurs three times and therefore carries the start of the following key.
        const size_t at = content.description.find(c.from);
        // Without this check a changed fixture would pass npos to replace, and the case would end
        // in an error that has nothing to do with the skin.
        ASSERT_NE(at, std::string::npos) << c.from;
        content.description.replace(at, std::string(c.from).size(), c.to);
        try {
            Skin::Load(content);
            ADD_FAILURE() << "accepted " << c.to;
        } catch (const Exception& e) {
            // Several expected messages are fragments, so they are searched for rather than
            // compared whole.
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
    }
}

TEST(SkinModel, MalformedPlainValueFailsWhenRead) {
    SkinContent content = FixtureContent();
    // 13 is the length of "ArrowWidth=14"; a different old value would need a different count.
    content.description.replace(content.description.find("ArrowWidth=14"), 13, "ArrowWidth=wide");
    // Load stands outside the try block because it has to succeed: a plain number is parsed when
    // Int asks for it, unlike the rectangles, fonts and font colours above, which are refused on
    // loading.
    const Skin skin = Skin::Load(content);
    try {
        // The fallback covers an absent key, not an unreadable value, so this call must throw
        // rather than return 0.
        skin.Element("button").Int("ArrowWidth", 0);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("[button], key ArrowWidth: \"wide\" is not a number"), std::string::npos) << e.Message();
    }
}
