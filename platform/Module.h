#pragma once
// The module (DLL or program) this code is linked into: its window classes and resources
// belong to it, not to the host program.
#include <windows.h>
#include <string>
#include <vector>

HMODULE ThisModule();
// The bytes of an RCDATA resource of this module; throws Exception when it is missing.
std::vector<unsigned char> ModuleResource(const char* name);
// The folder of the running program's executable, with its last path separator; the files a
// host keeps beside itself go there.
std::string ProcessExecutableFolder();
