// The painter against the generated skin, drawn into bitmaps under Wine.
#include "PainterFixture.h"
#include "TestCanvas.h"

#include "skin/SkinControlPainter.h"
#include "skin/SkinFramePainter.h"

namespace {

// Canvases start out in this colour, so a pixel that still has it counts as not drawn on.
constexpr COLORREF kBackdrop = RGB(1, 2, 3);

// Takes the expected colour from the skin's own picture, at an offset inside the rectangle for the
// state, so the tests need no fixed colours for the artwork they compare.
COLORREF SourcePixel(const SkinPart& part, SkinState state, int dx, int dy) {
    const SkinRect& r = part.Rect(state);
    const SkinColor c = GeneratedSkin()->Pictures()[static_cast<size_t>(part.Picture())].ColorAt(r.x + dx, r.y + dy);
    return RGB(c.r, c.g, c.b);
}

}  // namespace

TEST(SkinPainter, NineSliceCopiesCornersStretchesEdgesAndKeepsTransparentPixels) {
    SkinPainter& painter = GeneratedPainter();
    const SkinElement& button = GeneratedSkin()->Element("button");
    const SkinPart& face = *button.FindPart("Face");
    const SkinRect src = face.Rect(SkinState::Normal);
    ASSERT_EQ(face.Margins(), (SkinMargins{4, 4, 4, 4}));
    // This is the transparent colour, which is why the target's own corner at 10,10 must keep the
    // backdrop.
    ASSERT_EQ(SourcePixel(face, SkinState::Normal, 0, 0), RGB(255, 0, 255)) << "rounded corner is transparent";

    TestCanvas canvas(140, 70, kBackdrop);
    // The right and bottom edges of a RECT are exclusive: the target covers columns 10 to 109 and
    // rows 10 to 49.
    ASSERT_TRUE(painter.DrawPart(canvas.Dc(), RECT{10, 10, 110, 50}, button, "Face", SkinState::Normal));
    EXPECT_EQ(canvas.Pixel(10, 10), kBackdrop);
    // Corners are copied without scaling, so an offset of 2,1 in the target is the same offset in
    // the source. At the other end, column 107 is 3 short of 110 and row 48 is 2 short of 50,
    // hence src.w - 3 and src.h - 2.
    EXPECT_EQ(canvas.Pixel(12, 11), SourcePixel(face, SkinState::Normal, 2, 1));                  // top-left corner
    EXPECT_EQ(canvas.Pixel(107, 48), SourcePixel(face, SkinState::Normal, src.w - 3, src.h - 2));  // bottom-right
    EXPECT_EQ(canvas.Pixel(60, 10), SourcePixel(face, SkinState::Normal, src.w / 2, 0));           // top edge
    EXPECT_EQ(canvas.Pixel(9, 30), kBackdrop);
    EXPECT_EQ(canvas.Pixel(110, 30), kBackdrop) << "nothing outside the target";

    // A target smaller than the margins still draws inside itself.
    TestCanvas small(20, 20, kBackdrop);
    // The target is 5 pixels wide and high, while the two opposite margins of 4 together need 8.
    painter.DrawPart(small.Dc(), RECT{5, 5, 10, 10}, button, "Face", SkinState::Normal);
    EXPECT_EQ(small.Pixel(4, 7), kBackdrop);
    EXPECT_EQ(small.Pixel(10, 7), kBackdrop);
    EXPECT_NE(small.Pixel(7, 7), kBackdrop);

    EXPECT_FALSE(painter.DrawPart(canvas.Dc(), RECT{0, 0, 10, 10}, button, "NoSuchPart", SkinState::Normal));
}

TEST(SkinPainter, APartWhoseBitmapGdiCannotMakeIsLeftToThePlainLook) {
    // The shared painter may already hold its bitmaps from an earlier test, so a new one is needed
    // to meet the shortage.
    SkinPainter painter(GeneratedSkin());  // its bitmaps are made when first drawn from
    const SkinElement& button = GeneratedSkin()->Element("button");
    const RECT target{10, 10, 110, 50};
    // The canvas has to exist before GDI is filled up, as its device context is used during the
    // shortage.
    TestCanvas canvas(140, 70, kBackdrop);
    // Every GDI object the process may have, taken.
    std::vector<HBITMAP> taken;
    // The size test comes first so that no bitmap is created and lost when the cap is reached. The
    // cap ends the loop on a system that never refuses, and ranOut then stays false.
    for (HBITMAP b; taken.size() < 200000 && (b = ::CreateBitmap(1, 1, 1, 1, nullptr)) != nullptr;) taken.push_back(b);
    const bool ranOut = taken.size() < 200000;
    bool drawn = false, threw = false;
    // The outcome is kept in flags and checked after the handles are freed; a failed assertion or
    // an escaping exception before that would leave the process without GDI objects for the tests
    // that follow.
    try {
        drawn = painter.DrawPart(canvas.Dc(), target, button, "Face", SkinState::Normal);
    } catch (...) {
        threw = true;
    }
    for (HBITMAP b : taken) ::DeleteObject(b);
    ASSERT_TRUE(ranOut) << "GDI never ran out";
    EXPECT_FALSE(threw) << "a failure thrown out of a paint comes back with every paint";
    EXPECT_FALSE(drawn) << "no bitmap, no drawing";
    EXPECT_EQ(canvas.Pixel(60, 30), kBackdrop);
    // The same painter must try again, so a failed bitmap may not be remembered as final.
    EXPECT_TRUE(painter.DrawPart(canvas.Dc(), target, button, "Face", SkinState::Normal)) << "made once GDI has room";
    EXPECT_NE(canvas.Pixel(60, 30), kBackdrop);
}

TEST(SkinPainter, EveryButtonStateLooksDifferent) {
    SkinControlPainter controls(GeneratedPainter());
    const SkinElement& button = GeneratedSkin()->Element("button");
    const SkinState states[] = {SkinState::Normal, SkinState::Hot, SkinState::Down, SkinState::Disabled, SkinState::Focused};
    std::vector<std::basic_string<uint32_t>> drawings;
    for (SkinState state : states) {
        TestCanvas canvas(80, 30, kBackdrop);
        controls.DrawButton(canvas.Dc(), RECT{0, 0, 75, 25}, button, Ansi(u8"確定"), state);
        drawings.push_back(canvas.Pixels(RECT{0, 0, 75, 25}));
    }
    // Starting j after i compares each pair once: five states give ten comparisons.
    for (size_t i = 0; i < drawings.size(); ++i)
        for (size_t j = i + 1; j < drawings.size(); ++j)
            EXPECT_NE(drawings[i], drawings[j]) << SkinStateName(states[i]) << " vs " << SkinStateName(states[j]);
}

TEST(SkinPainter, FontsAreCreatedOnceAndChineseTextRenders) {
    SkinPainter& painter = GeneratedPainter();
    const SkinElement& button = GeneratedSkin()->Element("button");
    const SkinElement& caption = GeneratedSkin()->Element("caption");
    // Equal handles show that a font is reused, both for repeated calls and between elements; the
    // caption's font differs and must have its own.
    EXPECT_EQ(painter.Font(button), painter.Font(button));
    EXPECT_EQ(painter.Font(button), painter.Font(GeneratedSkin()->Element("edit")));
    EXPECT_NE(painter.Font(button), painter.Font(caption));

    // The Chinese strings are converted to the process code page, so under another one the glyph
    // comparisons below would prove nothing.
    ASSERT_EQ(::GetACP(), 950u) << "the tests run with the Traditional Chinese code page";
    auto draw = [&](const std::string& text) {
        TestCanvas canvas(80, 20, RGB(255, 255, 255));
        painter.DrawText(canvas.Dc(), RECT{0, 0, 80, 20}, button, text, SkinState::Normal, DT_SINGLELINE | DT_LEFT);
        return canvas.Pixels(RECT{0, 0, 80, 20});
    };
    const auto blank = draw("");
    const auto chinese = draw(Ansi(u8"確定"));
    // Question marks are the usual result of a failed conversion, one for each of the two
    // characters.
    const auto unknown = draw("??");
    EXPECT_NE(chinese, blank);
    EXPECT_NE(chinese, unknown) << "the glyphs are drawn, not replaced";

    TestCanvas canvas(10, 10, 0);
    // The previous font is put back after measuring, so that the painter's font is not left
    // selected when the canvas goes away.
    HGDIOBJ previous = ::SelectObject(canvas.Dc(), painter.Font(button));
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(canvas.Dc(), &metrics);
    char face[LF_FACESIZE] = {};
    ::GetTextFaceA(canvas.Dc(), LF_FACESIZE, face);
    ::SelectObject(canvas.Dc(), previous);
    RecordProperty("FontFace", Utf8FromAnsi(face));  // which face GDI chose for the skin's font
    // The skin's font size is the character height without internal leading: a cell 15 high with 3
    // of leading would give 12.
    EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, 12) << "face " << face;
}

TEST(SkinPainter, FrameLayoutPlacesButtonsAndDrawsAroundTheClient) {
    SkinFramePainter frame(GeneratedPainter());
    const SkinMargins borders = frame.Borders();
    EXPECT_EQ(borders, (SkinMargins{3, 31, 3, 3}));
    // The client is the window less its borders: 400 - 3 = 397 and 300 - 3 = 297.
    const SkinFrameLayout layout = frame.Layout(SIZE{400, 300});
    EXPECT_EQ(layout.client.left, 3);
    EXPECT_EQ(layout.client.top, 31);
    EXPECT_EQ(layout.client.right, 397);
    EXPECT_EQ(layout.client.bottom, 297);
    const RECT& close = layout.Button(SkinFrameButton::Close);
    EXPECT_EQ(close.right, 397);
    EXPECT_EQ(layout.Button(SkinFrameButton::Maximize).right, close.left);
    EXPECT_LT(layout.Button(SkinFrameButton::SystemMenu).right, layout.title.left);
    // The centre of the button is hit, while the point below lies in the title, away from the
    // buttons, and must give no button.
    EXPECT_EQ(frame.ButtonAt(layout, POINT{(close.left + close.right) / 2, (close.top + close.bottom) / 2}),
              SkinFrameButton::Close);
    EXPECT_EQ(frame.ButtonAt(layout, POINT{200, 15}), std::nullopt);
    // The third flag switches Maximize off, and its rectangle is then expected to end at 0.
    const SkinFrameLayout noMaximize = frame.Layout(SIZE{400, 300}, {true, true, false, true, true});
    EXPECT_EQ(noMaximize.Button(SkinFrameButton::Maximize).right, 0);

    // Draws one frame on a new canvas and returns the top 31 rows and the Close button separately,
    // so that the active look and the hot look can be compared apart. The pixel checks inside run
    // for each of the three drawings.
    auto draw = [&](bool active, SkinState closeState) {
        TestCanvas canvas(400, 300, kBackdrop);
        SkinFrameState state;
        state.active = active;
        state.Button(SkinFrameButton::Close) = closeState;
        frame.Draw(canvas.Dc(), layout, Ansi(u8"商品查詢"), state);
        EXPECT_EQ(canvas.Pixel(200, 150), kBackdrop) << "client left alone";
        EXPECT_EQ(canvas.Pixel(3, 31), kBackdrop);
        EXPECT_NE(canvas.Pixel(0, 150), kBackdrop);
        EXPECT_NE(canvas.Pixel(200, 299), kBackdrop);
        return std::make_pair(canvas.Pixels(RECT{0, 0, 400, 31}), canvas.Pixels(close));
    };
    const auto active = draw(true, SkinState::Normal);
    const auto inactive = draw(false, SkinState::Normal);
    const auto hot = draw(true, SkinState::Hot);
    EXPECT_NE(active.first, inactive.first);
    EXPECT_NE(active.second, hot.second);
}

TEST(SkinScrollBar, LayoutFollowsRangePageAndPosition) {
    const SkinElement& vbar = GeneratedSkin()->Element("vscrollbar");
    const RECT bounds{0, 0, 19, 200};
    // The arrows leave a track from 17 to 183, which is 166 pixels. A page of 10 in a range of 100
    // would make the thumb about 16 pixels, so the minimum of 18 applies.
    const auto top = SkinScrollBarLayout::Compute(vbar, bounds, 0, 99, 10, 0);
    EXPECT_TRUE(top.vertical);
    EXPECT_EQ(top.decrease.bottom, 17);
    EXPECT_EQ(top.increase.top, 183);
    ASSERT_TRUE(top.HasThumb());
    EXPECT_EQ(top.thumb.top, 17);
    EXPECT_EQ(top.thumb.bottom - top.thumb.top, 18) << "at least MinThumbSize";
    EXPECT_EQ(top.HitTest(POINT{9, 5}), SkinScrollBarHit::Decrease);
    EXPECT_EQ(top.HitTest(POINT{9, 20}), SkinScrollBarHit::Thumb);
    // The thumb covers 17 to 34, so a point at 100 lies on the track beyond it.
    EXPECT_EQ(top.HitTest(POINT{9, 100}), SkinScrollBarHit::PageIncrease);
    EXPECT_EQ(top.HitTest(POINT{9, 190}), SkinScrollBarHit::Increase);

    // The highest position is 99 - 10 + 1 = 90, and 500 is brought back to it.
    const auto bottom = SkinScrollBarLayout::Compute(vbar, bounds, 0, 99, 10, 500);
    EXPECT_EQ(bottom.thumb.bottom, 183) << "position clamps to the last page";
    // The argument is the thumb's offset along its travel: the full travel gives 90, half gives
    // 45, and an offset before the start gives 0.
    EXPECT_EQ(bottom.PositionForThumb(bottom.travel, 0, 99, 10), 90);
    EXPECT_EQ(bottom.PositionForThumb(bottom.travel / 2, 0, 99, 10), 45);
    EXPECT_EQ(bottom.PositionForThumb(-20, 0, 99, 10), 0);

    // Half the range is on the page, so the thumb takes half the track: 166 * 50 / 100 = 83.
    const auto big = SkinScrollBarLayout::Compute(vbar, bounds, 0, 99, 50, 25);
    EXPECT_EQ(big.thumb.bottom - big.thumb.top, 83) << "thumb is to track as page is to range";
    EXPECT_FALSE(SkinScrollBarLayout::Compute(vbar, bounds, 0, 9, 10, 0).HasThumb()) << "content fits";
    // Two arrows of 17 would leave 6 of the 40 pixels, too few for an 18-pixel thumb.
    EXPECT_FALSE(SkinScrollBarLayout::Compute(vbar, RECT{0, 0, 19, 40}, 0, 99, 10, 0).HasThumb()) << "no room";

    // The corner takes the last 19 of 300 pixels, so the right arrow ends at 281; the plain
    // horizontal bar below has no corner and runs to 300.
    const auto both = SkinScrollBarLayout::Compute(GeneratedSkin()->Element("bothhscrollbar"), RECT{0, 0, 300, 20}, 0, 99, 10, 0);
    EXPECT_FALSE(both.vertical);
    EXPECT_EQ(both.corner.left, 281);
    EXPECT_EQ(both.increase.right, 281);
    EXPECT_EQ(both.HitTest(POINT{290, 10}), SkinScrollBarHit::Corner);
    EXPECT_EQ(SkinScrollBarLayout::Compute(GeneratedSkin()->Element("hscrollbar"), RECT{0, 0, 300, 20}, 0, 99, 10, 0)
                  .increase.right, 300);
}
