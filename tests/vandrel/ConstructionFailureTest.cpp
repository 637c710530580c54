// A dialog that cannot be built reaches the host as the library's structured exception, with
// the failure's message; nothing is shown and the confirmed ID stays as it was.
#include <gtest/gtest.h>
#include <objbase.h>

#include "FrmSearch/FormSearch.h"
#include "tests/support/TimerScript.h"
#include "Vandrel/SearchBoundary.h"
#include "framework/Screen.h"
#include "host/VandrelLibrary.h"
#include "platform/SystemError.h"

namespace {

// Builds the dialog from `definition` through the library's boundary, as ShowSearch does.
bool ShowSearchWith(const std::string& definition, int32_t& result, std::string& failure) {
    return CallCatchingVandrelFailure(
        [&] { return RunSearchDialog([&] { return TFormSearch::Construct(definition); }); }, result, failure);
}

std::string WithServerName(std::string definition, const std::string& serverName) {
    const std::string stored = "ServerName = 'Ombrix.OmbrixCore'";
    definition.replace(definition.find(stored), stored.size(), "ServerName = '" + serverName + "'");
    return definition;
}

}  // namespace

class ConstructionFailure : public ::testing::TestWithParam<int> {};

TEST_P(ConstructionFailure, RaisesTheDocumentedExceptionAndShowsNothing) {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    InitializeLibrary();
    const struct { std::string definition, message; } cases[] = {
        {"object FormSearch: TFormSearch\n object X: TNope\n end\nend", "Class TNope not found"},
        // Worded by the system: "Invalid class string".
        {WithServerName(TFormSearch::DefinitionText(), "Vandrel.NoSuchServer"), SystemErrorText(CO_E_CLASSSTRING)},
    };
    const auto& c = cases[GetParam()];
    SelectedID = "A100";
    bool boxSeen = false;
    TimerScript script({[&] { boxSeen = FindErrorBox() != nullptr; }}, 10);
    int32_t result = 12345;
    std::string failure;
    bool returned = ShowSearchWith(c.definition, result, failure);
    MSG msg;
    for (int i = 0; i < 5; ++i) {
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
        ::Sleep(10);
    }
    EXPECT_FALSE(returned);
    EXPECT_EQ(result, 12345);
    EXPECT_EQ(failure, c.message);
    EXPECT_STREQ(LastFailureText(), c.message.c_str());
    EXPECT_FALSE(boxSeen);
    EXPECT_EQ(SelectedID, "A100");
    EXPECT_TRUE(Screen->Forms().empty()) << "the partly built dialog was not destroyed";
    FinalizeLibrary();
    ::CoUninitialize();
}

INSTANTIATE_TEST_SUITE_P(UnknownClassAndUnregisteredServer, ConstructionFailure, ::testing::Values(0, 1));
