#include "Glyphs.h"

#include <cmath>

namespace Glyphs {
namespace {

double CenterX(const SkinRect& r) { return r.x + r.w / 2.0; }
double CenterY(const SkinRect& r) { return r.y + r.h / 2.0; }

std::vector<Segment> Box(double x0, double y0, double x1, double y1) {
    return {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}};
}

std::vector<Segment> Circle(double cx, double cy, double r) {
    std::vector<Segment> s;
    const int steps = 20;
    for (int i = 0; i < steps; ++i) {
        const double a0 = 2 * M_PI * i / steps, a1 = 2 * M_PI * (i + 1) / steps;
        s.push_back({cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1)});
    }
    return s;
}

}  // namespace

void DrawCaption(Canvas& c, const SkinRect& cell, Caption glyph, SkinColor color, SkinColor backdrop) {
    const double cx = CenterX(cell), cy = CenterY(cell);
    switch (glyph) {
    case Caption::Close:
        c.Stroke({{cx - 4.5, cy - 4.5, cx + 4.5, cy + 4.5}, {cx + 4.5, cy - 4.5, cx - 4.5, cy + 4.5}}, 1.3, color, backdrop);
        break;
    case Caption::Maximize:
        c.Stroke(Box(cx - 4.5, cy - 4.5, cx + 4.5, cy + 4.5), 1.1, color, backdrop);
        c.Stroke({{cx - 4.5, cy - 4.0, cx + 4.5, cy - 4.0}}, 1.1, color, backdrop);
        break;
    case Caption::Restore:
        c.Stroke({{cx - 2.5, cy - 4.5, cx + 4.5, cy - 4.5}, {cx + 4.5, cy - 4.5, cx + 4.5, cy + 2.5}}, 1.1, color, backdrop);
        c.Stroke(Box(cx - 4.5, cy - 2.5, cx + 2.5, cy + 4.5), 1.1, color, backdrop);
        break;
    case Caption::Minimize:
        c.Stroke({{cx - 4.5, cy + 0.5, cx + 4.5, cy + 0.5}}, 1.2, color, backdrop);
        break;
    case Caption::RollUp:
        c.Stroke({{cx - 4.5, cy + 2.5, cx, cy - 2}, {cx, cy - 2, cx + 4.5, cy + 2.5}}, 1.4, color, backdrop);
        break;
    case Caption::RollDown:
        c.Stroke({{cx - 4.5, cy - 2, cx, cy + 2.5}, {cx, cy + 2.5, cx + 4.5, cy - 2}}, 1.4, color, backdrop);
        break;
    case Caption::SystemMenu:
        // A magnifier: the dialog finds products.
        c.Stroke(Circle(cx - 1.5, cy - 1.5, 4.0), 1.5, color, backdrop);
        c.Stroke({{cx + 1.6, cy + 1.6, cx + 5.0, cy + 5.0}}, 2.2, color, backdrop);
        break;
    }
}

void Chevron(Canvas& c, const SkinRect& cell, int dx, int dy, double size, SkinColor color, SkinColor backdrop) {
    const double cx = CenterX(cell), cy = CenterY(cell), h = size / 2, d = size / 4;
    if (dy != 0) {
        const double tip = cy + dy * d, base = cy - dy * d;
        c.Stroke({{cx - h, base, cx, tip}, {cx, tip, cx + h, base}}, 1.4, color, backdrop);
    } else {
        const double tip = cx + dx * d, base = cx - dx * d;
        c.Stroke({{base, cy - h, tip, cy}, {tip, cy, base, cy + h}}, 1.4, color, backdrop);
    }
}

void TriangleDown(Canvas& c, const SkinRect& cell, double width, SkinColor color, SkinColor backdrop) {
    const double cx = CenterX(cell), cy = CenterY(cell), h = width / 2;
    c.Triangle(cx - h, cy - h / 2, cx + h, cy - h / 2, cx, cy + h / 2 + 0.5, color, backdrop);
}

void TriangleRight(Canvas& c, const SkinRect& cell, double height, SkinColor color, SkinColor backdrop) {
    const double cx = CenterX(cell), cy = CenterY(cell), h = height / 2;
    c.Triangle(cx - h / 2, cy - h, cx - h / 2, cy + h, cx + h / 2 + 0.5, cy, color, backdrop);
}

void CheckMark(Canvas& c, const SkinRect& cell, double size, double width, SkinColor color, SkinColor backdrop) {
    const double cx = CenterX(cell), cy = CenterY(cell), s = size / 2;
    c.Stroke({{cx - s, cy, cx - s / 3, cy + s * 0.65}, {cx - s / 3, cy + s * 0.65, cx + s, cy - s * 0.6}}, width, color,
             backdrop);
}

}  // namespace Glyphs
