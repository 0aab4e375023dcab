#include "vmfil32/wordindex/textprep.h"

#include <algorithm>
#include <string>

#include "runtime/text/upper.h"
#include "vmfil32/store/wordrules.h"

namespace vm::words {

namespace {

// A 1-based view of the text.
struct Text {
  std::string_view t;
  int n() const { return static_cast<int>(t.size()); }
  unsigned char at(int k) const { return static_cast<unsigned char>(t[static_cast<size_t>(k - 1)]); }
  bool mayBegin(int k) const { return StartWordHash[at(k)] == 0; }
  // Up to `count` characters from k, in upper case.
  std::string upperFrom(int k, int count) const {
    if (k < 1 || k > n()) return {};
    return rt::toUpper(t.substr(static_cast<size_t>(k - 1), static_cast<size_t>(count)));
  }
  // The first position >= k where `s` starts, or 0.
  int find(std::string_view s, int k) const {
    if (k < 1) k = 1;
    if (k > n()) return 0;
    size_t f = t.find(s, static_cast<size_t>(k - 1));
    return f == std::string_view::npos ? 0 : static_cast<int>(f) + 1;
  }
  // The nearest line feed before k, or 0.
  int lineFeedBefore(int k) const {
    for (--k; k >= 1; --k)
      if (at(k) == '\n') return k;
    return 0;
  }
};

TextSpan nothing(const Text& t) { return {t.n() + 1, t.n()}; }

}  // namespace

TextSpan footerCut(std::string_view text) {
  Text t{text};
  int e = t.n();
  // A last word beginning "REPL" drops its whole line.
  int k = t.n();
  while (k >= 1 && !t.mayBegin(k)) --k;
  if (k >= 1) {
    int s = k;
    while (s > 1 && t.mayBegin(s - 1)) --s;
    if (t.upperFrom(s, 4) == "REPL") {
      int lf = t.lineFeedBefore(s);
      if (lf > 1) e = lf;
    }
  }
  // The last paragraph: everything after the last gap of two line feeds.
  k = e;
  while (k >= 1 && !t.mayBegin(k)) --k;
  while (k >= 1) {
    if (t.at(k) != '\n') k = t.lineFeedBefore(k);
    int lineFeeds = 0;
    while (k >= 1 && t.at(k) < '0') {
      if (t.at(k) == '\n') ++lineFeeds;
      --k;
    }
    if (k <= 1) break;
    if (lineFeeds >= 2) {
      e = k;
      break;
    }
  }
  return {1, e};
}

namespace {

// The content-type check at c (just after "CONTENT-TYPE:"): false when
// nothing of the text is indexed; else p (and perhaps e) moved.
bool contentType(const Text& t, int c, int& p, int& e) {
  if (t.n() - c + 1 < 40) return false;
  std::string head = t.upperFrom(c, 40);
  if (head.find("TEXT/PLAIN") != std::string::npos) {
    p = c;
    return true;
  }
  if (head.find("MULTI") == std::string::npos) return false;
  std::string area = t.upperFrom(c, 161);
  size_t b = area.find("BOUNDARY=");
  if (b == std::string::npos) return false;
  int v = c + static_cast<int>(b) + 9;  // the boundary value
  if (v <= t.n() && t.at(v) == '"') ++v;
  std::string boundary;
  int k = v;
  while (k <= t.n() && t.at(k) != '"' && t.at(k) != '\r' && t.at(k) != '\n' &&
         boundary.size() < 40)
    boundary += static_cast<char>(t.at(k++));
  if (boundary.empty()) return false;
  int first = 0;
  int from = k;
  for (;;) {
    int at = t.find(boundary, from);
    int lineEnd = at ? t.find("\r\n", at) : 0;
    if (!at || !lineEnd) {
      if (!first) return false;
      p = first;
      return true;
    }
    int line = lineEnd + 2;
    int plain = 0;
    for (int i = 0; i < 10 && t.n() - line + 1 >= 40; ++i) {
      if (t.upperFrom(line, 40).find("TEXT/PLAIN") != std::string::npos) {
        plain = line;
        break;
      }
      int lf = t.find("\n", line);
      if (!lf) break;
      line = lf + 1;
    }
    if (plain) {
      if (!first) first = plain;
      from = plain;
      continue;
    }
    if (!first) return false;
    p = first;
    e = at - 1;  // the text ends before that boundary
    return true;
  }
}

}  // namespace

TextSpan mailHeaderSkip(std::string_view text) {
  Text t{text};
  int whole = t.n();
  int p = 1, e = t.n();
  for (int line = 0; line < 31; ++line) {
    if (t.n() - p + 1 < 16) return {1, whole};
    std::string start = t.upperFrom(p, 13);
    bool type = start.rfind("CONTENT-TYPE:", 0) == 0;
    if (type || start.rfind("MESSAGE-ID:", 0) == 0 || start.rfind("X-MAILER:", 0) == 0) {
      if (type && !contentType(t, p + 13, p, e)) return nothing(t);
      int gap = t.find("\r\n\r\n", p);
      if (!gap) return nothing(t);
      p = gap + 4;
      if (t.t.substr(0, static_cast<size_t>(p - 1)).find("UUENCODE") != std::string_view::npos) {
        int begin = t.find("\nbegin", 1);
        if (begin) e = std::min(e, begin);
      }
      return {p, e};
    }
    int lf = t.find("\n", p);
    if (!lf) return {1, whole};
    p = lf + 1;
  }
  return {1, whole};
}

}  // namespace vm::words
