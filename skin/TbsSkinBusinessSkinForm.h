#pragma once
// The skin form: a non-visual component of a form that takes the window's own caption and
// border icons away and from then on draws the frame, the caption (the form's caption as
// title) and the caption buttons with the skin in force. It hooks the form's window with a
// subclass; the form's client area keeps its size (the designed one, scaled to the screen)
// and the window grows by the frame.
// Its system menu (the caption's left button, a right click on the caption, Alt+Space) is
// drawn with the menu skin data and performs its items as WM_SYSCOMMAND.
#include <windows.h>

#include <optional>
#include <string>

#include "components/Component.h"
#include "skin/SkinFramePainter.h"
#include "skin/SkinSystemMenu.h"
#include "skin/TbsSkinData.h"
#include "skin/TbsSkinDataClient.h"

class TCustomForm;

class TbsSkinBusinessSkinForm : public TComponent, public TbsSkinDataClient {
public:
    explicit TbsSkinBusinessSkinForm(TComponent* owner);
    ~TbsSkinBusinessSkinForm() override;
    std::string ClassName() const override { return "TbsBusinessSkinForm"; }

    TbsSkinData* SkinData() const { return skinData_; }
    void SetSkinData(TbsSkinData* data);
    TbsSkinData* MenusSkinData() const { return menusSkinData_; }
    bool RolledUp() const { return rolledUp_; }

    void SkinChanged() override;
    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    static LRESULT CALLBACK SubclassProcedure(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
    LRESULT FrameProc(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Default(UINT msg, WPARAM wp, LPARAM lp);

    void Hook(TCustomForm& form);
    void Unhook();
    const SkinPainter* Painter() const;
    SkinMargins Borders() const;
    SkinFrameLayout Layout() const;
    // Sizes the window to the client size plus the frame.
    void FitWindow(int clientWidth, int clientHeight);
    void PaintFrame();
    void CalcClient(RECT& window) const;
    LRESULT HitTest(POINT screen) const;
    std::optional<SkinFrameButton> ButtonAtScreen(POINT screen) const;
    void PressButton(SkinFrameButton button);
    void TrackPointer(POINT screen, bool released);
    void SetHot(std::optional<SkinFrameButton> button);
    void Perform(SkinFrameButton button);
    void ToggleRollUp();
    // Where Alt+Space and the system-menu button open the menu: below that button.
    POINT SystemMenuPoint() const;
    void ShowSystemMenu(POINT screen, bool rightButton);
    // The system commands the skinned frame performs itself; false leaves one to the window.
    bool SystemCommand(WPARAM command, LPARAM lp);

    TbsSkinData* skinData_ = nullptr;
    TbsSkinData* menusSkinData_ = nullptr;
    TCustomForm* form_ = nullptr;
    HWND wnd_ = nullptr;
    bool active_ = true;
    bool rolledUp_ = false;
    int restoredHeight_ = 0;
    std::optional<SkinFrameButton> hot_;
    std::optional<SkinFrameButton> pressed_;
    bool pressedInside_ = false;
    const SkinSystemMenu* systemMenu_ = nullptr;  // while it is up
};
