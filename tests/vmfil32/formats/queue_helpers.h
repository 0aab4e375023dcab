// Line queues for the format tests: one entry per line (longer lines cut
// into 400-character entries, as the readers queue them), and the text of
// a queue's entries back.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "vmfil32/formats/linequeue.h"

namespace fmttest {

inline LineQueue queueOf(std::initializer_list<std::string_view> lines) {
  LineQueue q;
  for (std::string_view l : lines) addSourceLine(q, l);
  return q;
}

inline LineQueue queueOf(const std::vector<std::string>& lines) {
  LineQueue q;
  for (const std::string& l : lines) addSourceLine(q, l);
  return q;
}

// A string of bytes given as numbers, for texts with high or NUL bytes.
inline std::string bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

}  // namespace fmttest
