/*
 * Checks the form framework without running a modal loop: the text of error boxes, the application
 * title, the reading of form definitions, form names and free notifications. For the reader, a
 * form loads a definition text in its constructor and notes which components were bound, while
 * probe components append to one shared event list when they are read, resolved and loaded. That
 * list outlives a single test, so a test that compares it clears it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/ErrorBox.h"
#include "framework/Form.h"
#include "framework/FrameworkClasses.h"
#include "framework/Screen.h"
#include "platform/Exception.h"
#include "tests/support/FrameworkEnvironment.h"

namespace {

// A form read from a definition text, recording what the reader did and in which order.
class RecordingForm : public TForm {
public:
    // Reading has to happen in this constructor's body: by then bound and clicks exist and virtual
    // calls reach the overrides below, which they would not from TForm's own constructor. lists_
    // holds pointers, so the caller's class list must outlive their use.
    RecordingForm(std::string_view text, const ComponentClassList& classes) : TForm(nullptr) {
        lists_ = {&FrameworkComponentClasses(), &classes};
        ReadDefinition(text, lists_);
    }
    void BindMember(const std::string& name, TComponent* component) override { bound.push_back(name); }
    // An empty handler means the name is unknown, which the reader reports as "Method ... not
    // found". The returned handler captures the form and must not be called after it is gone.
    TNotifyEvent FindHandler(const std::string& name) override {
        if (name == "Clicked") return [this](TComponent*) { ++clicks; };
        return {};
    }
    std::vector<std::string> bound;
    int clicks = 0;

private:
    std::vector<const ComponentClassList*> lists_;
};

std::vector<std::string> events;

// A component that refers to another by name and records when it sees what.
class TProbe : public TComponent {
public:
    using TComponent::TComponent;
    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override {
        if (name == "Peer") {
            // The named component may not exist yet, so the pointer is set by a callback later.
            // "read" is recorded after this call returns; a reference resolved on the spot would
            // therefore put "resolved" ahead of it.
            reader.DeferReference(value, [this](TComponent* c) {
                peer = c;
                events.push_back(Name() + " resolved " + c->Name());
            });
            events.push_back(Name() + " read");
            return true;
        }
        return TComponent::ReadProperty(name, value, reader);
    }
    void Loaded() override {
        TComponent::Loaded();
        events.push_back(Name() + " loaded");
    }
    TComponent* peer = nullptr;
};

// The static list stays alive to the end of the program, so forms may keep pointers to it.
const ComponentClassList& ProbeClasses() {
    static const ComponentClassList classes = {ClassEntry<TProbe>("TProbe")};
    return classes;
}

}  // namespace

TEST(ErrorBox, FullStopRule) {
    // A text ending in a full stop, bracket, exclamation mark or blank stays as it is, and so does
    // an empty one. In the last case the final byte 0x7E would be a tilde by itself, but here it
    // is the second half of a double-byte character, so the stop is added.
    struct Case { std::string message, shown; } cases[] = {
        {"Done.", "Done."}, {"Failed (42)", "Failed (42)"}, {"Stop!", "Stop!"}, {"trailing ", "trailing "},
        {"No table", "No table."}, {"", ""}, {"\xB0\xD3\xAB\x7E", "\xB0\xD3\xAB\x7E."},  // ends in a Big5 character
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

TEST(Application, TitleIsTheHostFileNameCapitalisedOnce) {
    // The folder and everything from the first dot on are cut off. The first letter stays as
    // written and the rest turns to small letters: DemoHost gives Demohost, and pos stays pos.
    EXPECT_EQ(TApplication::TitleFromExePath("C:\\shop\\HOST.EXE"), "Host");
    EXPECT_EQ(TApplication::TitleFromExePath("C:\\shop\\pos.main.exe"), "pos");
    EXPECT_EQ(TApplication::TitleFromExePath("Z:\\x\\DemoHost.exe"), "Demohost");
}

TEST(Reader, CreatesInOrderThenResolvesReferencesThenLoads) {
    events.clear();
    RecordingForm form(R"(object Probed: TForm
  object A: TProbe
    Peer = B
  end
  object B: TProbe
    Peer = A
  end
  object Go: TButton
    OnClick = Clicked
  end
end)", ProbeClasses());
    // A names B before B exists, and B names A, which already does; both wait until the whole text
    // is read. The button is no probe and leaves no event, but it does appear in bound.
    std::vector<std::string> expected = {"A read", "B read", "A resolved B", "B resolved A", "A loaded", "B loaded"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(form.bound, (std::vector<std::string>{"A", "B", "Go"}));
    auto* go = dynamic_cast<TButton*>(form.FindComponent("Go"));
    ASSERT_NE(go, nullptr);
    go->Click();
    EXPECT_EQ(form.clicks, 1);
}

TEST(Reader, FailuresNameWhatIsWrong) {
    // The reference to Nobody passes while X is read, because TProbe defers it, and fails when
    // references are resolved. Colour is refused by the base class, to which TProbe hands names it
    // does not know.
    struct Case { const char* text; const char* message; } cases[] = {
        {"object F: TForm\n object X: TNope\n end\nend", "Class TNope not found"},
        {"object F: TForm\n object X: TProbe\n  Colour = 3\n end\nend", "Error reading X.Colour: Property Colour does not exist"},
        {"object F: TForm\n object X: TProbe\n  Peer = Nobody\n end\nend", "Unresolved reference to Nobody in X"},
        {"object F: TForm\n object X: TButton\n  OnClick = Missing\n end\nend", "Error reading X.OnClick: Method Missing not found"},
        {"object F: TForm\n object X: TProbe\n end\n object X: TProbe\n end\nend", "A component named X already exists"},
    };
    for (const Case& c : cases) {
        try {
            RecordingForm form(c.text, ProbeClasses());
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(Form, ALiveFormsNameGetsACounter) {
    // The three forms are alive together, so the names collide; the first keeps the plain name.
    TForm first(nullptr), second(nullptr), third(nullptr);
    first.SetName("FormSearch");
    second.SetName("FormSearch");
    third.SetName("FormSearch");
    EXPECT_EQ(second.Name(), "FormSearch_1");
    EXPECT_EQ(third.Name(), "FormSearch_2");
}

TEST(Component, FreeNotificationTellsTheOtherSide) {
    struct Watcher : TComponent {
        using TComponent::TComponent;
        TComponent* gone = nullptr;
        void Notification(TComponent* c, TOperation op) override { if (op == TOperation::opRemove) gone = c; }
    };
    Watcher watcher(nullptr);
    TComponent* watched = TComponent::Create<TComponent>(nullptr);
    watched->FreeNotification(&watcher);
    TComponent::Free(watched);
    // The watched component is already freed; its address is only compared, not followed.
    EXPECT_EQ(watcher.gone, watched);
}
