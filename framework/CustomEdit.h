#pragma once
// The edit control base: a subclassed system EDIT window, so text input, selection, the
// clipboard, undo and the IME are the system's. Every change of the text, typed or set from
// code, runs Change() and then OnChange; setting the text it already holds runs nothing.
// Text set from code runs Change() in the caller's own call, not from the edit's notification,
// so a failure of a change handler reaches the code that set the text.
#include <string>
#include <utility>

#include "framework/WinControl.h"

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* owner);
    std::string ClassName() const override { return "TCustomEdit"; }

    void SetText(const std::string& text) override;

    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    std::string SelText() const;
    void SelectAll();

    // 0: no limit beyond the system's own.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // Selects the whole text when the edit takes the focus from the keyboard.
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool autoSelect) { autoSelect_ = autoSelect; }
    // 0: the text shows as it is.
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char passwordChar);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase charCase);
    // Set by the user's editing, cleared when the text is set from code.
    bool Modified() const;
    void SetModified(bool modified);

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;

    TNotifyEvent OnChange;

protected:
    // Runs after every change of the text; derived editors react here before OnChange fires.
    virtual void Change();
    virtual bool IsMultiLine() const { return false; }

    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void DoEnter() override;
    // A control whose style bits change after creation is recreated with the same text.
    void RecreateWnd();

private:
    void ApplyPendingSelection();
    std::wstring WideText() const;
    int AnsiOffset(int wideOffset) const;
    int WideOffset(int ansiOffset) const;
    std::pair<int, int> Selection() const;  // start and end in the ANSI text
    void TextChangedByUser();

    int maxLength_ = 0;
    bool readOnly_ = false;
    bool autoSelect_ = true;
    bool hideSelection_ = true;
    bool borderSingle_ = true;
    char passwordChar_ = 0;
    TEditCharCase charCase_ = TEditCharCase::ecNormal;
    bool modified_ = false;          // while there is no window
    int pendingSelStart_ = 0;        // selection asked for while there is no window
    int pendingSelLength_ = 0;
    bool focusingByMouse_ = false;   // a click places the caret; it must not select all
    bool settingText_ = false;       // our own WM_SETTEXT: its notification is not the user's
};
