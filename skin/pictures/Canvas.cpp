#include "Canvas.h"

#include "Rgb.h"
#include "Theme.h"

#include <algorithm>
#include <cmath>

namespace {

bool InsideRounded(double px, double py, double x0, double y0, double x1, double y1, double radius) {
    if (px < x0 || px > x1 || py < y0 || py > y1) return false;
    const double cx = std::clamp(px, x0 + radius, x1 - radius);
    const double cy = std::clamp(py, y0 + radius, y1 - radius);
    const double dx = px - cx, dy = py - cy;
    return dx * dx + dy * dy <= radius * radius;
}

double DistanceToSegment(double px, double py, const Segment& s) {
    const double vx = s.x1 - s.x0, vy = s.y1 - s.y0;
    const double length2 = vx * vx + vy * vy;
    double t = length2 > 0 ? ((px - s.x0) * vx + (py - s.y0) * vy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = px - (s.x0 + t * vx), dy = py - (s.y0 + t * vy);
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

Canvas::Canvas(int width, int height, SkinColor background)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, background) {}

void Canvas::Set(int x, int y, SkinColor c) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[Offset(x, y)] = c;
}

void Canvas::Fill(const SkinRect& r, SkinColor c) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) Set(x, y, c);
}

void Canvas::VerticalGradient(const SkinRect& r, SkinColor top, SkinColor bottom) {
    for (int y = 0; y < r.h; ++y) {
        const double t = r.h > 1 ? static_cast<double>(y) / (r.h - 1) : 0;
        HorizontalLine(r.x, r.x + r.w - 1, r.y + y, Mix(top, bottom, t));
    }
}

void Canvas::HorizontalLine(int x0, int x1, int y, SkinColor c) {
    for (int x = x0; x <= x1; ++x) Set(x, y, c);
}

void Canvas::VerticalLine(int x, int y0, int y1, SkinColor c) {
    for (int y = y0; y <= y1; ++y) Set(x, y, c);
}

void Canvas::Outline(const SkinRect& r, SkinColor c) {
    HorizontalLine(r.x, r.x + r.w - 1, r.y, c);
    HorizontalLine(r.x, r.x + r.w - 1, r.y + r.h - 1, c);
    VerticalLine(r.x, r.y, r.y + r.h - 1, c);
    VerticalLine(r.x + r.w - 1, r.y, r.y + r.h - 1, c);
}

template <typename Inside>
double Canvas::Coverage(int x, int y, Inside inside) const {
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
            if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++hits;
    return hits / 16.0;
}

void Canvas::Cover(int x, int y, SkinColor c, double coverage, SkinColor backdrop) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
    SkinColor& pixel = pixels_[Offset(x, y)];
    if (pixel == Theme::kKey) {
        // A nearly uncovered pixel stays transparent; the rest takes the edge blended over
        // what it will be drawn on.
        if (coverage >= 0.3) pixel = Mix(backdrop, c, coverage);
    } else {
        pixel = Mix(pixel, c, coverage);
    }
}

void Canvas::RoundedBox(const SkinRect& r, double radius, SkinColor border, SkinColor fillTop, SkinColor fillBottom,
                        SkinColor backdrop) {
    const double x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    for (int y = r.y; y < r.y + r.h; ++y) {
        const double t = r.h > 3 ? static_cast<double>(y - r.y - 1) / (r.h - 3) : 0;
        const SkinColor fill = Mix(fillTop, fillBottom, t);
        for (int x = r.x; x < r.x + r.w; ++x) {
            const double outer = Coverage(x, y, [&](double px, double py) { return InsideRounded(px, py, x0, y0, x1, y1, radius); });
            const double inner = Coverage(x, y, [&](double px, double py) {
                return InsideRounded(px, py, x0 + 1, y0 + 1, x1 - 1, y1 - 1, std::max(0.0, radius - 1));
            });
            if (outer <= 0) continue;
            const SkinColor shape = outer > inner ? Mix(border, fill, inner / outer) : fill;
            Cover(x, y, shape, outer, backdrop);
        }
    }
}

void Canvas::RoundedFill(const SkinRect& r, double radius, SkinColor fill, SkinColor backdrop) {
    const double x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            Cover(x, y, fill, Coverage(x, y, [&](double px, double py) { return InsideRounded(px, py, x0, y0, x1, y1, radius); }),
                  backdrop);
}

void Canvas::Stroke(const std::vector<Segment>& segments, double width, SkinColor c, SkinColor backdrop) {
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const Segment& s : segments) {
        minX = std::min({minX, s.x0, s.x1});
        maxX = std::max({maxX, s.x0, s.x1});
        minY = std::min({minY, s.y0, s.y1});
        maxY = std::max({maxY, s.y0, s.y1});
    }
    const int pad = static_cast<int>(std::ceil(width)) + 1;
    for (int y = static_cast<int>(minY) - pad; y <= static_cast<int>(maxY) + pad; ++y)
        for (int x = static_cast<int>(minX) - pad; x <= static_cast<int>(maxX) + pad; ++x) {
            const double coverage = Coverage(x, y, [&](double px, double py) {
                for (const Segment& s : segments)
                    if (DistanceToSegment(px, py, s) <= width / 2) return true;
                return false;
            });
            Cover(x, y, c, coverage, backdrop);
        }
}

void Canvas::Triangle(double x0, double y0, double x1, double y1, double x2, double y2, SkinColor c, SkinColor backdrop) {
    auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    const int left = static_cast<int>(std::floor(std::min({x0, x1, x2})));
    const int right = static_cast<int>(std::ceil(std::max({x0, x1, x2})));
    const int top = static_cast<int>(std::floor(std::min({y0, y1, y2})));
    const int bottom = static_cast<int>(std::ceil(std::max({y0, y1, y2})));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const double coverage = Coverage(x, y, [&](double px, double py) {
                const double a = edge(x0, y0, x1, y1, px, py), b = edge(x1, y1, x2, y2, px, py),
                             d = edge(x2, y2, x0, y0, px, py);
                return (a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0);
            });
            Cover(x, y, c, coverage, backdrop);
        }
}
