#pragma once
// A skinned page control: a strip of tabs, one per tab sheet in the order they were added, and
// the active sheet filling the area below it. A click on a tab makes that page active.
#include <vector>

#include "skin/TbsSkinControl.h"

class TbsSkinTabSheet;

class TbsSkinPageControl : public TbsSkinControl {
public:
    explicit TbsSkinPageControl(TComponent* owner);
    std::string ClassName() const override { return "TbsSkinPageControl"; }

    std::vector<TbsSkinTabSheet*> Pages() const;
    TbsSkinTabSheet* ActivePage() const { return activePage_; }
    void SetActivePage(TbsSkinTabSheet* page);
    int ActivePageIndex() const;
    int TabHeight() const { return tabHeight_; }

    // Called by the sheets when they join or leave.
    void PagesChanged();
    // Fills a page's background with the skin's page colour; false without a skin.
    bool PaintPageBackground(HDC dc, const RECT& rect) const;

    void AlignControls() override;
    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void Loaded() override;
    // The designed tab height and the fall-back tab font scale with the rest of the geometry.
    void ScaleBy(int multiplier, int divider) override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    void PaintBackground(HDC dc, const RECT& rect) override;
    void MouseDown(int button, int x, int y) override {}
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    std::vector<RECT> TabRects(HDC dc) const;
    RECT PageRect() const;
    void PaintPlainTabs(HDC dc, const std::vector<RECT>& tabs) const;

    TbsSkinTabSheet* activePage_ = nullptr;
    TbsSkinTabSheet* pendingActive_ = nullptr;  // the stored active page, applied once loaded
    int tabHeight_ = 20;
    TFont fallbackFont_;
};
