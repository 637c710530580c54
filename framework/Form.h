#pragma once
// A top-level form built from a dialog definition, with its create and close events, the
// dialog result and the modal run.
#include <string>
#include <string_view>
#include <vector>

#include "components/ComponentClass.h"
#include "components/Reader.h"
#include "framework/WinControl.h"

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

class TCustomForm : public TWinControl, public TDefinitionRoot {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;
    std::string ClassName() const override { return "TCustomForm"; }

    // A second live form of the same name gets "_1", "_2", ... appended.
    void SetName(const std::string& name) override;

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    // Runs the form modally on the calling thread and returns the final result.
    int ShowModal();
    bool IsModal() const { return modal_; }
    void Show();
    void Hide();
    // The user's or the system's request to close: in a modal run, the cancel result.
    void Close();

    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);
    void FocusControl(TWinControl* control);

    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientSize(int width, int height);
    RECT AlignRect() const override;
    int DesignPixelsPerInch() const { return designPixelsPerInch_; }

    // Runs the create event; a failure in it is shown and the form goes on.
    void DoCreate();
    // Runs the close event; a failure in it propagates (the modal run shows it).
    void DoClose();

    TNotifyEvent OnCreate;
    TNotifyEvent OnClose;
    TNotifyEvent OnShow;

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void Loaded() override;

    // TDefinitionRoot: forms bind nothing by default.
    void BindMember(const std::string& name, TComponent* component) override {}
    TNotifyEvent FindHandler(const std::string& name) override { return {}; }

    // Window style bits the skin form takes away: the caption and the border icons.
    void SetOwnCaption(bool hasCaption, bool hasBorderIcons);

protected:
    // Reads a definition into this form: components, settings, references, then Loaded (where
    // the form scales to the screen), then the alignment of the whole tree.
    void ReadDefinition(std::string_view text, const std::vector<const ComponentClassList*>& classes);
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void CloseModal();
    void ScaleToScreen();

    int modalResult_ = mrNone;
    bool modal_ = false;
    TWinControl* activeControl_ = nullptr;
    int clientWidth_ = 0, clientHeight_ = 0;
    int designPixelsPerInch_ = 96;
    bool systemMenu_ = true, minimizeBox_ = true, maximizeBox_ = true;
    bool ownCaption_ = true;
    bool sizeable_ = true;
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
    std::string ClassName() const override { return "TForm"; }
};
