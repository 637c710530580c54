#pragma once
// A windowed control drawn with a skin: the skin data it takes its painter from (SkinData) and
// the skin element it draws (SkinDataName). Without skin data, or when the skin lacks the
// element, the control draws its plain look.
#include <string>

#include "framework/WinControl.h"
#include "skin/SkinPainter.h"
#include "skin/TbsSkinData.h"
#include "skin/TbsSkinDataClient.h"

class TbsSkinControl : public TWinControl, public TbsSkinDataClient {
public:
    TbsSkinControl(TComponent* owner, std::string skinDataName);
    ~TbsSkinControl() override;
    std::string ClassName() const override { return "TbsSkinControl"; }

    TbsSkinData* SkinData() const { return skinData_; }
    void SetSkinData(TbsSkinData* data);
    const std::string& SkinDataName() const { return skinDataName_; }
    void SetSkinDataName(const std::string& name);

    void SkinChanged() override { Invalidate(); }

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    // The painter and the element to draw now, or nullptr for the plain look.
    const SkinPainter* Painter() const;
    const SkinElement* Element() const;
    // The state to draw, in the painter's order: disabled, pressed, hot, focused, normal.
    SkinState DrawState(bool down, bool hot) const;

private:
    TbsSkinData* skinData_ = nullptr;
    std::string skinDataName_;
};
