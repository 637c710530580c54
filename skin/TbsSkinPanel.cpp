/*
 * Paints a container from its skin element, or as a plain background with a thin raised edge when
 * there is none, and keeps aligned children one pixel inside so that they don't cover the border.
 */
#include "skin/TbsSkinPanel.h"

#include "skin/SkinControlPainter.h"

namespace {
constexpr int kBorder = 1;
}

TbsSkinPanel::TbsSkinPanel(TComponent* owner) : TbsSkinControl(owner, "panel") {
    width_ = 185;
    height_ = 41;
}

RECT TbsSkinPanel::AlignRect() const {
    RECT r = ClientRect();
    ::InflateRect(&r, -kBorder, -kBorder);
    return r;
}

void TbsSkinPanel::PaintBackground(HDC dc, const RECT& rect) {
    // The whole client area is painted and not just rect, because the border follows its outer
    // edges.
    RECT client;
    ::GetClientRect(handle_, &client);
    const SkinPainter* painter = Painter();
    const SkinElement* panel = Element();
    if (painter && panel) SkinControlPainter(*painter).DrawPanel(dc, client, *panel);
    else PaintPlain(dc, client);
}

void TbsSkinPanel::PaintPlain(HDC dc, const RECT& rect) {
    TWinControl::PaintBackground(dc, rect);
    RECT edge = rect;
    ::DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
}
