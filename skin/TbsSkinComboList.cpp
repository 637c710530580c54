#include "skin/TbsSkinComboList.h"

#include <algorithm>

#include "skin/SkinControlPainter.h"

namespace {
constexpr int kPlainRowHeight = 16;
}

TbsSkinComboList::TbsSkinComboList(TComponent* owner) : TWinControl(owner) {}

const SkinElement* TbsSkinComboList::Element() const { return painter_ ? painter_->Find("listbox") : nullptr; }

void TbsSkinComboList::SetRows(const std::vector<std::string>* items, int visibleRows) {
    items_ = items;
    visibleRows_ = std::max(1, visibleRows);
    top_ = 0;
    highlight_ = -1;
}

int TbsSkinComboList::RowHeight() const {
    const SkinElement* list = Element();
    return list ? list->Int("ItemHeight", 20) : kPlainRowHeight;
}

int TbsSkinComboList::ListHeight(int rows) const {
    RECT outer{0, 0, 100, 100};
    RECT inner{1, 1, 99, 99};
    if (const SkinElement* list = Element()) inner = painter_->Inside(*list, "Frame", outer);
    return rows * RowHeight() + (inner.top - outer.top) + (outer.bottom - inner.bottom);
}

RECT TbsSkinComboList::RowsArea() const {
    RECT r{};
    if (handle_) ::GetClientRect(handle_, &r);
    if (const SkinElement* list = Element()) return painter_->Inside(*list, "Frame", r);
    ::InflateRect(&r, -1, -1);
    return r;
}

void TbsSkinComboList::SetHighlight(int index) {
    highlight_ = index;
    if (index >= 0) {
        if (index < top_) top_ = index;
        if (index >= top_ + visibleRows_) top_ = index - visibleRows_ + 1;
    }
    Invalidate();
}

void TbsSkinComboList::ScrollBy(int rows) {
    int count = items_ ? static_cast<int>(items_->size()) : 0;
    top_ = std::clamp(top_ + rows, 0, std::max(0, count - visibleRows_));
    Invalidate();
}

int TbsSkinComboList::RowAt(POINT client) const {
    RECT area = RowsArea();
    if (!items_ || !::PtInRect(&area, client)) return -1;
    int row = top_ + (client.y - area.top) / RowHeight();
    return row < static_cast<int>(items_->size()) ? row : -1;
}

void TbsSkinComboList::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.style = WS_POPUP | WS_CLIPSIBLINGS;
    params.exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    params.parent = owner_;
}

void TbsSkinComboList::Popup(const RECT& anchor, HWND owner) {
    int count = items_ ? static_cast<int>(items_->size()) : 0;
    int rows = std::clamp(count, 1, visibleRows_);
    if (owner_ != owner && HandleAllocated()) DestroyHandle();
    owner_ = owner;
    HWND wnd = Handle();
    ::SetWindowPos(wnd, HWND_TOPMOST, anchor.left, anchor.bottom, anchor.right - anchor.left, ListHeight(rows),
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate();
}

void TbsSkinComboList::Close() {
    if (HandleAllocated()) ::ShowWindow(handle_, SW_HIDE);
}

bool TbsSkinComboList::IsOpen() const { return handle_ && ::IsWindowVisible(handle_); }

LRESULT TbsSkinComboList::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;  // the chooser keeps the focus
    return TWinControl::WndProc(msg, wp, lp);
}

void TbsSkinComboList::PaintBackground(HDC dc, const RECT& rect) {
    RECT client;
    ::GetClientRect(handle_, &client);
    if (const SkinElement* list = Element()) {
        SkinControlPainter(*painter_).DrawListFrame(dc, client, *list);
        return;
    }
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
    ::FrameRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOWFRAME));
}

void TbsSkinComboList::Paint(HDC dc) {
    if (!items_) return;
    RECT area = RowsArea();
    const SkinElement* list = Element();
    HGDIOBJ old = ::SelectObject(dc, Font().Handle());
    int height = RowHeight();
    for (int row = top_; row < static_cast<int>(items_->size()) && row < top_ + visibleRows_; ++row) {
        RECT r{area.left, area.top + (row - top_) * height, area.right, area.top + (row - top_ + 1) * height};
        const std::string& text = (*items_)[row];
        if (list) {
            SkinControlPainter(*painter_).DrawListItem(dc, r, *list, text, row == highlight_ ? SkinState::Active
                                                                                                : SkinState::Normal);
            continue;
        }
        bool on = row == highlight_;
        ::FillRect(dc, &r, ::GetSysColorBrush(on ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(on ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT t = r;
        t.left += 2;
        ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    ::SelectObject(dc, old);
}
