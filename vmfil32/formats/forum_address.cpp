#include "vmfil32/formats/forum_address.h"

#include <algorithm>

#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/formats/textbits.h"
#include "vmfil32/store/text_utils.h"

using vm::fmt::at;
using vm::fmt::isNumeric;
using vm::fmt::sub;
using vm::fmt::trimTrailing;

namespace {

constexpr char kBar = '\xB3';  // the vertical bar of code page 850

struct Split {
  std::string address, name;
};

// The last blank or byte 179 at or before position `to` and not before
// `from` (1-based); 0 when none.
std::size_t lastGap(std::string_view t, std::size_t from, std::size_t to) {
  for (std::size_t p = std::min(to, t.size()); p >= from && p >= 1; --p)
    if (t[p - 1] == ' ' || t[p - 1] == kBar) return p;
  return 0;
}

bool csinet(std::string_view t, Split& s) {
  const int32_t p = AISINB(1, "CSINET", t);
  if (p == 0) return false;
  s.name = std::string(sub(t, 1, std::size_t(p) - 1));
  std::string_view rest = vm::fmt::from(t, std::size_t(p) + 6);
  if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
  rest = vm::fmt::trim(rest);
  if (const std::size_t a = rest.find('@', 1); rest.size() >= 5 && a != std::string_view::npos) rest = rest.substr(0, a);
  s.address = std::string(rest);
  return true;
}

// The rightmost "," or "." between position 2 and position L - 2 of a text
// longer than 3 characters (1-based), or 0.
std::size_t separatorOf(std::string_view t) {
  if (t.size() <= 3) return 0;
  for (std::size_t p = t.size() - 2; p >= 2; --p)
    if (t[p - 1] == ',' || t[p - 1] == '.') return p;
  return 0;
}

// The end of a user id's number: the text's end, before a closing "]".
std::size_t idEnd(std::string_view t) { return t.back() == ']' ? t.size() - 1 : t.size(); }

// The user id whose separator stands at k: true with address and name set,
// false when the numbers around the separator do not make one.
bool userId(std::string_view t, std::size_t k, Split& s) {
  const bool bracketed = t.back() == ']';
  std::size_t e = idEnd(t);
  if (k >= e || !isNumeric(sub(t, k + 1, e))) return false;
  std::string w(t);
  w[k - 1] = ',';
  if (k + 2 < e && at(w, k + 1) == ' ') {
    w.erase(k, 1);
    --e;
  }
  if (const std::size_t j = lastGap(w, 1, k); j != 0) {
    const std::size_t start = bracketed && at(w, j + 1) == '[' ? j + 2 : j + 1;
    if (!isNumeric(sub(w, start, k - 1))) return false;
    s.address = std::string(sub(w, start, e));
    s.name = std::string(trimTrailing(sub(w, 1, j - 1), std::string_view("> \xB3", 3)));
    return true;
  }
  const std::size_t start = at(w, 1) == '[' ? 2 : 1;
  if (!isNumeric(sub(w, start, k - 1))) return false;
  s.address = std::string(sub(w, start, e));
  s.name.clear();
  return true;
}

// Mode 2 without a separator: the address after the last gap (without a
// gateway prefix up to ":"), the name before it.
Split splitAtGap(std::string_view t) {
  const std::size_t j = lastGap(t, 2, t.size());
  if (j == 0) return {std::string(t), ""};
  std::string_view address = vm::fmt::from(t, j + 1);
  if (const std::size_t colon = address.find(':'); colon != std::string_view::npos && colon + 1 < address.size())
    address.remove_prefix(colon + 1);
  return {std::string(address), std::string(trimTrailing(sub(t, 1, j - 1), "> "))};
}

// What is left when no user id was found in the first L characters.
Split fallback(uint8_t mode, std::string_view t, std::size_t L) {
  if (mode != CisMail) return {"", std::string(t)};
  const std::size_t j = lastGap(t, 2, L);
  if (j == 0) return {std::string(sub(t, 1, L)), ""};
  return {std::string(sub(t, j + 1, L)), std::string(sub(t, 1, j - 1))};
}

Split findCisAddress(uint8_t mode, std::string_view t) {
  Split s;
  if (mode == CisMail && csinet(t, s)) return s;
  const std::size_t k = separatorOf(t);
  if (k == 0) return mode == CisMail ? splitAtGap(t) : fallback(mode, t, t.size());
  if (userId(t, k, s)) return s;
  return fallback(mode, t, idEnd(t));
}

void cut(std::string& s, std::size_t size) {
  if (s.size() > size) s.resize(size);
}

}  // namespace

void FindCISAdress(uint8_t mode, std::string_view text, std::size_t addressSize, std::string& address,
                   std::size_t nameSize, std::string& name) {
  Split s = findCisAddress(mode, rt::clipped(text));
  address = rt::clip(s.address);
  name = rt::clip(s.name);
  cut(address, addressSize);
  cut(name, nameSize);
}

uint8_t FixCisName(std::size_t length, std::string& text) {
  std::string t = rt::clip(std::string_view(text).substr(0, std::min(length, text.size())));
  if (t.empty()) return 0;
  std::size_t comma = 0, lastDot = 0;
  for (std::size_t i = 1; i <= t.size() && comma == 0; ++i) {
    if (t[i - 1] == ',') comma = i;
    else if (t[i - 1] == '@') return 0;
    else if (t[i - 1] == '.') lastDot = i;
  }
  if (comma == 0 && lastDot == 0) return 0;
  if (comma == 0) {
    comma = lastDot;
    t[comma - 1] = ',';
  }
  if (comma <= 57 && at(t, comma + 1) == ' ' && t.size() >= comma + 2) t.erase(comma, 1);
  if (t.size() > 2 && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
  text = std::move(t);
  return 1;
}

std::string StripInetPrefix(std::string_view address, std::size_t length) {
  std::string a = rt::clip(address.substr(0, std::min(length, address.size())));
  if (a.find('@') == std::string::npos) {
    FixCisName(a.size(), a);
  } else if (const int32_t p = AISINB(1, "INTERNET", a); p != 0) {
    std::string_view rest = vm::fmt::from(a, std::size_t(p) + 8);
    if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
    a = std::string(vm::fmt::trimLeft(rest));
  }
  if (a.size() > 100) a.resize(100);
  return a;
}

namespace {

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isUserId(std::string_view a) {
  const std::size_t c = a.find(',');
  return c != std::string_view::npos && allDigits(a.substr(0, c)) && allDigits(a.substr(c + 1));
}

// The blank after the separator at position p (1-based) goes when the
// separator stands before the last two characters.
void dropBlankAfter(std::string& a, std::size_t p) {
  if (p + 2 < a.size() && a[p] == ' ') a.erase(p, 1);
}

void dropBrackets(std::string& a) {
  if (a.size() >= 2 && a.front() == '[' && a.back() == ']') a = a.substr(1, a.size() - 2);
}

// The part before "@" of an address at the service's gateway, its first dot
// (not among the last two characters) made the separator.
bool gatewayUserId(const std::string& a, std::size_t atSign, std::string& r) {
  if (rt::compareNoCase(std::string_view(a).substr(atSign), kForumServiceDomain) != 0) return false;
  r = a.substr(0, atSign - 1);
  if (r.size() < 4) return true;
  const std::size_t dot = r.find('.');
  if (dot != std::string::npos && dot + 1 + 2 <= r.size()) {
    r[dot] = ',';
    dropBlankAfter(r, dot + 1);
  }
  return true;
}

}  // namespace

uint8_t fixUserIdAddress(std::string& address) {
  const std::string a = rt::clip(address);
  if (a.size() < 4) return 0;
  std::size_t comma = 0, atSign = 0, dot = 0;
  for (std::size_t p = 1; p + 2 <= a.size() && comma == 0 && atSign == 0; ++p) {
    if (a[p - 1] == ',') comma = p;
    else if (a[p - 1] == '@') atSign = p;
    else if (a[p - 1] == '.') dot = p;
  }
  std::string r = a;
  if (atSign != 0) {
    if (!gatewayUserId(a, atSign, r)) return 0;
  } else if (comma != 0 || dot != 0) {
    const std::size_t separator = comma != 0 ? comma : dot;
    r[separator - 1] = ',';
    dropBlankAfter(r, separator);
    dropBrackets(r);
  }
  if (r == a || !isUserId(r)) return 0;
  address = std::move(r);
  return 1;
}

uint8_t FixPersonAddress() {
  std::string address = PER.ADDRESS.clip();
  if (fixUserIdAddress(address) == 0) return 0;
  PER.ADDRESS = address;
  return 1;
}
