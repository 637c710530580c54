#pragma once
// A visible element of a form: geometry, alignment, visibility, caption, font and colour.
// TControl itself has no window; its parent paints it and routes the mouse to it.
#include <windows.h>
#include <string>

#include "components/Component.h"
#include "components/Reader.h"
#include "framework/Font.h"

class TWinControl;
class TCustomForm;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;
    std::string ClassName() const override { return "TControl"; }

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    void SetParentComponent(TComponent* parent) override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    RECT BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    virtual void SetBounds(int left, int top, int width, int height);
    RECT ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }
    virtual int ClientWidth() const { return width_; }
    virtual int ClientHeight() const { return height_; }

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    // Visible here and in every parent up to the form.
    bool Showing() const;

    // The caption of labels, buttons and panels; the text of edits.
    virtual std::string Text() const { return text_; }
    virtual void SetText(const std::string& text);
    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& caption) { SetText(caption); }

    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    bool ParentFont() const { return parentFont_; }
    COLORREF Color() const { return color_; }
    void SetColor(COLORREF color);

    TCustomForm* ParentForm() const;
    // Takes the parent's font while ParentFont is on.
    void InheritParentFont();
    virtual bool IsWindowed() const { return false; }

    virtual void Invalidate();
    // Draws a window-less control into its parent's DC, origin at the control's top-left.
    virtual void Paint(HDC dc) {}

    // Mouse routed from the parent to a window-less control (client coordinates).
    virtual void MouseDown(int button, int x, int y) {}
    virtual void MouseUp(int button, int x, int y) {}
    virtual void Click();

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    // Scales position and size from the design resolution to the screen's.
    virtual void ScaleBy(int multiplier, int divider);

    TNotifyEvent OnClick;
    std::string Hint;

protected:
    virtual void TextChanged() { Invalidate(); }
    virtual void BoundsChanged() {}
    virtual void FontChanged() { Invalidate(); }
    void RequestParentRealign();

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::string text_;
    TFont font_;
    bool parentFont_ = true;
    COLORREF color_ = 0x8000000F;

private:
    TWinControl* parent_ = nullptr;
    TAlign align_ = TAlign::alNone;
    bool visible_ = true;
    bool enabled_ = true;
};
