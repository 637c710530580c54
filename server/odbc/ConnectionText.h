#pragma once
// ODBC connection strings as the server shows them: never with the password. No platform here;
// builds natively too.
#include <string>
#include <string_view>

// The text with the value of every PWD= and Password= key (any letter case, braced or not)
// replaced by ***: for a connection string, and for a driver's message that may quote one.
std::string MaskPasswords(std::string_view text);
