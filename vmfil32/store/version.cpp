#include "vmfil32/store/version.h"
