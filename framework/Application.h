#pragma once
// The application object of the library's framework instance: the title used as the caption
// of error boxes, the handler every failure caught at a callback's edge is given to, and the
// handling of one message of the thread's queue.
#include <windows.h>
#include <exception>
#include <functional>
#include <string>

class TApplication {
public:
    TApplication();
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    // Shows the failure in the error box; never throws.
    void HandleException(const std::exception& e) noexcept;
    void ShowException(const std::string& message);

    // Handles one message taken from the queue: keyboard navigation first (Tab between
    // controls), then translation and dispatch.
    void HandleMessage(MSG& msg);

    // The title rule: the host executable's file name without folder and without everything
    // from the first "." on, every character after the first in lower case (HOST.EXE -> Host).
    static std::string TitleFromExePath(const std::string& path);

private:
    bool IsNavigationKey(MSG& msg);
    std::string title_;
};

// The framework instance of this module: created when the library loads.
extern TApplication* Application;
