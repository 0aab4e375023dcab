#include "vmfil32/formats/charsets.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>

#include "runtime/text/cp1252.h"
#include "vmfil32/formats/codepages.h"

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// A charset name as a key: upper case, letters and digits only
// ("iso_8859-1" and "ISO-8859-1" are one key).
std::string keyOf(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) key += c;
  }
  return key;
}

// The name without the blanks and quotes around it.
std::string_view bareName(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t' || name.front() == '"')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '"')) name.remove_suffix(1);
  return name;
}

bool isOneOf(std::string_view key, std::initializer_list<std::string_view> keys) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool isWindows1252Key(std::string_view key) {
  return key.empty() || isOneOf(key, {"USASCII", "ASCII", "ANSIX341968", "US", "ISO646US", "ISO88591",
                                      "ISO885911987", "LATIN1", "L1", "CP819", "CP1252", "WINDOWS1252",
                                      "XUNKNOWN", "UNKNOWN8BIT", "8BIT", "DEFAULT"});
}

bool isLatin2Key(std::string_view key) {
  return isOneOf(key, {"ISO88592", "ISO885921987", "LATIN2", "L2", "ISOIR101", "CSISOLATIN2"});
}

// Charsets in which printable ASCII stands for itself, so that a text of
// printable ASCII alone needs no conversion.
bool asciiStandsForItself(std::string_view key) {
  for (std::string_view prefix : {"UTF8", "ISO8859", "WINDOWS", "CP125", "KOI8", "ISO2022", "GB", "BIG5",
                                  "SHIFTJIS", "SJIS", "EUC", "TIS620", "MACINTOSH"})
    if (key.starts_with(prefix)) return true;
  return false;
}

bool printableAscii(std::string_view text) {
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c >= 0x7F) return false;
  }
  return true;
}

// The C library's transliteration tables come with the locale in use; the
// C.UTF-8 locale carries the full ones, whatever the user's locale is.
locale_t transliterationLocale() {
  static const locale_t loc = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
      if (locale_t l = newlocale(LC_CTYPE_MASK, name, locale_t{})) return l;
    return locale_t{};
  }();
  return loc;
}

class InLocale {
 public:
  InLocale() : old_(transliterationLocale() ? uselocale(transliterationLocale()) : locale_t{}) {}
  ~InLocale() {
    if (old_) uselocale(old_);
  }
  InLocale(const InLocale&) = delete;
  InLocale& operator=(const InLocale&) = delete;

 private:
  locale_t old_;
};

// The converters of this thread: one from each charset met into UTF-32,
// and the transliteration into Windows-1252.
class Converters {
 public:
  ~Converters() {
    clear();
    if (translit_ != kNoConverter) iconv_close(translit_);
  }
  // The converter from `name` into UTF-32, or kNoConverter for a name the
  // C library knows neither as it stands nor as its key ("utf_8" is known
  // as "UTF8"). Kept under the name itself: under its key, a name the
  // library does not know, met first, would leave every other name of that
  // key unconverted on this thread, so that a text would depend on the
  // names met before it.
  iconv_t from(const std::string& key, std::string_view name) {
    const std::string asItStands(name);
    if (auto it = from_.find(asItStands); it != from_.end()) return it->second;
    if (from_.size() >= kMaxConverters) clear();  // names come from the mail: keep the table small
    iconv_t cd = iconv_open("UTF-32LE", asItStands.c_str());
    if (cd == kNoConverter && !key.empty()) cd = iconv_open("UTF-32LE", key.c_str());
    from_.emplace(asItStands, cd);
    return cd;
  }
  iconv_t translit() {
    if (translit_ == kNoConverter) {
      InLocale in;
      translit_ = iconv_open("WINDOWS-1252//TRANSLIT", "UTF-32LE");
    }
    return translit_;
  }

 private:
  static constexpr std::size_t kMaxConverters = 32;
  void clear() {
    for (auto& [key, cd] : from_)
      if (cd != kNoConverter) iconv_close(cd);
    from_.clear();
  }
  std::map<std::string, iconv_t> from_;
  iconv_t translit_ = kNoConverter;
};

Converters& converters() {
  thread_local Converters c;
  return c;
}

// The text as code points; a byte that is not valid there becomes "?".
std::u32string toCodePoints(iconv_t cd, std::string_view text) {
  std::u32string out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::array<char, 4096> buffer;
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  auto drain = [&](const char* end) {
    for (const char* p = buffer.data(); p + 4 <= end; p += 4)
      out += static_cast<char32_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8 |
                                   static_cast<unsigned char>(p[2]) << 16 | static_cast<unsigned char>(p[3]) << 24);
  };
  for (;;) {
    char* o = buffer.data();
    std::size_t oLeft = buffer.size();
    const std::size_t r = inLeft > 0 ? iconv(cd, &in, &inLeft, &o, &oLeft) : iconv(cd, nullptr, nullptr, &o, &oLeft);
    drain(o);
    if (r != static_cast<std::size_t>(-1)) {
      if (inLeft == 0) break;
      continue;
    }
    if (errno == E2BIG) continue;
    out += U'?';  // an invalid or incomplete sequence: one byte of it
    if (errno != EILSEQ || inLeft == 0) break;
    ++in;
    --inLeft;
  }
  return out;
}

// One character that Windows-1252 lacks: its plain form, or "?".
void transliterate(char32_t c, std::string& out) {
  const iconv_t cd = converters().translit();
  if (cd == kNoConverter) {
    out += '?';
    return;
  }
  InLocale in;
  char32_t one = c;
  char* i = reinterpret_cast<char*>(&one);
  std::size_t iLeft = sizeof one;
  std::array<char, 16> buffer;
  char* o = buffer.data();
  std::size_t oLeft = buffer.size();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &i, &iLeft, &o, &oLeft) == static_cast<std::size_t>(-1) || o == buffer.data()) {
    out += '?';
    return;
  }
  out.append(buffer.data(), o);
}

}  // namespace

bool IsStoredAsItStands(std::string_view charset) { return isWindows1252Key(keyOf(bareName(charset))); }

std::string ToWindows1252(std::string_view charset, std::string_view text) {
  const std::string_view name = bareName(charset);
  const std::string key = keyOf(name);
  if (isWindows1252Key(key) || (asciiStandsForItself(key) && printableAscii(text))) return std::string(text);
  if (isLatin2Key(key)) {
    std::string out(text);
    for (char& ch : out) {
      auto c = static_cast<uint8_t>(ch);
      Map8BitChar(c);
      ch = static_cast<char>(c);
    }
    return out;
  }
  const iconv_t cd = converters().from(key, name);
  if (cd == kNoConverter) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (char32_t c : toCodePoints(cd, text)) {
    if (c == U'\uFEFF') continue;  // a byte order mark
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const unsigned char b = rt::unicodeToCp1252(c)) {
      out += static_cast<char>(b);
    } else {
      transliterate(c, out);
    }
  }
  return out;
}
