// The standard search state of VELLAM32: what the standard search windows,
// the thread tree and the persons browse leave for a message browse before
// they post it the event that makes it read them. Not locked: one window
// writes it at a time.
#pragma once

#include <cstdint>

#include "runtime/text/str.h"

struct SearchStateGroup {
  uint8_t NewSearch = 0;    // 1 = the standard search restarted at the start of its view
  uint8_t MatchCase = 0;    // 0 = case is ignored
  uint8_t WholeWords = 0;   // non-zero = whole words only
  rt::Str<20> SearchText;   // upper-cased while case is ignored
  uint32_t FoundMsgId = 0;  // the message a browse is asked to show
};

inline SearchStateGroup SearchState;
