// The path dialog NewPath as a modal window over PathDialogLogic, on the
// caller's thread, before the main frame exists.
#pragma once

#include <cstdint>

#include "vmfil32/forms/pathdialog.h"

// Shows the dialog of the mode. 1 when the user confirmed an existing
// directory with OK: it is stored (item set and saved) and the mode's
// global holds it. 0 when the dialog was left otherwise (the second button,
// Escape, the close box): nothing is stored then. Any other mode gives 0
// and shows nothing. The caller ends the program on 0.
uint8_t NewPath(uint8_t mode);
