#pragma once
// The screen object: the forms alive, the active form and the control with the focus.
#include <string>
#include <vector>

class TCustomForm;
class TWinControl;

class TScreen {
public:
    TScreen();
    const std::vector<TCustomForm*>& Forms() const { return forms_; }
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    bool IsFormNameUsed(const std::string& name, const TCustomForm* except) const;

    TCustomForm* ActiveForm() const;
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control) { activeControl_ = control; }
    int PixelsPerInch() const { return pixelsPerInch_; }

private:
    std::vector<TCustomForm*> forms_;
    TWinControl* activeControl_ = nullptr;
    int pixelsPerInch_ = 96;
};

extern TScreen* Screen;

// Creates and destroys this module's framework instance (the application and screen objects).
void CreateFrameworkInstance();
void DestroyFrameworkInstance();
