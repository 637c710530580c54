#pragma once
// A skinned single-line edit: the system's edit for typing, selection and the IME, inside a
// frame drawn from the skin element ("edit") in its normal or focused state.
#include <string>

#include "framework/CustomEdit.h"
#include "skin/TbsSkinDataClient.h"

class TbsSkinData;

class TbsSkinEdit : public TCustomEdit, public TbsSkinDataClient {
public:
    explicit TbsSkinEdit(TComponent* owner);
    ~TbsSkinEdit() override;
    std::string ClassName() const override { return "TbsSkinEdit"; }

    void SetSkinData(TbsSkinData* data);
    void SkinChanged() override;

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void PaintFrame();
    void ApplySkinFont();

    TbsSkinData* skinData_ = nullptr;
    std::string skinDataName_ = "edit";
    UniqueBrush background_;
};
