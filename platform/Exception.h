#pragma once
// The failure type of the whole system: every failure is an exception carrying an ANSI message
// in the process's code page. Free of Win32 so the platform-free modules can throw it too.
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

// Raised by a component on behalf of a named component: "Name: message".
inline Exception ComponentError(const std::string& componentName, const std::string& message) {
    return Exception(componentName.empty() ? message : componentName + ": " + message);
}
