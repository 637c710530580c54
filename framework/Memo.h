#pragma once
// A multi-line edit: the whole text with CR LF line breaks, its lines, and appending a line.
// Lines are the text's own, split at CR LF; word wrapping only changes how they show.
#include <string>

#include "framework/CustomEdit.h"

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TCustomEdit {
public:
    explicit TMemo(TComponent* owner);
    std::string ClassName() const override { return "TMemo"; }

    // An empty text has no lines; a text ending with a line break has no empty last line.
    int LineCount() const;
    // The text of line `index` without its break; empty for an index with no line.
    std::string Line(int index) const;
    // Makes `line` the last line: on an empty text or one ending with CR LF the line and a
    // line break are added, otherwise a line break and then the line.
    void AppendLine(const std::string& line);
    void Clear() { SetText(std::string()); }

    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle scrollBars);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    // Enter starts a new line (otherwise it is left to the form).
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool wantReturns);
    // Tab types a tab character instead of moving the focus.
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool wantTabs) { wantTabs_ = wantTabs; }
    bool WantsTabKey() const override { return wantTabs_; }

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;

protected:
    bool IsMultiLine() const override { return true; }
    void CreateParams(TCreateParams& params) override;

private:
    TScrollStyle scrollBars_ = TScrollStyle::ssNone;
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
};
