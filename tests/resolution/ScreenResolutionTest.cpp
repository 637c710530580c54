// The dialog at 96, 120 and 144 pixels per inch: its layout is the designed one scaled, the
// skinned frame goes around the larger client area, and nothing is cut off.
//
// Wine takes the screen resolution from the user's LogPixels setting when a program starts,
// so each resolution of the table runs the dialog's checks (DialogAtThisResolution) in a
// program of its own, started with the setting changed; the setting is put back when that
// program has ended, whatever its outcome.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FrmSearch/FormSearch.h"
#include "framework/Application.h"
#include "framework/Screen.h"
#include "skin/SkinControlPainter.h"
#include "skin/SkinFramePainter.h"
#include "skin/SkinSystemMenu.h"
#include "tests/formsearch/RecordingServerFixture.h"
#include "tests/support/ApplicationPump.h"
#include "tests/support/KeyInput.h"

namespace {

constexpr const char* kResolutionVariable = "VANDREL_TEST_DPI";
constexpr const char* kDesktopKey = "Control Panel\\Desktop";

// The resolution this program was started for; 0 in the program that runs the table.
int RequestedResolution() {
    char text[16] = {};
    DWORD length = ::GetEnvironmentVariableA(kResolutionVariable, text, sizeof text);
    return length > 0 && length < sizeof text ? std::atoi(text) : 0;
}

// The user's LogPixels setting while the scope lasts; then as it was, or absent again.
class ScopedLogPixels {
public:
    explicit ScopedLogPixels(DWORD pixelsPerInch) {
        if (::RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                              &key_, nullptr) != ERROR_SUCCESS)
            return;
        DWORD size = 0;
        if (::RegQueryValueExA(key_, "LogPixels", nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
            previous_.resize(size);
            hadValue_ = ::RegQueryValueExA(key_, "LogPixels", nullptr, &type_, previous_.data(), &size) ==
                        ERROR_SUCCESS;
        }
        set_ = ::RegSetValueExA(key_, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&pixelsPerInch),
                                sizeof pixelsPerInch) == ERROR_SUCCESS;
    }
    ~ScopedLogPixels() {
        if (!key_) return;
        if (hadValue_)
            ::RegSetValueExA(key_, "LogPixels", 0, type_, previous_.data(), static_cast<DWORD>(previous_.size()));
        else
            ::RegDeleteValueA(key_, "LogPixels");
        ::RegCloseKey(key_);
    }
    ScopedLogPixels(const ScopedLogPixels&) = delete;
    ScopedLogPixels& operator=(const ScopedLogPixels&) = delete;
    bool IsSet() const { return set_; }

private:
    HKEY key_ = nullptr;
    DWORD type_ = REG_DWORD;
    std::vector<BYTE> previous_;
    bool hadValue_ = false;
    bool set_ = false;
};

// Runs this program's dialog checks in a new process started for `pixelsPerInch`; its output
// goes where ours does. Returns its exit code.
DWORD RunDialogChecksAt(int pixelsPerInch) {
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = std::string("\"") + self + "\" --gtest_brief=1 --gtest_filter=DialogAtThisResolution.*";
    ::SetEnvironmentVariableA(kResolutionVariable, std::to_string(pixelsPerInch).c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    BOOL started = ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                    &process);
    ::SetEnvironmentVariableA(kResolutionVariable, nullptr);
    if (!started) return 0xFFFFFFFF;
    DWORD code = 0xFFFFFFFE;
    if (::WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0) ::GetExitCodeProcess(process.hProcess, &code);
    else ::TerminateProcess(process.hProcess, code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return code;
}

// The user's LogPixels value as stored, or "(none)".
std::string StoredLogPixels() {
    DWORD value = 0, size = sizeof value;
    if (::RegGetValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return "(none)";
    return std::to_string(value);
}

class ScreenResolution : public ::testing::TestWithParam<int> {};

// Every later program in this prefix runs at the resolution left behind: it must be the one
// found before.
TEST_P(ScreenResolution, TheDialogIsItsDesignScaled) {
    if (RequestedResolution()) GTEST_SKIP() << "the table runs in the first program only";
    const std::string before = StoredLogPixels();
    {
        ScopedLogPixels setting(GetParam());
        ASSERT_TRUE(setting.IsSet());
        EXPECT_EQ(StoredLogPixels(), std::to_string(GetParam()));
        EXPECT_EQ(RunDialogChecksAt(GetParam()), 0u) << "the dialog's checks at " << GetParam()
                                                      << " pixels per inch failed (their output is above)";
    }
    EXPECT_EQ(StoredLogPixels(), before);
}

INSTANTIATE_TEST_SUITE_P(PixelsPerInch, ScreenResolution, ::testing::Values(96, 120, 144));

// ---- The dialog's checks, in a program started at one resolution ----

void PressTab() {
    INPUT inputs[2] = {KeyInput(VK_TAB, false), KeyInput(VK_TAB, true)};
    ::SendInput(2, inputs, sizeof(INPUT));
    Pump();
}

std::string FocusedName() {
    TWinControl* control = TWinControl::FindControl(::GetFocus());
    return control ? control->Name() : "(none)";
}

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A control's rectangle as its window really lies, in `relativeTo`'s client coordinates.
RECT WindowRectIn(HWND wnd, HWND relativeTo) {
    RECT r;
    ::GetWindowRect(wnd, &r);
    ::MapWindowPoints(HWND_DESKTOP, relativeTo, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class DialogAtThisResolution : public RecordingServerFixture {
protected:
    void SetUp() override {
        dpi_ = RequestedResolution();
        if (!dpi_) GTEST_SKIP() << "started by the table of resolutions";
        RecordingServerFixture::SetUp();
        ASSERT_EQ(Screen->PixelsPerInch(), dpi_) << "the program did not start at the requested resolution";
    }
    void TearDown() override {
        if (dpi_) RecordingServerFixture::TearDown();
    }

    // A length at the design resolution as the screen has it, rounded as the controls round.
    int Scaled(int designed) const { return MulDiv(designed, dpi_, 96); }
    RECT Scaled(const RECT& r) const {
        return {Scaled(r.left), Scaled(r.top), Scaled(r.left) + Scaled(r.right - r.left),
                Scaled(r.top) + Scaled(r.bottom - r.top)};
    }

    std::unique_ptr<TFormSearch> ShownDialog() {
        auto dialog = BuildDialog();
        script_.packet = ProductPacket(dialog->ClientDataSet1, {"A100", "A200", "B100"});
        dialog->DoCreate();
        dialog->Show();
        Pump(100);
        return dialog;
    }

    // Every shown control below `parent` lies inside its parent's client area, where its
    // window really is when it has one.
    void ExpectInsideItsParent(TWinControl& parent) {
        RECT area = parent.ClientRect();
        if (parent.HandleAllocated()) ::GetClientRect(parent.Handle(), &area);
        for (TControl* control : parent.Controls()) {
            if (!control->Visible()) continue;
            RECT r = control->BoundsRect();
            auto* windowed = dynamic_cast<TWinControl*>(control);
            if (windowed && windowed->HandleAllocated() && parent.HandleAllocated()) {
                r = WindowRectIn(windowed->Handle(), parent.Handle());
                EXPECT_TRUE(SameRect(r, control->BoundsRect()))
                    << control->Name() << "'s window lies at " << Describe(r) << ", its bounds say "
                    << Describe(control->BoundsRect());
            }
            EXPECT_TRUE(r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom)
                << control->Name() << " at " << Describe(r) << " is not inside " << parent.Name() << "'s "
                << Describe(area);
            if (windowed) ExpectInsideItsParent(*windowed);
        }
    }

    int dpi_ = 0;
};

TEST_F(DialogAtThisResolution, TheClientAreaIsTheDesignedOneScaledAndTheFrameGoesAroundIt) {
    auto dialog = ShownDialog();
    HWND wnd = dialog->Handle();
    RECT client, window;
    ::GetClientRect(wnd, &client);
    ::GetWindowRect(wnd, &window);
    EXPECT_EQ(client.right, Scaled(592));
    EXPECT_EQ(client.bottom, Scaled(409));
    EXPECT_EQ(window.left, 230);  // a screen position: as designed
    EXPECT_EQ(window.top, 166);

    SkinFramePainter frame(*dialog->bsSkinData1->Painter());
    const SkinMargins b = frame.Borders();
    POINT origin{0, 0};
    ::ClientToScreen(wnd, &origin);
    EXPECT_EQ(origin.x - window.left, b.left);
    EXPECT_EQ(origin.y - window.top, b.top);
    EXPECT_EQ(window.right - window.left, client.right + b.left + b.right);
    EXPECT_EQ(window.bottom - window.top, client.bottom + b.top + b.bottom);

    // The caption buttons keep their distance from the frame's ends, measured on the frame
    // laid out at the designed size, and the caption between them grows.
    const SkinFrameLayout designed = frame.Layout({592 + b.left + b.right, 409 + b.top + b.bottom});
    const struct { SkinFrameButton button; LRESULT hit; bool fromRight; } kButtons[] = {
        {SkinFrameButton::Close, HTCLOSE, true},
        {SkinFrameButton::Maximize, HTMAXBUTTON, true},
        {SkinFrameButton::Minimize, HTMINBUTTON, true},
        {SkinFrameButton::RollUp, HTOBJECT, true},
        {SkinFrameButton::SystemMenu, HTSYSMENU, false},
    };
    for (const auto& expected : kButtons) {
        const RECT& r = designed.Button(expected.button);
        ASSERT_LT(r.left, r.right);
        const int centreX = (r.left + r.right) / 2, centreY = (r.top + r.bottom) / 2;
        POINT at{expected.fromRight ? window.right - (designed.window.cx - centreX) : window.left + centreX,
                 window.top + centreY};
        EXPECT_EQ(::SendMessageA(wnd, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)), expected.hit)
            << "at " << at.x << ", " << at.y;
    }
    const int captionY = window.top + (designed.caption.top + designed.caption.bottom) / 2;
    EXPECT_EQ(::SendMessageA(wnd, WM_NCHITTEST, 0, MAKELPARAM((window.left + window.right) / 2, captionY)), HTCAPTION);

    // Rolled up, only the frame is left; rolled down, the scaled client area is back.
    ::SendMessageA(wnd, WM_SYSCOMMAND, kSkinScRollUp, 0);
    ::GetClientRect(wnd, &client);
    ::GetWindowRect(wnd, &window);
    EXPECT_EQ(client.bottom, 0);
    EXPECT_EQ(window.bottom - window.top, b.top + b.bottom);
    ::SendMessageA(wnd, WM_SYSCOMMAND, kSkinScRollUp, 0);
    ::GetClientRect(wnd, &client);
    EXPECT_EQ(client.right, Scaled(592));
    EXPECT_EQ(client.bottom, Scaled(409));
}

TEST_F(DialogAtThisResolution, EveryShownControlOfBothPagesLiesInsideItsParent) {
    auto dialog = ShownDialog();
    for (TbsSkinTabSheet* page : {dialog->bsSkinTabSheet1, dialog->bsSkinTabSheet2}) {
        SCOPED_TRACE(page->Name());
        dialog->bsSkinPageControl1->SetActivePage(page);
        Pump();
        ExpectInsideItsParent(*dialog);
    }
}

// The captioned buttons: their designed rectangles in their panels, and where the panels put
// them in the form at the design resolution. The panels' one-pixel borders do not scale, so
// in the form a button may lie up to two pixels from the scaled place.
TEST_F(DialogAtThisResolution, TheCaptionedButtonsAndTheTabOrderAreTheDesignScaled) {
    auto dialog = ShownDialog();
    dialog->bsSkinPageControl1->SetActivePage(dialog->bsSkinTabSheet2);
    Pump();
    const struct { TControl* button; RECT inPanel, inForm; int tabOrder; } kButtons[] = {
        {dialog->bsSkinMenuSpeedButton1, {373, 8, 440, 33}, {375, 63, 442, 88}, -1},
        {dialog->bsSkinButton3, {443, 8, 502, 33}, {445, 63, 504, 88}, 2},
        {dialog->bsSkinButton4, {505, 8, 564, 33}, {507, 63, 566, 88}, 4},
        {dialog->bsSkinButton1, {208, 8, 283, 33}, {208, 376, 283, 401}, 0},
        {dialog->bsSkinButton2, {304, 8, 379, 33}, {304, 376, 379, 401}, 1},
    };
    HWND form = dialog->Handle();
    for (const auto& expected : kButtons) {
        SCOPED_TRACE(expected.button->Name());
        const RECT inPanel = Scaled(expected.inPanel);
        EXPECT_TRUE(SameRect(expected.button->BoundsRect(), inPanel))
            << Describe(expected.button->BoundsRect()) << " instead of " << Describe(inPanel);
        RECT inForm = expected.button->BoundsRect();
        ::MapWindowPoints(expected.button->Parent()->Handle(), form, reinterpret_cast<POINT*>(&inForm), 2);
        const RECT scaled = Scaled(expected.inForm);
        EXPECT_LE(std::abs(inForm.left - scaled.left), 2) << Describe(inForm) << " near " << Describe(scaled);
        EXPECT_LE(std::abs(inForm.top - scaled.top), 2) << Describe(inForm) << " near " << Describe(scaled);
        EXPECT_EQ(inForm.right - inForm.left, scaled.right - scaled.left);
        EXPECT_EQ(inForm.bottom - inForm.top, scaled.bottom - scaled.top);
        if (expected.tabOrder >= 0) {
            EXPECT_EQ(dynamic_cast<TWinControl*>(expected.button)->TabOrder(), expected.tabOrder);
        }
    }

    // The Tab key's path over the condition page, as at the design resolution.
    dialog->bsSkinButton2->SetFocus();
    Pump();
    std::vector<std::string> visited;
    for (int i = 0; i < 7; ++i) {
        PressTab();
        visited.push_back(FocusedName());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"bsSkinComboBox2", "bsSkinComboBox3", "bsSkinButton3", "bsSkinEdit1",
                                                 "bsSkinButton4", "Memo1", "bsSkinDBGrid2"}));
}

// Text follows the scale: the definition's fonts and the group grid's rows as the rest of the
// design, the skin's fonts and the rows that hold them (grid rows, list entries, menu items) by
// the same ratio against the skin's own sizes. Either way it fits its place.
TEST_F(DialogAtThisResolution, TextReadsAtTheScaleAndFitsItsPlace) {
    auto dialog = ShownDialog();
    EXPECT_EQ(dialog->Font().Height(), MulDiv(-11, dpi_, 96));
    EXPECT_EQ(dialog->bsSkinStdLabel1->Font().Height(), MulDiv(-11, dpi_, 96));
    EXPECT_EQ(dialog->bsSkinPageControl1->TabHeight(), Scaled(20));
    EXPECT_EQ(dialog->DBGrid1->RowHeight(), Scaled(20));

    const SkinPainter& painter = *dialog->bsSkinData1->Painter();
    const SkinElement& grid = *painter.Find("grid");
    const SkinElement& button = *painter.Find("button");
    EXPECT_EQ(dialog->bsSkinDBGrid1->RowHeight(), MulDiv(grid.Int("RowHeight", 0), dpi_, 96));
    LOGFONTA skinFont{};
    ::GetObjectA(painter.Font(button), sizeof skinFont, &skinFont);
    EXPECT_EQ(std::abs(skinFont.lfHeight), MulDiv(button.FindFont("Font")->height, dpi_, 96));

    HDC dc = ::GetDC(nullptr);
    auto extent = [dc](HFONT font, const std::string& text) {
        HGDIOBJ old = ::SelectObject(dc, font);
        SIZE size{};
        ::GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
        ::SelectObject(dc, old);
        return size;
    };
    for (TbsSkinStdLabel* label : {dialog->bsSkinStdLabel1, dialog->bsSkinStdLabel2})
        EXPECT_LE(extent(label->Font().Handle(), label->Caption()).cx, label->Width()) << label->Name();
    for (TControl* control : std::initializer_list<TControl*>{dialog->bsSkinButton1, dialog->bsSkinButton2,
                                                             dialog->bsSkinButton3, dialog->bsSkinButton4}) {
        SIZE text = extent(painter.Font(button), control->Caption());
        EXPECT_LT(text.cx, control->Width()) << control->Name();
        EXPECT_LT(text.cy, control->Height()) << control->Name();
    }
    // One line of each font fits the rows that hold it.
    const struct { const char* rows; HFONT font; int height; } kRows[] = {
        {"group grid", dialog->DBGrid1->Font().Handle(), dialog->DBGrid1->RowHeight()},
        {"product grid", painter.Font(grid), dialog->bsSkinDBGrid1->RowHeight()},
        {"menu items", painter.Font(*painter.Find("menuitem")), SkinControlPainter(painter).MenuItemHeight(false)},
        {"list entries", painter.Font(*painter.Find("listbox")),
         painter.TextRowHeight(painter.Find("listbox")->Int("ItemHeight", 20))},
    };
    for (const auto& rows : kRows) {
        TEXTMETRICA metrics{};
        HGDIOBJ old = ::SelectObject(dc, rows.font);
        ::GetTextMetricsA(dc, &metrics);
        ::SelectObject(dc, old);
        EXPECT_LE(metrics.tmHeight, rows.height) << "the " << rows.rows << " clip their text";
    }
    ::ReleaseDC(nullptr, dc);
}

// Each call of the library builds the dialog anew: the second is scaled from the design as
// the first was, not from the first's scaled geometry.
TEST_F(DialogAtThisResolution, ASecondDialogScalesAsTheFirstDid) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "second dialog" : "first dialog");
        auto dialog = BuildDialog();
        EXPECT_EQ(dialog->ClientWidth(), Scaled(592));
        EXPECT_EQ(dialog->ClientHeight(), Scaled(409));
        const RECT ok = Scaled(RECT{208, 8, 283, 33});
        EXPECT_TRUE(SameRect(dialog->bsSkinButton1->BoundsRect(), ok));
        EXPECT_EQ(dialog->Font().Height(), MulDiv(-11, dpi_, 96));
        EXPECT_EQ(dialog->bsSkinPageControl1->TabHeight(), Scaled(20));
    }
}

}  // namespace
