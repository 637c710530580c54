#pragma once
// The identity of the reference application server.
#include <guiddef.h>

// {91B18300-0B0F-4070-A42F-F4D7C4F1C390}
inline constexpr CLSID CLSID_OmbrixCore = {0x91B18300, 0x0B0F, 0x4070, {0xA4, 0x2F, 0xF4, 0xD7, 0xC4, 0xF1, 0xC3, 0x90}};
inline constexpr const wchar_t* kOmbrixCoreClsidText = L"{91B18300-0B0F-4070-A42F-F4D7C4F1C390}";
inline constexpr const wchar_t* kOmbrixCoreProgId = L"Ombrix.OmbrixCore";

// The providers the server exports.
inline constexpr const wchar_t* kProviderNames[] = {L"DataSetProvider1", L"DataSetProvider2"};
