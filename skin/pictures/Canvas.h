#pragma once
// An RGB drawing surface for the skin's pictures, with the few shapes our look is made of.
// Shapes are anti-aliased by 4 x 4 supersampling; where a shape's edge meets the transparent
// colour, it blends with the colour the part will be drawn over (the backdrop) and leaves the
// rest transparent.
#include "skin/SkinTypes.h"

#include <vector>

struct Segment {
    double x0, y0, x1, y1;
};

class Canvas {
public:
    Canvas(int width, int height, SkinColor background);

    int Width() const { return width_; }
    int Height() const { return height_; }
    SkinColor At(int x, int y) const { return pixels_[Offset(x, y)]; }
    void Set(int x, int y, SkinColor c);

    void Fill(const SkinRect& r, SkinColor c);
    void VerticalGradient(const SkinRect& r, SkinColor top, SkinColor bottom);
    void HorizontalLine(int x0, int x1, int y, SkinColor c);
    void VerticalLine(int x, int y0, int y1, SkinColor c);
    void Outline(const SkinRect& r, SkinColor c);

    // A rounded box: a 1-px border and a vertical gradient inside. Pixels mostly outside the
    // rounded corners stay as they are (transparent, when drawn on the transparent colour).
    void RoundedBox(const SkinRect& r, double radius, SkinColor border, SkinColor fillTop, SkinColor fillBottom,
                    SkinColor backdrop);
    // A filled rounded shape without a border (pills, dots).
    void RoundedFill(const SkinRect& r, double radius, SkinColor fill, SkinColor backdrop);
    // Strokes of the given width with round ends (check marks, crosses, chevrons).
    void Stroke(const std::vector<Segment>& segments, double width, SkinColor c, SkinColor backdrop);
    void Triangle(double x0, double y0, double x1, double y1, double x2, double y2, SkinColor c, SkinColor backdrop);

    // The pixels, rows top-down.
    std::vector<SkinColor> Pixels() const { return pixels_; }

private:
    size_t Offset(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
    // Blends `c` over the pixel by `coverage` (0..1).
    void Cover(int x, int y, SkinColor c, double coverage, SkinColor backdrop);
    template <typename Inside>
    double Coverage(int x, int y, Inside inside) const;

    int width_;
    int height_;
    std::vector<SkinColor> pixels_;
};
