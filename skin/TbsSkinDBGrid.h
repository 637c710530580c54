#pragma once
// TbsSkinDBGrid: the data grid drawn with the skin's "grid" element (SkinDataName) when it has
// a skin, and with the plain look until then. Row height and indicator width come from the
// element when it sets them.
#include <string>

#include "skin/DBGrid.h"
#include "skin/TbsSkinDataClient.h"

class SkinPainter;
class SkinElement;
class TbsSkinData;

class TbsSkinDBGrid : public TDBGrid, public TbsSkinDataClient {
public:
    explicit TbsSkinDBGrid(TComponent* owner) : TDBGrid(owner) {}
    ~TbsSkinDBGrid() override;
    std::string ClassName() const override { return "TbsSkinDBGrid"; }

    const std::string& SkinDataName() const { return skinDataName_; }
    void SetSkinDataName(const std::string& name);
    // The skin data whose skin in force the grid draws with; nullptr: the plain look.
    TbsSkinData* SkinData() const { return skinData_; }
    void SetSkinData(TbsSkinData* data);
    void SkinChanged() override { ApplyElementMetrics(); }
    // A row height the element sets follows the skin's text scale, not the designed one.
    void ScaleBy(int multiplier, int divider) override;

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    void DrawTitleCell(HDC dc, const RECT& r, const std::string& text) override;
    void DrawCorner(HDC dc, const RECT& r) override;
    void DrawIndicatorCell(HDC dc, const RECT& r, bool current) override;
    void DrawDataCell(HDC dc, const RECT& r, const std::string& text, bool currentRow, bool selected) override;
    void DrawEmptyArea(HDC dc, const RECT& r) override;
    HFONT CellFont() override;

private:
    const SkinPainter* Painter() const;
    const SkinElement* Element() const;
    void ApplyElementMetrics();

    std::string skinDataName_ = "grid";
    TbsSkinData* skinData_ = nullptr;
};
