/*
 * Holds the geometry, alignment, font and text of a control and tells the parent when one of them
 * affects it. The setters return early when nothing changes; otherwise they store the value, then
 * repaint or ask the parent to realign. ReadProperty mostly writes the fields directly, so loading
 * a definition causes no layout for each property. The font is either a copy of the parent's or
 * the control's own, and parentFont_ records which.
 */
#include "framework/Control.h"

#include "components/DefinitionValue.h"
#include "framework/Form.h"
#include "framework/WinControl.h"
#include "platform/Exception.h"
#include "platform/Text.h"

TControl::TControl(TComponent* owner) : TComponent(owner) {
    font_.OnChange = [this] {
        // A change made to the font directly makes it the control's own, so later calls of
        // SetParent no longer replace it.
        parentFont_ = false;
        FontChanged();
    };
}

TControl::~TControl() {
    if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParentComponent(TComponent* parent) {
    if (auto* windowed = dynamic_cast<TWinControl*>(parent)) SetParent(windowed);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent == this) throw Exception("A control cannot be its own parent");
    if (parent_) parent_->RemoveControl(this);
    parent_ = parent;
    if (parent_) {
        parent_->InsertControl(this);
        if (parentFont_) InheritParentFont();
    }
}

void TControl::InheritParentFont() {
    if (!parent_) return;
    // The handler is taken off during the copy because it clears parentFont_, and an inherited
    // font must not count as the control's own. FontChanged is therefore called by hand
    // afterwards.
    auto saved = std::move(font_.OnChange);
    font_.Assign(parent_->Font());
    font_.OnChange = std::move(saved);
    FontChanged();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    // Invalidated before and after the move, because BoundsRect gives the old area here and the
    // new one below; both need repainting.
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
    Invalidate();
    BoundsChanged();
    RequestParentRealign();
}

void TControl::RequestParentRealign() {
    if (parent_ && align_ != TAlign::alNone && !IsLoading()) parent_->AlignControls();
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    RequestParentRealign();
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (parent_) {
        // The parent is invalidated as a whole, since the control's own Invalidate does nothing
        // once visible_ is false.
        parent_->Invalidate();
        if (align_ != TAlign::alNone && !IsLoading()) parent_->AlignControls();
    }
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Invalidate();
}

bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible()) return false;
    return true;
}

void TControl::SetText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    TextChanged();
}

void TControl::SetColor(COLORREF color) {
    if (color == color_) return;
    color_ = color;
    Invalidate();
}

TCustomForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c->Parent()) c = c->Parent();
    // The topmost control need not be a form; the result is then null, which callers must check.
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

void TControl::Invalidate() {
    if (parent_ && parent_->HandleAllocated() && Visible() && ::IsWindowVisible(parent_->Handle())) {
        RECT r = BoundsRect();
        ::InvalidateRect(parent_->Handle(), &r, FALSE);
    }
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

static TAlign ReadAlign(const DefinitionValue& value) {
    static const struct { const char* name; TAlign align; } kAligns[] = {
        {"alNone", TAlign::alNone}, {"alTop", TAlign::alTop},     {"alBottom", TAlign::alBottom},
        {"alLeft", TAlign::alLeft}, {"alRight", TAlign::alRight}, {"alClient", TAlign::alClient},
    };
    for (const auto& entry : kAligns)
        if (value.IsIdentifier(entry.name)) return entry.align;
    throw Exception("Invalid property value");
}

bool TControl::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "Left")) left_ = reader.Integer(value);
    else if (SameText(name, "Top")) top_ = reader.Integer(value);
    else if (SameText(name, "Width")) width_ = reader.Integer(value);
    else if (SameText(name, "Height")) height_ = reader.Integer(value);
    else if (SameText(name, "Align")) align_ = ReadAlign(value);
    else if (SameText(name, "Visible")) visible_ = reader.Boolean(value);
    else if (SameText(name, "Enabled")) enabled_ = reader.Boolean(value);
    else if (SameText(name, "Caption") || SameText(name, "Text")) SetText(reader.Text(value));
    else if (SameText(name, "Color")) color_ = ReadColor(value);
    else if (SameText(name, "ParentFont")) {
        parentFont_ = reader.Boolean(value);
        if (parentFont_) InheritParentFont();
    } else if (SameText(name, "Hint")) Hint = reader.Text(value);
    else if (name.size() > 5 && SameText(name.substr(0, 5), "Font.")) {
        // The handler is off while one font property is read, and FontChanged then runs once.
        // "Font.Height" reaches the font as "Height".
        auto saved = std::move(font_.OnChange);
        bool ok = font_.ReadProperty(name.substr(5), value, reader);
        font_.OnChange = std::move(saved);
        parentFont_ = false;
        FontChanged();
        return ok;
    } else if (SameText(name, "OnClick")) OnClick = reader.Handler(value);
    else if (SameText(name, "ShowHint") || SameText(name, "ParentColor") || SameText(name, "ParentShowHint") ||
             SameText(name, "Cursor") || SameText(name, "HelpContext"))
        ;  // accepted; no effect in this system
    else return TComponent::ReadProperty(name, value, reader);
    return true;
}

void TControl::ScaleBy(int multiplier, int divider) {
    if (multiplier == divider) return;
    // MulDiv rounds to the nearest whole number: going from 96 to 120, a width of 75 gives 93.75
    // and becomes 94.
    SetBounds(MulDiv(left_, multiplier, divider), MulDiv(top_, multiplier, divider),
              MulDiv(width_, multiplier, divider), MulDiv(height_, multiplier, divider));
    // With parentFont_ on, the font is a copy of the parent's and is left as copied.
    if (!parentFont_) font_.SetHeight(MulDiv(font_.Height(), multiplier, divider));
}
