#include "VandrelCheck/HostFolder.h"

#include <windows.h>

#include "platform/CodePage.h"
#include "platform/SystemError.h"

namespace {

std::string LastErrorText() { return Utf8FromAnsi(SystemErrorText(::GetLastError())); }

}  // namespace

HostFolder::HostFolder(std::wstring folder) : folder_(std::move(folder)) {
    if (folder_.empty()) folder_ = L".\\";
    if (folder_.back() != L'\\' && folder_.back() != L'/') folder_ += L'\\';
}

bool HostFolder::HasFile(const wchar_t* name) const {
    DWORD attributes = ::GetFileAttributesW((folder_ + name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool HostFolder::SettingsWritable(std::string& reason) const {
    std::wstring settings = folder_ + L"FormSearch.ini";
    HANDLE file;
    if (HasFile(L"FormSearch.ini")) {
        file = ::CreateFileW(settings.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    } else {
        file = ::CreateFileW(settings.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) {
        reason = LastErrorText();
        return false;
    }
    ::CloseHandle(file);
    return true;
}

bool ReadLargeAddressAware(const std::wstring& executable, bool& aware, std::string& reason) {
    HANDLE file = ::CreateFileW(executable.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = LastErrorText();
        return false;
    }
    IMAGE_DOS_HEADER dos{};
    IMAGE_FILE_HEADER header{};
    DWORD signature = 0, read = 0;
    bool ok = ::ReadFile(file, &dos, sizeof dos, &read, nullptr) && read == sizeof dos &&
              dos.e_magic == IMAGE_DOS_SIGNATURE &&
              ::SetFilePointer(file, dos.e_lfanew, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
              ::ReadFile(file, &signature, sizeof signature, &read, nullptr) && read == sizeof signature &&
              signature == IMAGE_NT_SIGNATURE && ::ReadFile(file, &header, sizeof header, &read, nullptr) &&
              read == sizeof header;
    ::CloseHandle(file);
    if (!ok) {
        reason = "not a Windows executable";
        return false;
    }
    aware = (header.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE) != 0;
    return true;
}
