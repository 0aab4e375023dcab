/*
 * Translates the name after an "&" into a single byte. DecodeEntity limits how far it looks, finds
 * the ";" and tries the name as a decimal number, then as one of the whole words, then as a first
 * letter plus a family ending. On failure `c` and `used` keep their values, so the caller can copy
 * the "&" as text.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/text/upper.h"
#include "vmfil32/formats/html_text.h"

namespace {

// A family of entity names: the first letters it accepts, each giving the
// code at the same place.
struct Family {
  std::string_view rest;     // the name after its first letter, in capitals
  std::string_view letters;  // the first letters the family accepts
  // Twelve is the length of the longest `letters`, that of ACUTE; a longer family needs a larger
  // array.
  std::array<uint8_t, 12> codes;
};

const Family kFamilies[] = {
    {"UML", "aAeEiIoOuUy", {228, 196, 235, 203, 239, 207, 246, 214, 252, 220, 255}},
    {"BSP", "nN", {' ', ' '}},
    {"OPY", "cC", {169, 169}},
    {"UOT", "qQ", {'"', '"'}},
    {"TH", "eE", {240, 208}},
    {"CIRC", "aAeEiIoOuU", {226, 194, 234, 202, 238, 206, 244, 212, 251, 219}},
    {"RING", "aA", {229, 197}},
    {"ZLIG", "s", {223}},
    {"HORN", "tT", {254, 222}},
    {"ELIG", "aA", {230, 198}},
    {"ACUTE", "aAeEiIoOuUyY", {225, 193, 233, 201, 237, 205, 243, 211, 250, 218, 253, 221}},
    {"GRAVE", "aAeEiIoOuU", {224, 192, 232, 200, 236, 204, 242, 210, 249, 217}},
    {"TILDE", "aAnNoO", {227, 195, 241, 209, 245, 213}},
    {"CEDIL", "cC", {231, 199}},
    {"SLASH", "oO", {248, 216}},
};

// The names taken in any case.
struct Word {
  std::string_view name;
  uint8_t code;
};
constexpr Word kWords[] = {{"GT", '>'}, {"LT", '<'}, {"AMP", '&'}, {"REG", 174}, {"SHY", '-'}};

// "#" and three digits: the byte of that value (1 to 255).
bool decimal(std::string_view name, char& c) {
  // The length is fixed: "#065" gives 65, while "#65" is refused.
  if (name.size() != 4 || name[0] != '#') return false;
  int v = 0;
  for (char d : name.substr(1)) {
    if (d < '0' || d > '9') return false;
    v = v * 10 + (d - '0');
  }
  if (v < 1 || v > 255) return false;
  c = static_cast<char>(v);
  return true;
}

bool named(std::string_view name, char& c) {
  // An empty name, as in "&;", would make the substr(1) below throw.
  if (name.size() < 2) return false;
  const std::string whole = rt::toUpper(name);
  for (const Word& w : kWords) {
    if (whole != w.name) continue;
    c = static_cast<char>(w.code);
    return true;
  }
  const std::string_view rest = std::string_view(whole).substr(1);
  for (const Family& f : kFamilies) {
    if (rest != f.rest) continue;
    // The first letter is taken from the name as given, since its case chooses the code: "ouml"
    // finds place 6 and gives 246, "Ouml" place 7 and 214.
    const std::size_t at = f.letters.find(name[0]);
    if (at == std::string_view::npos) return false;
    c = static_cast<char>(f.codes[at]);
    return true;
  }
  return false;
}

}  // namespace

bool DecodeEntity(std::size_t n, std::string_view text, char& c, std::size_t& used) {
  // Seven characters hold the longest names with their ";", such as "Aacute;".
  n = std::min({n, std::size_t{7}, text.size()});
  const std::string_view given = text.substr(0, n);
  const std::size_t semi = given.find(';');
  if (semi == std::string_view::npos) {
    if (n < 4) return false;
    const std::string_view four = given.substr(0, 4);
    // Without a ";" only these two forms count, because their four characters show where they end.
    const bool nbsp = (four[0] == 'n' || four[0] == 'N') && rt::toUpper(four.substr(1)) == "BSP";
    if (!nbsp && !decimal(four, c)) return false;
    if (nbsp) c = ' ';
    used = 4;
    return true;
  }
  const std::string_view name = given.substr(0, semi);
  if (!decimal(name, c) && !named(name, c)) return false;
  used = semi + 1;
  return true;
}
