#pragma once
// The lead bytes of the process's ANSI code page (all false in a single-byte code page).
#include "data/LocateMatch.h"

LeadByteTable AnsiLeadBytes();
