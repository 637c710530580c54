// The settings file: what start-up takes from it, what the close writes, and a file that
// cannot be written.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FrmSearch/FormSearch.h"
#include "FrmSearch/QueryTexts.h"
#include "data/Field.h"
#include "framework/Form.h"
#include "platform/CodePage.h"
#include "tests/formsearch/RecordingServerFixture.h"
#include "tests/support/TimerScript.h"

namespace {

class Settings : public RecordingServerFixture {
protected:
    void WriteSettingsFile(const std::string& text) {
        std::ofstream(SettingsFilePath(), std::ios::binary) << text;
    }
    std::vector<std::string> SettingsLines() {
        std::ifstream in(SettingsFilePath(), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) lines.push_back(line);
        }
        return lines;
    }
    // The group queries sent, in order: they show which handling each setting started.
    std::vector<std::string> GroupTexts() const {
        std::vector<std::string> texts;
        for (const ServerCall& call : script_.calls)
            if (call.provider == L"DataSetProvider2" && call.options == 1) texts.push_back(AnsiFromWide(call.commandText));
        return texts;
    }
    std::string LastText() const { return AnsiFromWide(script_.calls.back().commandText); }

    // The dialog started over rows whose group keys are A'1 and B2.
    std::unique_ptr<TFormSearch> Start() {
        auto dialog = BuildDialog();
        script_.packet = ProductPacket(dialog->ClientDataSet1, {"A'1", "B2"});
        dialog->DoCreate();
        return dialog;
    }
};

std::string Groups(GroupQueryVariant variant, const std::string& field, const std::string& length) {
    return GroupQuery(variant, field, length, "PRODUCT");
}
const auto kField = GroupQueryVariant::FieldChange;
const auto kLength = GroupQueryVariant::LengthChange;
const auto kStart = GroupQueryVariant::StartUp;

}  // namespace

TEST_F(Settings, StoredChoicesRunTheirHandlingInOrderAndOnlyWhereTheyChangeSomething) {
    const std::string f0 = "PROD_ID";
    const std::string f1 = BuildDialog()->ClientDataSet1->Fields(1)->FieldName();
    struct Case {
        const char* file;  // nullptr: no file at all
        std::vector<std::string> groups;
        int quickIndex, conditionIndex;
        const char* lastMemberKey;
    } cases[] = {
        // A first run keeps the definition's length: no re-query, nothing refused.
        {nullptr, {Groups(kField, f0, "1"), Groups(kStart, f0, "1")}, 0, 0, "A''1"},
        {"[FormSearch]\r\nFLENGTH=1\r\n", {Groups(kField, f0, "1"), Groups(kStart, f0, "1")}, 0, 0, "A''1"},
        {"[FormSearch]\r\nFLENGTH=2\r\n",
         {Groups(kField, f0, "1"), Groups(kLength, f0, "2"), Groups(kStart, f0, "2")}, 0, 0, "A''1"},
        // The stored length is used as written, beyond the maximum too.
        {"[FormSearch]\r\nFLENGTH=99\r\n",
         {Groups(kField, f0, "1"), Groups(kLength, f0, "99"), Groups(kStart, f0, "99")}, 0, 0, "A''1"},
        {"[FormSearch]\r\nFLENGTH=2\r\nFieldindex1=1\r\nFieldindex2=5\r\n",
         {Groups(kField, f0, "1"), Groups(kLength, f0, "2"), Groups(kField, f1, "2"), Groups(kStart, f1, "2")}, 1,
         5, "A''1"},
        // No selected entry, or an entry outside the list: the quick-search field stays.
        {"[FormSearch]\r\nFieldindex1=-1\r\nFieldindex2=-1\r\n",
         {Groups(kField, f0, "1"), Groups(kStart, f0, "1")}, -1, -1, "A''1"},
        {"[FormSearch]\r\nFieldindex1=99\r\nFieldindex2=99\r\n",
         {Groups(kField, f0, "1"), Groups(kStart, f0, "1")}, 0, -1, "A''1"},
        // The remembered group is located and its products fetched; an unknown one is not.
        {"[FormSearch]\r\nLOCID=B2\r\n", {Groups(kField, f0, "1"), Groups(kStart, f0, "1")}, 0, 0, "B2"},
        {"[FormSearch]\r\nLOCID=b2\r\n", {Groups(kField, f0, "1"), Groups(kStart, f0, "1")}, 0, 0, "A''1"},
        // Written by hand: names in any case, quotes, other sections and keys.
        {"[Other]\r\nLOCID=A'1\r\n[formsearch]\r\nextra=1\r\nlocid=\"B2\"\r\nFIELDINDEX2=$3\r\nfieldindex1=1z\r\n",
         {Groups(kField, f0, "1"), Groups(kStart, f0, "1")}, 0, 3, "B2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        ::DeleteFileA(SettingsFilePath().c_str());
        if (c.file) WriteSettingsFile(c.file);
        script_.calls.clear();
        auto dialog = Start();
        EXPECT_EQ(GroupTexts(), c.groups);
        EXPECT_EQ(dialog->bsSkinComboBox1->ItemIndex(), c.quickIndex);
        EXPECT_EQ(dialog->bsSkinComboBox2->ItemIndex(), c.conditionIndex);
        EXPECT_EQ(dialog->bsSkinComboBox2->Text(),
                  c.conditionIndex < 0 ? std::string() : dialog->bsSkinComboBox2->Items()[c.conditionIndex]);
        EXPECT_NE(LastText().find(std::string("='") + c.lastMemberKey + "'"), std::string::npos) << LastText();
    }
}

TEST_F(Settings, ARefusedStoredLengthEndsTheStartUpBeforeTheLaterReads) {
    WriteSettingsFile("[FormSearch]\r\nFLENGTH=\r\nFieldindex2=4\r\nLOCID=B2\r\n");
    std::string shown;
    TimerScript script({[&] { shown = DismissErrorBox(); }});
    auto dialog = Start();
    EXPECT_EQ(shown, "Invalid prefix length '': a whole number is required.");
    EXPECT_EQ(dialog->dxSpinEdit1->Text(), "");
    EXPECT_EQ(GroupTexts(), (std::vector<std::string>{Groups(kField, "PROD_ID", "1")}));
    EXPECT_FALSE(dialog->ClientDataSet2->Active());
    EXPECT_EQ(dialog->bsSkinComboBox2->ItemIndex(), -1) << "the condition field is not read";
}

TEST_F(Settings, CloseWritesTheFourKeysInOrderAndKeepsTheRestOfTheFile) {
    {
        auto dialog = Start();
        dialog->bsSkinComboBox2->SetItemIndex(4);
        dialog->ClientDataSet2->Next();  // group B2 current
        dialog->FormClose(dialog.get());
    }
    EXPECT_EQ(SettingsLines(), (std::vector<std::string>{"[FormSearch]", "FLENGTH=1", "Fieldindex1=0",
                                                         "Fieldindex2=4", "LOCID=B2"}));

    WriteSettingsFile("[Other]\r\nkeep=1\r\n[FormSearch]\r\nLOCID=B2\r\nextra=x\r\n");
    {
        auto dialog = Start();
        dialog->dxSpinEdit1->SetText("2");  // the groups again, now of two characters
        dialog->bsSkinComboBox1->SetItemIndex(-1);
        dialog->FormClose(dialog.get());
    }
    EXPECT_EQ(SettingsLines(), (std::vector<std::string>{"[Other]", "keep=1", "[FormSearch]", "LOCID=A'1",
                                                         "extra=x", "FLENGTH=2", "Fieldindex1=-1",
                                                         "Fieldindex2=0"}));
}

TEST_F(Settings, AGroupListThatIsNotOpenLeavesTheRememberedGroup) {
    WriteSettingsFile("[FormSearch]\r\nLOCID=B2\r\n");
    script_.refuse = true;  // the probe fails: start-up never opens the group list
    TimerScript script({[] { DismissErrorBox(); }});
    auto dialog = Start();
    ASSERT_FALSE(dialog->ClientDataSet2->Active());
    dialog->FormClose(dialog.get());
    EXPECT_EQ(SettingsLines(), (std::vector<std::string>{"[FormSearch]", "LOCID=B2", "FLENGTH=1",
                                                         "Fieldindex1=-1", "Fieldindex2=-1"}));
}

TEST_F(Settings, AFileThatCannotBeWrittenKeepsTheDialogOpenOnceThenLetsItClose) {
    // A folder in the file's place: the profile functions cannot write it (root may write a
    // read-only file).
    ASSERT_TRUE(::CreateDirectoryA(SettingsFilePath().c_str(), nullptr));
    auto dialog = Start();
    std::vector<std::string> shown;
    auto dismissBox = [&] { shown.push_back(DismissErrorBox()); };
    bool openAfterFirst = false;
    TimerScript script({
        [&] { dialog->bsSkinButton2Click(dialog->bsSkinButton2); },  // Cancel
        dismissBox,
        [&] { openAfterFirst = ::IsWindowVisible(dialog->Handle()) != FALSE; },
        [&] { dialog->bsSkinButton2Click(dialog->bsSkinButton2); },
        dismissBox,
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    ::RemoveDirectoryA(SettingsFilePath().c_str());
    const std::string message = "Unable to write to " + SettingsFilePath() + ".";
    EXPECT_EQ(shown, (std::vector<std::string>{message, message}));
    EXPECT_TRUE(openAfterFirst);
}
