#pragma once
// The window frame the skin form draws in place of the system's: borders, caption bar with
// the title, and the caption buttons. Coordinates are window coordinates (0, 0 at the
// window's top-left corner), as in a WM_NCPAINT window DC.
#include "skin/SkinPainter.h"

#include <windows.h>

#include <array>
#include <optional>
#include <string_view>

enum class SkinFrameButton { SystemMenu, Minimize, Maximize, RollUp, Close };
constexpr int kSkinFrameButtonCount = 5;

struct SkinFrameLayout {
    SIZE window{};
    RECT caption{};  // the caption bar, between the side borders
    RECT client{};   // inside the borders and below the caption
    RECT title{};    // where the title text goes
    std::array<RECT, kSkinFrameButtonCount> buttons{};  // empty for a button not shown

    const RECT& Button(SkinFrameButton b) const { return buttons[static_cast<size_t>(b)]; }
};

struct SkinFrameState {
    bool active = true;
    bool maximized = false;  // the maximise button shows its restore glyph
    bool rolledUp = false;   // the roll-up button shows its roll-down glyph
    std::array<SkinState, kSkinFrameButtonCount> buttons{};  // Normal, Hot or Down each

    SkinState& Button(SkinFrameButton b) { return buttons[static_cast<size_t>(b)]; }
};

class SkinFramePainter {
public:
    explicit SkinFramePainter(const SkinPainter& painter) : painter_(painter) {}

    // The frame's thickness on each side (the caption included at the top): what
    // WM_NCCALCSIZE takes off the window rectangle. Zero when the skin has no frame.
    SkinMargins Borders() const;
    // Every button shown, by default.
    SkinFrameLayout Layout(SIZE window, std::array<bool, kSkinFrameButtonCount> shown = {true, true, true, true, true}) const;
    std::optional<SkinFrameButton> ButtonAt(const SkinFrameLayout& layout, POINT p) const;
    // Draws borders, caption, title and buttons; leaves the client area alone.
    void Draw(HDC dc, const SkinFrameLayout& layout, std::string_view title, const SkinFrameState& state) const;

    static const char* ObjectName(SkinFrameButton b);

private:
    RECT PlaceButton(const SkinElement& object, SIZE window) const;

    const SkinPainter& painter_;
};
