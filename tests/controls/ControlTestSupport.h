#pragma once
// Shared by the control tests: a shown form read from a small definition, real input sent
// through the system's input queue, and a count of the beeps the code under test makes.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Form.h"
#include "framework/WinControl.h"

// A form built from a definition naming framework and editor classes; every change handler
// bound as "Changed" records the sender's text at that moment.
class ControlTestForm : public TForm {
public:
    explicit ControlTestForm(std::string_view definition);
    TNotifyEvent FindHandler(const std::string& name) override;
    template <typename T>
    T& Get(const std::string& name) {
        T* found = dynamic_cast<T*>(FindComponent(name));
        if (!found) throw std::runtime_error("no component " + name);
        return *found;
    }
    // Shows the form in front and puts the focus on `control`.
    void ShowAndFocus(TWinControl& control);

    std::vector<std::string> changes;
};

// Dispatches this thread's messages as the modal run does, for about `ms` milliseconds.
void Pump(DWORD ms = 40);

// Keys through SendInput, as the keyboard sends them to the focused window.
void TypeText(const std::string& text);
void PressKey(WORD vk);
// Characters as an input method delivers them (VK_PACKET), whatever the keyboard layout.
void TypeUnicode(const std::wstring& text);
void PressKeyWith(WORD modifier, WORD vk);  // Ctrl+V: PressKeyWith(VK_CONTROL, 'V')
// The mouse through SendInput, at a point of the screen.
void ClickAt(POINT screen);
void TurnWheel(int notches);  // positive: away from the user

// Counts calls of MessageBeep made through this program's import table while it lives.
class BeepCounter {
public:
    BeepCounter();
    ~BeepCounter();
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;
    int Count() const;
};
