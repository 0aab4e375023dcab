#include "vmfil32/store/text_utils.h"

#include <array>
#include <cstring>

#include "runtime/records/error.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/message_files.h"

bool isSearchNumber(std::string_view s) {
  std::size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  bool digit = false, point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      digit = true;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

bool isSearchWordChar(unsigned char c, bool numeric) {
  if (numeric) return c >= '0' && c <= '9';
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '1' || (c >= 128 && c <= 133);
}

namespace {

// The whole word rule at a hit of n characters starting at index i of b.
bool standsAlone(std::string_view b, std::size_t i, std::size_t n, bool numeric) {
  if (i > 0 && isSearchWordChar(static_cast<unsigned char>(b[i - 1]), numeric)) return false;
  if (i + n < b.size() && isSearchWordChar(static_cast<unsigned char>(b[i + n]), numeric)) return false;
  return true;
}

bool isSuffix(std::string_view w) {
  for (const char* s : {"I", "II", "III", "IV", "V", "l", "ll", "lll", "lV"})
    if (w == s) return true;
  return false;
}

}  // namespace

int32_t AISINB(uint8_t wholeWord, std::string_view aIn, std::string_view bIn) {
  std::string_view a = rt::clipped(aIn);
  std::string_view b = rt::clipped(bIn.substr(0, std::min(bIn.size(), kSearchTextMax)));
  const std::size_t n = a.size(), m = b.size();
  if (n == 0 || n > m) return 0;
  const bool numeric = wholeWord && isSearchNumber(a);

  // Boyer-Moore-Horspool: the shift of the byte under the window's last
  // character is its distance from the end of a (n for bytes not in a).
  std::array<std::size_t, 256> shift;
  shift.fill(n);
  for (std::size_t i = 0; i + 1 < n; ++i) shift[static_cast<unsigned char>(a[i])] = n - 1 - i;

  const char last = a[n - 1];
  for (std::size_t end = n - 1; end < m; end += shift[static_cast<unsigned char>(b[end])]) {
    std::size_t start = end + 1 - n;
    if (b[end] != last || std::memcmp(b.data() + start, a.data(), n) != 0) continue;
    if (!wholeWord || standsAlone(b, start, n, numeric)) return static_cast<int32_t>(start + 1);
  }
  return 0;
}

void ParseName(std::string& lastName, std::string& firstName, std::string_view fullName) {
  std::string_view name = rt::clipped(fullName);
  // Positions below are 0-based; the blank looked for is never the first character.
  std::size_t c = name.size() > 1 ? name.find_last_of(' ') : std::string_view::npos;
  if (c == 0) c = std::string_view::npos;
  if (c == std::string_view::npos) {
    lastName = name;
    firstName.clear();
    return;
  }
  std::string_view last = name.substr(c + 1);
  if (isSuffix(last)) {
    std::size_t d = c > 0 ? name.find_last_of(' ', c - 1) : std::string_view::npos;
    if (d == std::string_view::npos || d == 0) {
      lastName = name;
      firstName.clear();
      return;
    }
    c = d;
    last = name.substr(c + 1);
  }
  lastName = last;
  firstName = name.substr(0, c);
}

namespace {

// The stored text of a message, or "" when there is none; read through the
// MsgText record buffer.
std::string storedText(uint32_t id) {
  MsgText.clear();
  TXT.MSGNUMBER = id;
  return MsgText.get(TXT_IdKey) == rt::NoError ? TXT_MsgText : std::string();
}

}  // namespace

uint8_t DupString(uint8_t kind, uint32_t id1, uint32_t id2) {
  if (kind != DupWithImport && kind != DupStored) return 0;
  OP_CLOSE(OpOpenShared, FnMsgText);  // counted: the caller has it open as a rule
  MsgText.setMemosUnread(false);
  std::string text1 = storedText(id1);
  std::string text2 = kind == DupStored ? storedText(id2) : NHR_MSGTEXT;
  OP_CLOSE(OpCloseCounted, FnMsgText);

  std::string_view t1 = rt::clipped(text1), t2 = rt::clipped(text2);
  std::size_t shorter = std::min(t1.size(), t2.size());
  std::size_t gap = t1.size() > t2.size() ? t1.size() - t2.size() : t2.size() - t1.size();
  return t1.substr(0, shorter) == t2.substr(0, shorter) && gap < 20 ? 1 : 0;
}
