#pragma once
// The line drawings on buttons, drawn centred in a cell.
#include "Canvas.h"

namespace Glyphs {

enum class Caption { Close, Maximize, Restore, Minimize, RollUp, RollDown, SystemMenu };

void DrawCaption(Canvas& c, const SkinRect& cell, Caption glyph, SkinColor color, SkinColor backdrop);
// Chevron pointing down, up, left or right (dx, dy), about size x size/2 pixels.
void Chevron(Canvas& c, const SkinRect& cell, int dx, int dy, double size, SkinColor color, SkinColor backdrop);
// Solid triangle pointing down or right.
void TriangleDown(Canvas& c, const SkinRect& cell, double width, SkinColor color, SkinColor backdrop);
void TriangleRight(Canvas& c, const SkinRect& cell, double height, SkinColor color, SkinColor backdrop);
void CheckMark(Canvas& c, const SkinRect& cell, double size, double width, SkinColor color, SkinColor backdrop);

}  // namespace Glyphs
