/*
 * Shows one tab sheet at a time below a strip of tabs that it measures, paints and hit-tests
 * itself. Pages() lists the sheets and TabRects() gives their rectangles in the same order, so one
 * index serves both. Clicks, tab control messages and loading turn pages through SetActivePage,
 * which swaps visibility, lays out the new page and repaints. While loading, the stored choice
 * waits in pendingActive_ until Loaded applies it.
 */
#include "skin/TbsSkinPageControl.h"

#include <commctrl.h>
#include <windowsx.h>

#include "components/DefinitionValue.h"
#include "framework/Form.h"
#include "platform/Text.h"
#include "platform/Win32Handle.h"
#include "skin/SkinControlPainter.h"
#include "skin/TbsSkinTabSheet.h"

TbsSkinPageControl::TbsSkinPageControl(TComponent* owner) : TbsSkinControl(owner, "tab") {
    width_ = 289;
    height_ = 193;
    tabStop_ = false;
    fallbackFont_.SetName("Arial");
    fallbackFont_.SetHeight(-14);
}

// Built from the child controls on each call, so there is no second list to keep in step; other
// kinds of children are skipped and get no tab.
std::vector<TbsSkinTabSheet*> TbsSkinPageControl::Pages() const {
    std::vector<TbsSkinTabSheet*> pages;
    for (TControl* c : Controls())
        if (auto* page = dynamic_cast<TbsSkinTabSheet*>(c)) pages.push_back(page);
    return pages;
}

// A sheet that belongs to another parent is ignored, while nullptr is accepted and leaves no page
// showing. The new sheet is shown before the old one is hidden, so there is no moment with neither
// visible.
void TbsSkinPageControl::SetActivePage(TbsSkinTabSheet* page) {
    if (page && page->Parent() != this) return;
    if (page == activePage_) return;
    TbsSkinTabSheet* previous = activePage_;
    activePage_ = page;
    if (activePage_) {
        // Lets Notification clear activePage_ if the sheet is freed.
        activePage_->FreeNotification(this);
        activePage_->SetVisible(true);
    }
    if (previous) previous->SetVisible(false);
    AlignControls();
    Invalidate();
}

void TbsSkinPageControl::PagesChanged() {
    if (IsDestroying()) return;
    std::vector<TbsSkinTabSheet*> pages = Pages();
    // The first sheet to join becomes active, except while loading, when Loaded makes the choice.
    if (!activePage_ && !pages.empty() && !IsLoading()) SetActivePage(pages.front());
    AlignControls();
    Invalidate();
}

void TbsSkinPageControl::Notification(TComponent* component, TOperation operation) {
    TbsSkinControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == activePage_) activePage_ = nullptr;
}

// At the default 289 by 193 with a tab height of 20 this is 1,21 to 288,192, a page of 287 by 171.
RECT TbsSkinPageControl::PageRect() const {
    // The pages fill the frame below the strip: one pixel of frame at the sides and the bottom.
    return {1, tabHeight_ + 1, Width() - 1, Height() - 1};
}

// Hidden sheets are sized too, but only the active one lays out its children; SetActivePage
// therefore calls this after a page turn.
void TbsSkinPageControl::AlignControls() {
    RECT r = PageRect();
    for (TbsSkinTabSheet* page : Pages()) page->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (activePage_) activePage_->AlignControls();
}

// Painting and clicks both use these rectangles, so tabs are hit where they are drawn. Plain
// captions 30 and 40 wide give tabs of 46 and 56, running from 2 to 48 and from 48 to 104. They
// don't wrap or scroll, and the extra pixel of height overlaps the top line of the page frame.
std::vector<RECT> TbsSkinPageControl::TabRects(HDC dc) const {
    std::vector<RECT> rects;
    const SkinPainter* painter = Painter();
    const SkinElement* tab = Element();
    int x = 2;
    for (TbsSkinTabSheet* page : Pages()) {
        int width;
        if (painter && tab) {
            width = SkinControlPainter(*painter).TabWidth(dc, *tab, page->Caption());
        } else {
            HGDIOBJ old = ::SelectObject(dc, fallbackFont_.Handle());
            SIZE size{};
            ::GetTextExtentPoint32A(dc, page->Caption().c_str(), static_cast<int>(page->Caption().size()), &size);
            ::SelectObject(dc, old);
            width = size.cx + 16;
        }
        rects.push_back({x, 0, x + width, tabHeight_ + 1});
        x += width;
    }
    return rects;
}

bool TbsSkinPageControl::PaintPageBackground(HDC dc, const RECT& rect) const {
    const SkinPainter* painter = Painter();
    const SkinElement* tab = Element();
    if (!painter || !tab) return false;
    // The element's ClientColor is tried first, then its ordinary background; if neither fills,
    // false leaves the painting to the caller.
    if (!painter->FillBackground(dc, rect, *tab, "ClientColor") && !painter->FillBackground(dc, rect, *tab))
        return false;
    return true;
}

// Expects the rectangles from TabRects(), one per page in the same order. The frame is drawn
// before the tabs so that they cover its top line.
void TbsSkinPageControl::PaintPlainTabs(HDC dc, const std::vector<RECT>& tabs) const {
    RECT client{0, 0, Width(), Height()};
    HBRUSH face = ::GetSysColorBrush(COLOR_BTNFACE);
    ::FillRect(dc, &client, face);
    RECT frame{0, tabHeight_, Width(), Height()};
    ::DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
    HGDIOBJ old = ::SelectObject(dc, fallbackFont_.Handle());
    ::SetBkMode(dc, TRANSPARENT);
    std::vector<TbsSkinTabSheet*> pages = Pages();
    for (size_t i = 0; i < tabs.size(); ++i) {
        RECT r = tabs[i];
        // Inactive tabs start two pixels lower, which makes the active one stand out.
        if (pages[i] != activePage_) r.top += 2;
        ::DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        ::DrawTextA(dc, pages[i]->Caption().c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    ::SelectObject(dc, old);
}

void TbsSkinPageControl::PaintBackground(HDC dc, const RECT& rect) {
    std::vector<RECT> tabs = TabRects(dc);
    const SkinPainter* painter = Painter();
    const SkinElement* tab = Element();
    if (!painter || !tab) {
        PaintPlainTabs(dc, tabs);
        return;
    }
    SkinControlPainter skin(*painter);
    RECT client{0, 0, Width(), Height()};
    // Background, strip and page frame go first and the tabs last, since the tabs overlap the
    // frame's top line. The whole control is painted, whatever part was asked for.
    TWinControl::PaintBackground(dc, client);
    skin.DrawTabStrip(dc, {0, 0, Width(), tabHeight_ + 1}, *tab);
    skin.DrawTabClient(dc, {0, tabHeight_, Width(), Height()}, *tab);
    std::vector<TbsSkinTabSheet*> pages = Pages();
    for (size_t i = 0; i < tabs.size(); ++i)
        skin.DrawTab(dc, tabs[i], *tab, pages[i]->Caption(),
                     pages[i] == activePage_ ? SkinState::Active : (Enabled() ? SkinState::Normal : SkinState::Disabled));
}

int TbsSkinPageControl::ActivePageIndex() const {
    std::vector<TbsSkinTabSheet*> pages = Pages();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i] == activePage_) return static_cast<int>(i);
    return -1;
}

LRESULT TbsSkinPageControl::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    // The system tab control's selection messages, so accessibility tools and scripts that
    // drive tab controls can turn our pages too.
    if (msg == TCM_GETCURSEL) return ActivePageIndex();
    if (msg == TCM_SETCURSEL) {
        int previous = ActivePageIndex();
        std::vector<TbsSkinTabSheet*> pages = Pages();
        // The index is unsigned, so a negative one arrives as a huge number and is refused here as
        // well.
        if (wp >= pages.size()) return -1;
        SetActivePage(pages[wp]);
        return previous;
    }
    if (msg == WM_LBUTTONDOWN) {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // The temporary device context lasts until the end of this statement, long enough to
        // measure the captions. Right and bottom edges don't count as inside, so a click on the
        // line shared by two tabs goes to the right-hand one.
        std::vector<RECT> tabs = TabRects(WindowDc(Handle()).get());
        std::vector<TbsSkinTabSheet*> pages = Pages();
        for (size_t i = 0; i < tabs.size(); ++i)
            if (::PtInRect(&tabs[i], p)) {
                SetActivePage(pages[i]);
                return 0;
            }
    }
    return TbsSkinControl::WndProc(msg, wp, lp);
}

bool TbsSkinPageControl::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "ActivePage")) {
        // Only remembered here. A reference to something other than a tab sheet gives nullptr, and
        // Loaded then takes the first page.
        reader.DeferReference(value, [this](TComponent* c) { pendingActive_ = dynamic_cast<TbsSkinTabSheet*>(c); });
    } else if (SameText(name, "TabHeight")) {
        tabHeight_ = reader.Integer(value);
    } else if (name.size() > 12 && SameText(name.substr(0, 12), "DefaultFont.")) {
        return fallbackFont_.ReadProperty(name.substr(12), value, reader);
    } else {
        return TbsSkinControl::ReadProperty(name, value, reader);
    }
    return true;
}

void TbsSkinPageControl::ScaleBy(int multiplier, int divider) {
    TbsSkinControl::ScaleBy(multiplier, divider);
    if (multiplier == divider) return;
    // MulDiv rounds to the nearest whole number; scaling by 120/96 turns a tab height of 20 into
    // 25.
    tabHeight_ = MulDiv(tabHeight_, multiplier, divider);
    fallbackFont_.SetHeight(MulDiv(fallbackFont_.Height(), multiplier, divider));
}

void TbsSkinPageControl::Loaded() {
    TbsSkinControl::Loaded();
    std::vector<TbsSkinTabSheet*> pages = Pages();
    SetActivePage(pendingActive_ ? pendingActive_ : (pages.empty() ? nullptr : pages.front()));
}
