#pragma once
// One picture of the skin, laid out as rows of parts. Parts are placed first (so the
// description can name their rectangles) and drawn when the picture is rendered.
#include "Canvas.h"
#include "Palette.h"

#include "skin/SkinPicture.h"

#include <functional>
#include <string>
#include <vector>

class Atlas {
public:
    using Painter = std::function<void(Canvas&, const SkinRect&)>;

    Atlas(std::string fileName, int maxWidth) : fileName_(std::move(fileName)), maxWidth_(maxWidth) {}

    const std::string& FileName() const { return fileName_; }
    // Reserves a w x h cell and returns its rectangle; `paint` draws it at render time.
    // `bleed` extra rows below the cell stay free for shapes drawn taller than the part.
    SkinRect Place(int w, int h, Painter paint, int bleed = 0);
    void NewRow();
    SkinPicture Render(Palette& palette) const;

private:
    struct Cell {
        SkinRect rect;
        Painter paint;
    };
    static constexpr int kGap = 1;  // keeps neighbouring parts apart in the picture

    std::string fileName_;
    int maxWidth_;
    int x_ = 0;
    int y_ = 0;
    int rowHeight_ = 0;
    int usedWidth_ = 0;
    std::vector<Cell> cells_;
};
