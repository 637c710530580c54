#pragma once
// How a failure leaves ShowSearch: a raised, non-continuable structured exception.
//
//   ExceptionCode          kVandrelFailureCode (0xE0564E44)
//   NumberParameters       2
//   ExceptionInformation[0] address of the failure's message, a zero-terminated ANSI string
//                           in the process's code page, valid while the exception is handled
//   ExceptionInformation[1] length of the message in bytes
#include <windows.h>
#include <string>

constexpr DWORD kVandrelFailureCode = 0xE0564E44;

[[noreturn]] void RaiseFailure(const std::string& message);
