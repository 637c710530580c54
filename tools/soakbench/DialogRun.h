#pragma once
// One dialog's requests on a new server object, as a dialog sends them from its thread: each
// request timed (the COM call, which is what the dialog's thread waits for), its result decoded
// and checked against the script, all of it counted in the tally. A failed request ends its
// action after the reset its data set sends for a refused open (the dialog shows the error and
// its handler stops there); the dialog then goes on with its next action, as the clerk would.
#include "tools/soakbench/DialogScript.h"
#include "tools/soakbench/SoakTally.h"

// Throws Exception only when no server object can be made.
void RunDialog(const DialogScript& script, SoakTally& tally);
