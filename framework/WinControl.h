#pragma once
// A control with a window of its own: children, alignment, focus and tab order, messages.
// Our own controls use one registered window class; controls built on a system class
// (EDIT, for text input, selection, clipboard and IME) subclass it and pass what they do not
// handle to the system's procedure. No C++ exception leaves a window procedure: a failure is
// handed to the application's handler (the error box).
#include <windows.h>
#include <string>
#include <vector>

#include "framework/Control.h"

struct TCreateParams {
    std::string windowClass;  // empty: our own class
    DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    HWND parent = nullptr;
};

// Notifications a parent reflects back to the child control that sent them.
constexpr UINT CN_BASE = WM_APP + 0x3000;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;

// Called when the framework instance ends.
void UnregisterControlWindowClass();

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;
    std::string ClassName() const override { return "TWinControl"; }
    bool IsWindowed() const override { return true; }

    HWND Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }
    void DestroyHandle();
    static TWinControl* FromHandle(HWND wnd);
    // The control of `wnd` or of its nearest ancestor window that is one of ours.
    static TWinControl* FindControl(HWND wnd);

    const std::vector<TControl*>& Controls() const { return controls_; }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop) { tabStop_ = tabStop; }
    virtual bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();
    // The windowed children in tab order, depth first, as Tab visits them.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    // Moves the focus to the next (or previous) tab stop after `current`.
    void SelectNext(TWinControl* current, bool forward);
    // Keys the control keeps for itself instead of letting Tab move the focus.
    virtual bool WantsTabKey() const { return false; }

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    void SetText(const std::string& text) override;
    std::string Text() const override;
    void Invalidate() override;
    void Update();
    // Paints this control's background as it lies behind `child`, into the child's own DC, for
    // children whose faces have transparent corners.
    void PaintBackgroundBehind(HDC dc, const TControl& child);
    // Lays out the aligned children inside the client area.
    virtual void AlignControls();
    // Lays out this control and every windowed control below it, parents first, whether their
    // windows exist yet or not.
    void AlignTree();
    virtual RECT AlignRect() const { return ClientRect(); }
    void ScaleBy(int multiplier, int divider) override;

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void Loaded() override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // The window procedure of every control; protected by the failure edge.
    static LRESULT CALLBACK WindowProcedure(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
    // The same for a subclassed system control, which is a Unicode window.
    static LRESULT CALLBACK SystemWindowProcedure(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
    // Sends a message to the control's window procedure path as if it came from the system.
    LRESULT Perform(UINT msg, WPARAM wp, LPARAM lp);

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateHandle();
    // After the window exists: child windows, fonts, initial state.
    virtual void CreateWnd();
    virtual LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT DefaultHandler(UINT msg, WPARAM wp, LPARAM lp);

    // Drawing of our own class: the background, then Paint, then the window-less children.
    virtual void PaintWindow(HDC dc);
    virtual void PaintBackground(HDC dc, const RECT& rect);
    void PaintControls(HDC dc);

    virtual bool KeyDown(WORD key, bool shift) { return false; }   // true: handled
    virtual bool KeyPress(char& key) { return false; }
    virtual void MouseWheel(int delta) {}
    virtual void DoEnter();
    virtual void DoExit();
    void FontChanged() override;
    void TextChanged() override;
    TControl* ControlAtPos(int x, int y) const;

    HWND handle_ = nullptr;
    WNDPROC systemProcedure_ = nullptr;  // the system class's procedure when subclassed
    bool tabStop_ = false;
    bool doubleBuffered_ = true;

private:
    void CreateChildHandles();
    void PlaceInSiblingOrder();
    LRESULT UnicodeCharacter(WPARAM wp, LPARAM lp);
    LRESULT GuardedWndProc(UINT msg, WPARAM wp, LPARAM lp) noexcept;
    void ApplyFont();
    LRESULT ReflectToChild(UINT msg, WPARAM wp, LPARAM lp, HWND child);

    std::vector<TControl*> controls_;      // children in insertion order
    std::vector<TWinControl*> tabList_;    // windowed children in tab order
    TControl* mouseControl_ = nullptr;     // window-less child under a pressed button
    bool aligning_ = false;
    int pendingTabOrder_ = -1;
};
