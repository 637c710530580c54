/*
 * Runs real modal forms and checks how a run ends and what it leaves behind. ShowModal keeps the
 * thread until the form closes, so each test first queues timer steps that act from inside the
 * run, then calls ShowModal and compares its result with what the steps saw. The test form counts
 * its close events and can be told to fail some of them.
 */
#include <gtest/gtest.h>

#include "framework/Application.h"
#include "framework/Form.h"
#include "framework/Screen.h"
#include "platform/Exception.h"
#include "tests/support/HostWindow.h"
#include "tests/support/TimerScript.h"

namespace {

class TestForm : public TForm {
public:
    TestForm() : TForm(nullptr) {
        SetClientSize(200, 120);
        OnClose = [this](TComponent*) {
            ++closeEvents;
            // The event is counted before it may fail, so failed closes are part of closeEvents.
            if (failCloses > 0) {
                --failCloses;
                throw Exception("Unable to write to C:\\nowhere\\FormSearch.ini");
            }
        };
    }
    int closeEvents = 0;
    int failCloses = 0;
};

// Handles the messages already waiting and returns without waiting for more.
void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
}

}  // namespace

TEST(ModalRun, QuitMessageCancelsWithoutCloseEventAndIsNotPassedOn) {
    HostWindow host;
    TestForm form;
    TimerScript script({[] { ::PostQuitMessage(7); }});
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(form.closeEvents, 0);
    MSG msg;
    // A quit message posted again by the run would be found here. PM_REMOVE also takes it out of
    // the queue, so that it cannot end a later test's run.
    EXPECT_FALSE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit message reached the host";
}

TEST(ModalRun, HostWindowsAreDisabledDuringTheRunAndActiveAgainAfter) {
    HostWindow host;
    TestForm form;
    // Both start with the opposite of the expected value, so the test fails if the step did not
    // run.
    bool hostEnabledDuring = true, formEnabledDuring = false;
    TimerScript script({[&] {
        hostEnabledDuring = ::IsWindowEnabled(host.wnd);
        formEnabledDuring = ::IsWindowEnabled(form.Handle());
        form.SetModalResult(mrOk);
    }});
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_FALSE(hostEnabledDuring);
    EXPECT_TRUE(formEnabledDuring);
    EXPECT_TRUE(::IsWindowEnabled(host.wnd));
    EXPECT_FALSE(::IsWindowVisible(form.Handle()));
    // Lets the messages left over from the closing be handled before the active window is read.
    Pump();
    EXPECT_EQ(::GetActiveWindow(), host.wnd);
}

TEST(ModalRun, CloseRequestsEndWithCancel) {
    // Once as a plain close message and once as the system menu's Close command, each with a fresh
    // form.
    for (UINT how : {0u, 1u}) {
        TestForm form;
        TimerScript script({[&] {
            if (how == 0) ::PostMessageA(form.Handle(), WM_CLOSE, 0, 0);
            else ::PostMessageA(form.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        }});
        EXPECT_EQ(form.ShowModal(), mrCancel);
        EXPECT_EQ(form.closeEvents, 1);
    }
}

TEST(ModalRun, FailingCloseEventIsShownAndTheFormStaysOpenUntilTheNextClose) {
    TestForm form;
    form.failCloses = 1;
    std::string shownText, shownCaption;
    bool openAfterFailure = false, formDisabledUnderBox = false;
    TimerScript script({
        [&] { form.SetModalResult(mrOk); },  // the close event fails and shows the box from this tick
        [&] {
            HWND box = FindErrorBox();
            ASSERT_NE(box, nullptr);
            shownText = ErrorBoxMessage(box);
            shownCaption = WindowText(box);
            // Read while the box is still open; the step posts IDOK only afterwards.
            formDisabledUnderBox = !::IsWindowEnabled(form.Handle());
            ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        },
        [&] {
            // The failed close has taken back the mrOk as well: the form is visible and its result
            // is mrNone again.
            openAfterFailure = ::IsWindowVisible(form.Handle()) && form.ModalResult() == mrNone;
            ::PostMessageA(form.Handle(), WM_CLOSE, 0, 0);
        },
    });
    // The result comes from the second close, not from the mrOk whose close event failed.
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(shownText, "Unable to write to C:\\nowhere\\FormSearch.ini.");
    EXPECT_EQ(shownCaption, Application->Title());
    EXPECT_TRUE(formDisabledUnderBox);
    EXPECT_TRUE(openAfterFailure);
    // The failed close and the one that succeeded.
    EXPECT_EQ(form.closeEvents, 2);
}
