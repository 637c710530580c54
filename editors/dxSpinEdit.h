#pragma once
// A whole-number edit with two step buttons at its right edge. Its text is what counts: the
// value is read from it when needed, and typing only filters characters, so a text outside
// the range stays as typed until the editor rewrites it (on leaving after a change, when the
// maximum changes) or the user steps. A range whose maximum equals its minimum is no limit.
#include <optional>
#include <string>

#include "framework/CustomEdit.h"

class TdxSpinEdit : public TCustomEdit {
public:
    explicit TdxSpinEdit(TComponent* owner);
    std::string ClassName() const override { return "TdxSpinEdit"; }

    int MinValue() const { return minValue_; }
    void SetMinValue(int minValue);
    int MaxValue() const { return maxValue_; }
    // A maximum below the minimum becomes the minimum; a new maximum rewrites the text as
    // its value limited to the range (an unreadable text reads as the minimum).
    void SetMaxValue(int maxValue);
    bool Unlimited() const { return maxValue_ == minValue_; }

    // The text's value limited to the range; an empty or unreadable text reads as the minimum.
    int Value() const;
    void SetValue(int value);

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;

protected:
    void Change() override;
    void DoEnter() override;
    void DoExit() override;
    bool KeyPress(char& key) override;
    bool KeyDown(WORD key, bool shift) override;
    void MouseWheel(int delta) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    enum class SpinButton { none, up, down };

    static std::optional<int> ParseValue(const std::string& text);
    long long Limit(long long value) const;
    // Rewrites the text as its value in plain decimal form, limited to the range.
    void Normalize();
    // Reads the text (an unreadable one as 1), adds `delta` and writes the result back limited.
    void Step(int delta);

    RECT ButtonsRect() const;  // window coordinates
    SpinButton ButtonAt(POINT screenPoint) const;
    void PaintButtons();
    void PressButton(SpinButton button);
    void ReleaseButton();
    void RepeatStep();
    LRESULT NonClientSize(WPARAM wp, LPARAM lp);
    bool IsInOwnForm(HWND wnd);
    static bool Accepts(char key);
    void Paste();

    int minValue_ = 0;
    int maxValue_ = 0;
    bool editedSinceEnter_ = false;  // changed while focused, not yet rewritten
    bool focusStaysInForm_ = false;  // the focus being lost goes to another control of the form
    int wheelDelta_ = 0;  // a part of a notch left from earlier wheel messages
    SpinButton pressed_ = SpinButton::none;
};
