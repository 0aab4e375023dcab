/*
 * Builds seek images, compares rows in key order and estimates how far a row stands between two
 * others. keyFraction and keyAtFraction take the same path in opposite directions: firstDifference
 * picks the key component in which the two end rows part, its values become numbers, and a
 * straight line between them gives the answer. Where no component serves, record positions take
 * their place. Text becomes a number through ordinal, which reads the bytes after the prefix both
 * ends share. keyAtFraction finishes with setKeyBound, so that its image can start a seek. No
 * state is kept between calls.
 */
#include "runtime/ui/listkeys.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/text/str.h"
#include "runtime/text/upper.h"

namespace rt::ui {
namespace {

constexpr int kOrdinalBytes = 6;  // 48 bits: exact in a double

// `i` counts key components, not fields of the record, and must be within k.parts: nothing is
// checked here.
const FieldDecl& partField(const KeyDecl& k, const FileDecl& f, int i) {
  return f.fields[static_cast<size_t>(k.parts[static_cast<size_t>(i)].field)];
}

// Copies the bytes out because a field may start at an offset that is not aligned for T.
template <class T>
T load(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Rounds and then clamps before the cast, since casting a double beyond T's range is undefined.
// setKeyBound relies on the clamp: the lowest and highest double become 0 and 255 in a byte field.
template <class T>
void store(char* p, double v) {
  double lo = static_cast<double>(std::numeric_limits<T>::lowest());
  double hi = static_cast<double>(std::numeric_limits<T>::max());
  T t = static_cast<T>(std::clamp(std::round(v), lo, hi));
  std::memcpy(p, &t, sizeof t);
}

// Each integer type here fits a double exactly, so comparing the doubles orders the fields
// correctly. Text and Bytes have no number and give 0.
double numberAt(const FieldDecl& f, const char* image) {
  const char* p = image + f.offset;
  switch (f.type) {
    case FieldType::Byte: return load<uint8_t>(p);
    case FieldType::Short: return load<int16_t>(p);
    case FieldType::UShort: return load<uint16_t>(p);
    case FieldType::Long: return load<int32_t>(p);
    case FieldType::ULong: return load<uint32_t>(p);
    case FieldType::Real: return load<double>(p);
    default: return 0;
  }
}

void setNumber(const FieldDecl& f, char* image, double v) {
  char* p = image + f.offset;
  switch (f.type) {
    case FieldType::Byte: store<uint8_t>(p, v); break;
    case FieldType::Short: store<int16_t>(p, v); break;
    case FieldType::UShort: store<uint16_t>(p, v); break;
    case FieldType::Long: store<int32_t>(p, v); break;
    case FieldType::ULong: store<uint32_t>(p, v); break;
    case FieldType::Real: std::memcpy(p, &v, sizeof v); break;
    default: break;
  }
}

// The byte that sorts last in a text component.
unsigned char highestTextByte(bool noCase) {
  if (!noCase) return 0xFF;
  unsigned char best = 0;
  // Picks by upper-case weight, not by byte value, because a key without case compares the
  // weights.
  for (int c = 0; c < 256; ++c)
    if (UpperCaseMap[static_cast<size_t>(c)] > UpperCaseMap[best]) best = static_cast<unsigned char>(c);
  return best;
}

// A text component as the key compares it: clipped, upper-cased without case.
std::string keyText(const KeyDecl& k, const FieldDecl& f, const char* image) {
  std::string_view s = clipped(std::string_view(image + f.offset, f.size));
  return k.noCase ? toUpper(s) : std::string(s);
}

// Compares in ascending sense; compareKeyParts turns the sign for a descending component.
int compareParts(const KeyDecl& k, const FieldDecl& f, const char* a, const char* b) {
  if (f.type == FieldType::Text) {
    std::string_view va(a + f.offset, f.size), vb(b + f.offset, f.size);
    return k.noCase ? compareNoCase(va, vb) : compareClipped(va, vb);
  }
  if (f.type == FieldType::Bytes) return std::memcmp(a + f.offset, b + f.offset, f.size);
  double x = numberAt(f, a), y = numberAt(f, b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// The first component from `from` on in which a and b differ; -1 for none.
int firstDifference(const KeyDecl* k, const FileDecl& f, int from, const char* a, const char* b) {
  if (!k) return -1;
  for (int i = from; i < static_cast<int>(k->parts.size()); ++i) {
    const FieldDecl& fd = partField(*k, f, i);
    // Bytes components are passed over because no number can be made of them to interpolate with.
    if (fd.type != FieldType::Bytes && compareParts(*k, fd, a, b) != 0) return i;
  }
  return -1;
}

size_t commonPrefix(const std::string& a, const std::string& b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

// A component's value as a number that grows in key order.
double ordinal(const KeyDecl& k, const FileDecl& f, int part, const char* image, size_t prefix) {
  const FieldDecl& fd = partField(k, f, part);
  double v = 0;
  if (fd.type == FieldType::Text) {
    // Reads six bytes after the prefix as digits in base 256. With "SMITH" and a prefix of 1 these
    // are M, I, T, H, 0, 0. Dropping the shared prefix leaves the six bytes for the part in which
    // the ends really differ.
    std::string s = keyText(k, fd, image);
    for (int j = 0; j < kOrdinalBytes; ++j) {
      size_t at = prefix + static_cast<size_t>(j);
      v = v * 256 + (at < s.size() ? static_cast<unsigned char>(s[at]) : 0);
    }
  } else {
    v = numberAt(fd, image);
  }
  // Negating makes a descending component grow as well: 50, 40, 10 become -50, -40, -10.
  return k.parts[static_cast<size_t>(part)].descending ? -v : v;
}

}  // namespace

void setKeyBound(const KeyDecl& key, const FileDecl& file, char* image, int fixedParts, bool first) {
  for (int i = std::max(0, fixedParts); i < static_cast<int>(key.parts.size()); ++i) {
    const FieldDecl& fd = partField(key, file, i);
    // The highest value is wanted for the first bound of a descending component and the last bound
    // of an ascending one; the other two cases take the lowest.
    bool highest = first == key.parts[static_cast<size_t>(i)].descending;
    char* p = image + fd.offset;
    switch (fd.type) {
      case FieldType::Text:
        std::memset(p, highest ? highestTextByte(key.noCase) : ' ', fd.size);
        break;
      // A Bytes component keeps what the image already holds, so the caller's image matters here.
      case FieldType::Bytes: break;
      case FieldType::Real: {
        double v = highest ? std::numeric_limits<double>::infinity()
                           : -std::numeric_limits<double>::infinity();
        std::memcpy(p, &v, sizeof v);
        break;
      }
      default:
        // The extreme doubles are cut to the field's own range by store: a Short gets 32767 or
        // -32768.
        setNumber(fd, image, highest ? std::numeric_limits<double>::max()
                                     : std::numeric_limits<double>::lowest());
        break;
    }
  }
}

int compareKeyParts(const KeyDecl& key, const FileDecl& file, const char* a, const char* b,
                    int parts) {
  parts = std::min(parts, static_cast<int>(key.parts.size()));
  for (int i = 0; i < parts; ++i) {
    int c = compareParts(key, partField(key, file, i), a, b);
    // The sign is turned per component, so a key may mix ascending and descending ones.
    if (key.parts[static_cast<size_t>(i)].descending) c = -c;
    if (c) return c < 0 ? -1 : 1;
  }
  return 0;
}

double keyFraction(const KeyDecl* key, const FileDecl& file, int fixedParts, const Row& first,
                   const Row& last, const Row& row) {
  double lo, hi, at;
  int p = firstDifference(key, file, fixedParts, first.image.data(), last.image.data());
  if (p < 0) {
    lo = static_cast<double>(first.position);
    hi = static_cast<double>(last.position);
    at = static_cast<double>(row.position);
  } else {
    const FieldDecl& fd = partField(*key, file, p);
    size_t prefix = 0;
    // The prefix comes from the two end rows and is applied to the row as well, which is right for
    // a row between them, as it shares that prefix.
    if (fd.type == FieldType::Text)
      prefix = commonPrefix(keyText(*key, fd, first.image.data()), keyText(*key, fd, last.image.data()));
    lo = ordinal(*key, file, p, first.image.data(), prefix);
    hi = ordinal(*key, file, p, last.image.data(), prefix);
    at = ordinal(*key, file, p, row.image.data(), prefix);
  }
  // Covers a view of one row, or ends that give the same number, where the division below would be
  // by zero.
  if (hi <= lo) return 0;
  // With ends 10 and 50, a row at 20 gives 10 / 40 = 0.25. The clamp holds a row beyond either end
  // to 0 or 1.
  return std::clamp((at - lo) / (hi - lo), 0.0, 1.0);
}

void keyAtFraction(const KeyDecl* key, const FileDecl& file, int fixedParts, const Row& first,
                   const Row& last, double fraction, std::string& image, int64_t& position) {
  fraction = std::clamp(fraction, 0.0, 1.0);
  // Starting from the first row keeps the fixed components and those in which both ends agree.
  image = first.image;
  position = 0;
  int p = firstDifference(key, file, fixedParts, first.image.data(), last.image.data());
  if (p < 0) {
    double span = static_cast<double>(last.position - first.position);
    // From positions 1 to 101, a fraction of 0.5 gives 51. A negative span counts as 0 and yields
    // the first position.
    position = first.position + static_cast<int64_t>(std::llround(fraction * std::max(0.0, span)));
    return;
  }
  const FieldDecl& fd = partField(*key, file, p);
  if (fd.type == FieldType::Text) {
    std::string a = keyText(*key, fd, first.image.data());
    size_t prefix = commonPrefix(a, keyText(*key, fd, last.image.data()));
    double lo = ordinal(*key, file, p, first.image.data(), prefix);
    double hi = ordinal(*key, file, p, last.image.data(), prefix);
    // For a descending component both ordinals are negative or zero; the absolute value brings
    // back the plain base-256 number.
    double v = std::abs(lo + fraction * (hi - lo));
    unsigned char bytes[kOrdinalBytes];
    // Peels the digits off from the last byte to the first. Halfway from "A" to "C" the number is
    // 66 * 256^5, which gives the byte 66 and five zeros, so the text is "B".
    for (int j = kOrdinalBytes - 1; j >= 0; --j) {
      bytes[j] = static_cast<unsigned char>(std::fmod(v, 256.0));
      v = std::floor(v / 256.0);
    }
    std::string text = a.substr(0, prefix);
    for (unsigned char b : bytes) {
      // Zero stands for the end of the text in ordinal, so the text stops at the first one.
      if (b == 0) break;
      text.push_back(static_cast<char>(b));
    }
    char* out = image.data() + fd.offset;
    // Cuts the text to the field and fills the rest with blanks, so nothing of the first row's
    // text remains behind it.
    size_t n = std::min(text.size(), fd.size);
    std::memcpy(out, text.data(), n);
    std::memset(out + n, ' ', fd.size - n);
  } else {
    double lo = numberAt(fd, first.image.data()), hi = numberAt(fd, last.image.data());
    // Needs no sign for a descending component, as the ends come in key order: from 50 to 10, a
    // fraction of 0.25 gives 40.
    setNumber(fd, image.data(), lo + fraction * (hi - lo));
  }
  // The later components still hold the first row's values; setting them to their first bound lets
  // a seek start ahead of the records that share the computed value.
  setKeyBound(*key, file, image.data(), p + 1, true);
}

}  // namespace rt::ui
