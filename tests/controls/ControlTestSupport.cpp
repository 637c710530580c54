/*
 * Drives controls the way a user would. Keys, clicks and wheel turns become INPUT records, go
 * through SendInputs into the system queue, and are dispatched by Pump before the helper returns,
 * so a test can check the outcome on its next line. Keys reach whichever window has the focus, so
 * ShowAndFocus has to come first. The beep counter instead redirects this program's import of
 * MessageBeep and keeps its state in globals.
 */
#include "tests/controls/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "editors/EditorClasses.h"
#include "framework/Application.h"
#include "framework/FrameworkClasses.h"
#include "framework/Screen.h"
#include "tests/support/FrameworkEnvironment.h"
#include "tests/support/KeyInput.h"

namespace {

void SendInputs(std::vector<INPUT> inputs) {
    UINT sent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // A smaller count means that the system blocked the input; going on would make the test fail
    // later for an unclear reason.
    if (sent != inputs.size()) throw std::runtime_error("SendInput refused the input");
    Pump();
}

INPUT Mouse(DWORD flags, int data = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = static_cast<DWORD>(data);
    return input;
}

// Globals, because the replacement function receives no context. They hold one redirection, so
// only one BeepCounter may live at a time.
int beeps = 0;
void** beepSlot = nullptr;
void* systemBeep = nullptr;

BOOL WINAPI CountingMessageBeep(UINT) {
    ++beeps;
    return TRUE;
}

// The import table entry through which this program calls `function` of `dll`.
void** FindImportSlot(const char* dll, void* function) {
    // Addresses in the headers are offsets from where the module was loaded, so each is added to
    // this base.
    auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleA(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // Both tables end with a zeroed entry. Once the program is loaded, the thunks hold the real
    // function addresses, so a slot is found by comparing them with `function`.
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        if (::lstrcmpiA(reinterpret_cast<char*>(base + d->Name), dll) != 0) continue;
        for (auto* t = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); t->u1.Function; ++t)
            if (reinterpret_cast<void*>(t->u1.Function) == function) return reinterpret_cast<void**>(&t->u1.Function);
    }
    return nullptr;
}

// The import table may be in read-only memory, so the page is made writable for the one store and
// then gets its old protection back.
void WriteSlot(void** slot, void* value) {
    DWORD old = 0;
    ::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
    *slot = value;
    ::VirtualProtect(slot, sizeof *slot, old, &old);
}

}  // namespace

ControlTestForm::ControlTestForm(std::string_view definition) : TForm(nullptr) {
    static const std::vector<const ComponentClassList*> classes = {&FrameworkComponentClasses(),
                                                                   &EditorComponentClasses()};
    ReadDefinition(definition, classes);
}

TNotifyEvent ControlTestForm::FindHandler(const std::string& name) {
    if (name == "Changed")
        return [this](TComponent* sender) { changes.push_back(static_cast<TControl*>(sender)->Text()); };
    return {};
}

void ControlTestForm::ShowAndFocus(TWinControl& control) {
    Show();
    control.SetFocus();
    Pump();
    // Injected keys go to the focused window; without this check they could land in a different
    // one.
    if (::GetFocus() != control.Handle()) throw std::runtime_error("the focus did not reach " + control.Name());
}

void Pump(DWORD ms) {
    DWORD end = ::GetTickCount() + ms;
    for (;;) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) Application->HandleMessage(msg);
        // The signed difference stays right when the tick counter wraps. With a start at
        // 0xFFFFFFF0 and 40 ms, end is 0x18; at 0xFFFFFFFA the subtraction gives 0x1E, so 30 ms
        // are left.
        LONG left = static_cast<LONG>(end - ::GetTickCount());
        if (left <= 0) break;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
    }
}

void TypeText(const std::string& text) {
    std::vector<INPUT> inputs;
    for (char c : text) {
        SHORT scan = ::VkKeyScanA(c);
        if (scan == -1) throw std::runtime_error(std::string("no key types ") + c);
        // The low byte is the key and bit 0 of the high byte says that Shift is needed, so 'A'
        // becomes Shift down, A down, A up, Shift up.
        WORD vk = LOBYTE(scan);
        bool shift = (HIBYTE(scan) & 1) != 0;
        if (shift) inputs.push_back(KeyInput(VK_SHIFT, false));
        inputs.push_back(KeyInput(vk, false));
        inputs.push_back(KeyInput(vk, true));
        if (shift) inputs.push_back(KeyInput(VK_SHIFT, true));
    }
    SendInputs(inputs);
}

void PressKey(WORD vk) { SendInputs({KeyInput(vk, false), KeyInput(vk, true)}); }

void TypeUnicode(const std::wstring& text) {
    std::vector<INPUT> inputs;
    // Each UTF-16 unit gets its own press and release; a character outside the basic plane goes
    // out as its two surrogates.
    for (wchar_t c : text)
        for (DWORD flags : {DWORD{KEYEVENTF_UNICODE}, DWORD{KEYEVENTF_UNICODE | KEYEVENTF_KEYUP}}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = c;
            input.ki.dwFlags = flags;
            inputs.push_back(input);
        }
    SendInputs(inputs);
}

void PressKeyWith(WORD modifier, WORD vk) {
    SendInputs({KeyInput(modifier, false), KeyInput(vk, false), KeyInput(vk, true), KeyInput(modifier, true)});
}

void ClickAt(POINT screen) {
    ::SetCursorPos(screen.x, screen.y);
    // The button events have no position of their own and act where the cursor was just placed.
    SendInputs({Mouse(MOUSEEVENTF_LEFTDOWN), Mouse(MOUSEEVENTF_LEFTUP)});
}

void TurnWheel(int notches) { SendInputs({Mouse(MOUSEEVENTF_WHEEL, notches * WHEEL_DELTA)}); }

BeepCounter::BeepCounter() {
    systemBeep = reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("user32.dll"), "MessageBeep"));
    beepSlot = FindImportSlot("user32.dll", systemBeep);
    // Without a slot nothing would be redirected, and a count of 0 would look like silence.
    if (!beepSlot) throw std::runtime_error("MessageBeep is not imported by this program");
    WriteSlot(beepSlot, reinterpret_cast<void*>(&CountingMessageBeep));
    beeps = 0;
}

// Puts the system function back, so later beeps sound again and are not counted.
BeepCounter::~BeepCounter() { WriteSlot(beepSlot, systemBeep); }

int BeepCounter::Count() const { return beeps; }
