// TEdit adds nothing to TCustomEdit but its class name; the pair keeps one file per class.
#include "framework/Edit.h"
