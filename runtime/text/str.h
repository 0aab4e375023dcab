// Fixed-length, blank-padded text fields of record layouts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace rt {

// Exactly N bytes, blank-padded, no terminator. Assignment cuts at N.
// A plain byte array, so a record built of these is trivially copyable and
// its byte image can be compared with memcmp.
template <std::size_t N>
struct Str {
  char d[N];

  Str() { std::memset(d, ' ', N); }
  Str(std::string_view s) { assign(s); }  // NOLINT: implicit on purpose
  Str& operator=(std::string_view s) {
    assign(s);
    return *this;
  }

  void assign(std::string_view s) {
    std::size_t n = std::min(s.size(), N);
    if (n) std::memcpy(d, s.data(), n);
    std::memset(d + n, ' ', N - n);
  }
  void clear() { std::memset(d, ' ', N); }

  static constexpr std::size_t size() { return N; }
  char* data() { return d; }
  const char* data() const { return d; }
  char& operator[](std::size_t i) { return d[i]; }
  char operator[](std::size_t i) const { return d[i]; }

  // The whole field, trailing blanks included.
  std::string_view view() const { return {d, N}; }
  // The field without trailing blanks.
  std::string_view clipped() const {
    std::size_t n = N;
    while (n > 0 && d[n - 1] == ' ') --n;
    return {d, n};
  }
  std::string clip() const { return std::string(clipped()); }
  bool blank() const { return clipped().empty(); }

  // Blank-padded comparison: trailing blanks do not matter.
  friend bool operator==(const Str& a, const Str& b) { return std::memcmp(a.d, b.d, N) == 0; }
  friend bool operator==(const Str& a, std::string_view b) { return a.clipped() == clipView(b); }

 private:
  static std::string_view clipView(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }
};

// Text without trailing blanks.
inline std::string_view clipped(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
inline std::string clip(std::string_view s) { return std::string(clipped(s)); }

}  // namespace rt
