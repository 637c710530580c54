#include "platform/Clipboard.h"

namespace {

// Open for a scope; another program holding it open makes it fail.
class OpenClipboardScope {
public:
    explicit OpenClipboardScope(HWND owner) : open_(::OpenClipboard(owner) != FALSE) {}
    ~OpenClipboardScope() {
        if (open_) ::CloseClipboard();
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    bool IsOpen() const { return open_; }

private:
    bool open_;
};

}  // namespace

std::optional<std::string> ClipboardText(HWND owner) {
    OpenClipboardScope clipboard(owner);
    if (!clipboard.IsOpen()) return std::nullopt;
    HANDLE data = ::GetClipboardData(CF_TEXT);
    if (!data) return std::nullopt;
    const char* text = static_cast<const char*>(::GlobalLock(data));
    if (!text) return std::nullopt;
    // The block may be larger than its text, and a careless writer may leave it unterminated.
    const size_t size = ::GlobalSize(data);
    size_t length = 0;
    while (length < size && text[length] != '\0') ++length;
    std::string result(text, length);
    ::GlobalUnlock(data);
    return result;
}
