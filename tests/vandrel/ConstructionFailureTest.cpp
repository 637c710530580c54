// A dialog that cannot be built reaches the host as the library's structured exception, with
// the failure's message; nothing is shown and the confirmed ID stays as it was.
#include <gtest/gtest.h>

#include "FrmSearch/FormSearch.h"
#include "tests/support/TimerScript.h"
#include "Vandrel/SearchBoundary.h"
#include "framework/Screen.h"
#include "host/VandrelLibrary.h"

TEST(ConstructionFailure, RaisesTheDocumentedExceptionAndShowsNothing) {
    InitializeLibrary();
    SelectedID = "A100";
    bool boxSeen = false;
    TimerScript script({[&] { boxSeen = FindErrorBox() != nullptr; }}, 10);
    int32_t result = 12345;
    std::string failure;
    bool returned = CallCatchingVandrelFailure(
        [] {
            return RunSearchDialog([] {
                return TFormSearch::Construct("object FormSearch: TFormSearch\n object X: TNope\n end\nend");
            });
        },
        result, failure);
    MSG msg;
    for (int i = 0; i < 5; ++i) {
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
        ::Sleep(10);
    }
    EXPECT_FALSE(returned);
    EXPECT_EQ(result, 12345);
    EXPECT_EQ(failure, "Class TNope not found");
    EXPECT_FALSE(boxSeen);
    EXPECT_EQ(SelectedID, "A100");
    EXPECT_TRUE(Screen->Forms().empty()) << "the partly built dialog was not destroyed";
    FinalizeLibrary();
}
