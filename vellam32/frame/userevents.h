// The program's numbered events: the one table lives in the library, whose
// windows post and receive them too.
#pragma once

#include "vmfil32/store/userevents.h"
