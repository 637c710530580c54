/*
 * Converts BStr to and from ANSI text; a null BSTR yields an empty string.
 */
#include "platform/BStr.h"

#include "platform/CodePage.h"

BStr BStr::FromAnsi(std::string_view ansi) { return BStr(WideFromAnsi(ansi)); }

std::string BStr::ToAnsi() const { return AnsiFromWide(View()); }
