/*
 * Exercises INI text in both directions: parsed text is looked up without regard to case, built
 * documents are written out and parsed again, and malformed text must raise an Exception that
 * tells where parsing stopped.
 */
#include "skin/IniDocument.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

TEST(IniDocument, ReadsSectionsAndKeysInOrderAndLooksUpWithoutCase) {
    // The input mixes LF with CR LF, opens with a semicolon line and puts spaces round one equals
    // sign; the value still has to come back as "1".
    const IniDocument doc = IniDocument::Parse(
        "; skin\n[VERSION]\r\nVersion = 1\r\n\r\n[Button]\nFace.Normal=0,0,3,2\nFont=Ming Li U, 12, 0\nfont=later\n");
    ASSERT_EQ(doc.Sections().size(), 2u);
    EXPECT_EQ(doc.Sections()[1].Name(), "Button");
    EXPECT_EQ(doc.Get("version", "VERSION"), "1");
    EXPECT_EQ(doc.Get("BUTTON", "face.normal"), "0,0,3,2");
    // A key given twice keeps its place and takes the later value.
    ASSERT_EQ(doc.Find("button")->Entries().size(), 2u);
    EXPECT_EQ(doc.Get("button", "Font"), "later");
    EXPECT_EQ(doc.Get("button", "missing", "fallback"), "fallback");
    EXPECT_EQ(doc.Get("nosuchsection", "Font", "fallback"), "fallback");
}

TEST(IniDocument, WrittenTextReadsBackAsTheSameDocument) {
    IniDocument doc;
    doc.Section("B").Set("k", "v w");
    doc.Section("A").Set("Empty", "");
    // "b" finds the existing [B], so the key joins that section and the first spelling of the name
    // is the one written.
    doc.Section("b").Set("second", "2");
    const std::string text = doc.ToText();
    EXPECT_EQ(text, "[B]\r\nk=v w\r\nsecond=2\r\n\r\n[A]\r\nEmpty=\r\n");
    EXPECT_EQ(IniDocument::Parse(text).ToText(), text);
}

TEST(IniDocument, MalformedLinesFailNamingTheLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"key=value\n", "line 1: key outside any section"},
        {"[A]\nno equals sign\n", "line 2: expected key=value"},
        {"[A\nk=v\n", "line 1: section header without ']'"},
        {"[A]\n=value\n", "line 2: empty key"},
    };
    for (const auto& c : cases) {
        try {
            IniDocument::Parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Exception& e) {
            // A substring search lets the message carry other text around the expected part.
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
    }
}
