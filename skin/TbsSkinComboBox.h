#pragma once
// A pick-only chooser drawn with the skin's "combobox" element: the user picks an entry from a
// drop-down list of up to DropDownCount rows ("listbox") or steps through the entries with the
// keys and the wheel, and cannot type. The shown text is the chosen entry's; the change event
// runs only when the shown text changes.
#include <string>
#include <vector>

#include "skin/TbsSkinControl.h"

class TbsSkinComboList;

class TbsSkinComboBox : public TbsSkinControl {
public:
    explicit TbsSkinComboBox(TComponent* owner);
    std::string ClassName() const override { return "TbsSkinComboBox"; }

    const std::vector<std::string>& Items() const { return items_; }
    void SetItems(std::vector<std::string> items);
    void AddItem(const std::string& item);
    // No entries and none chosen; the shown text empties.
    void ClearItems();

    int ItemIndex() const { return itemIndex_; }
    // -1 chooses none and leaves the text; an index outside the entries changes nothing.
    void SetItemIndex(int index);
    int DropDownCount() const { return dropDownCount_; }

    bool DroppedDown() const;
    void DropDown();
    void CloseUp();

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void Loaded() override;

    TNotifyEvent OnChange;

protected:
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void PaintBackground(HDC dc, const RECT& rect) override;
    void Paint(HDC dc) override;
    bool KeyDown(WORD key, bool shift) override;
    bool KeyPress(char& key) override { return true; }  // nothing can be typed
    void MouseWheel(int delta) override;

private:
    static bool IsStepKey(WORD key);
    // Where a stepping key moves from `from`: previous, next, a page back or forward, within the entries.
    int StepTarget(WORD key, int from) const;
    void Choose(int index);
    void ShowText(const std::string& text);
    void PaintPlain(HDC dc, const RECT& r);
    TbsSkinComboList& List();
    void MouseDownAt(POINT client);
    void MouseMoveAt(POINT client);
    void MouseUpAt(POINT client);
    POINT ToList(POINT client) const;

    std::vector<std::string> items_;
    int itemIndex_ = -1;
    int loadedIndex_ = -1;
    int dropDownCount_ = 8;
    int wheelRest_ = 0;
    bool buttonDown_ = false;
    TbsSkinComboList* list_ = nullptr;
};
