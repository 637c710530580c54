#pragma once
// The server DLL's module state: its handle and the count that DllCanUnloadNow reads.
#include <windows.h>

#include <string>

HMODULE ServerModule();
// The DLL's full path, and its folder with a trailing backslash.
std::wstring ServerModulePath();
std::wstring ServerModuleFolder();
void ModuleAddRef();
void ModuleRelease();
