#pragma once
// The box that shows a failure: its message with the full-stop rule, the application title as
// caption, a stop icon and a single OK button, no owner; the thread's other windows are
// disabled while it is open and the previously active window is activated again after.
#include <string>

// The text shown for a failure message: a full stop is appended when the message is not empty
// and its last byte compares greater than '.', so ".", ")", "!" or a blank get none and a
// letter or the trail byte of a double-byte character gets one.
std::string ErrorBoxText(const std::string& message);
void ShowErrorBox(const std::string& message, const std::string& caption);
