#pragma once
// What the dialog needs of the host's side: its folder (Vandrel.dll beside the executable, the
// settings file FormSearch.ini writable there) and, given the executable, whether it is linked
// large-address-aware.
#include <string>

class HostFolder {
public:
    // `folder` with or without its last separator.
    explicit HostFolder(std::wstring folder);
    const std::wstring& Path() const { return folder_; }
    bool HasFile(const wchar_t* name) const;
    // True when FormSearch.ini can be written there (an existing one is opened for writing and
    // left as it is; otherwise a file is made and deleted again). `reason` says why not.
    bool SettingsWritable(std::string& reason) const;

private:
    std::wstring folder_;  // ends with a separator
};

// The executable's IMAGE_FILE_LARGE_ADDRESS_AWARE flag; false with `reason` when the file is
// not a Windows executable that can be read.
bool ReadLargeAddressAware(const std::wstring& executable, bool& aware, std::string& reason);
