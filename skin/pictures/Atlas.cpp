#include "Atlas.h"

#include "Theme.h"

#include <algorithm>

SkinRect Atlas::Place(int w, int h, Painter paint, int bleed) {
    if (x_ > 0 && x_ + w > maxWidth_) NewRow();
    SkinRect r{x_, y_, w, h};
    x_ += w + kGap;
    rowHeight_ = std::max(rowHeight_, h + bleed);
    usedWidth_ = std::max(usedWidth_, r.x + w);
    cells_.push_back(Cell{r, std::move(paint)});
    return r;
}

void Atlas::NewRow() {
    if (x_ == 0) return;
    y_ += rowHeight_ + kGap;
    x_ = 0;
    rowHeight_ = 0;
}

SkinPicture Atlas::Render(Palette& palette) const {
    const int height = y_ + rowHeight_;
    Canvas canvas(usedWidth_, height, Theme::kKey);
    for (const Cell& cell : cells_) cell.paint(canvas, cell.rect);
    std::vector<uint8_t> indices;
    indices.reserve(static_cast<size_t>(usedWidth_) * height);
    for (SkinColor c : canvas.Pixels()) indices.push_back(palette.IndexOf(c));
    return SkinPicture(usedWidth_, height, palette.Colors(), std::move(indices));
}
