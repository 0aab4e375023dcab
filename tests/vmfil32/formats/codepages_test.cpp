// The code-page tables against the system's iconv for every entry that
// follows the standard mapping, and against the listed replacements for the
// others.
#include "vmfil32/formats/codepages.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <QString>
#include <optional>
#include <string>

#include "tests/vmfil32/formats/queue_helpers.h"

namespace {

// One byte through iconv; nothing when the target code page lacks it.
std::optional<std::string> convert(const char* from, const char* to, unsigned char byte) {
  // iconv_open takes the target first and the source second, the reverse of this function's
  // parameters.
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return std::nullopt;
  char in[1] = {static_cast<char>(byte)};
  // One input byte can become several, as it does in UTF-8, which baseLetter asks for.
  char out[8];
  char* ip = in;
  char* op = out;
  size_t il = 1, ol = sizeof out;
  // iconv moves op past what it wrote, so op - out below is the length of the result.
  size_t rc = iconv(cd, &ip, &il, &op, &ol);
  // Closed before the result is looked at, so that the failing path releases the descriptor too.
  iconv_close(cd);
  if (rc == size_t(-1)) return std::nullopt;
  return std::string(out, static_cast<size_t>(op - out));
}

// convert gives nothing both for a missing converter and for a missing character. Asking here
// first lets a test skip, instead of taking every character for one the target lacks.
bool haveIconv(const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return false;
  iconv_close(cd);
  return true;
}

uint8_t oem(uint8_t c) {
  std::string s(1, static_cast<char>(c));
  // The first argument is the size of the field and the last the length to convert; the smaller
  // one bounds the work, so both are 1 for a single character.
  OemToAnsi(1, s, 1);
  return static_cast<uint8_t>(s[0]);
}

uint8_t ansi(uint8_t c) {
  std::string s(1, static_cast<char>(c));
  AnsiToOem(s);
  return static_cast<uint8_t>(s[0]);
}

uint8_t latin2(uint8_t c) {
  // Map8BitChar changes its argument in place; c is this function's own copy.
  Map8BitChar(c);
  return c;
}

TEST(OemToAnsi, FollowsCodePage850WithBlanksForWhatWindows1252Lacks) {
  if (!haveIconv("IBM850", "CP1252")) GTEST_SKIP() << "iconv lacks IBM850 or CP1252";
  for (int b = 128; b < 256; ++b) {
    // These four bytes have replacements of their own, listed in the next test.
    if (b == 0xF2 || b == 0xF7 || b == 0xF8 || b == 0xFF) continue;
    std::optional<std::string> expected = convert("IBM850", "CP1252", static_cast<unsigned char>(b));
    // The cast to unsigned char matters where char is signed: 0xFC would otherwise become -4 and
    // never equal the uint8_t from oem.
    const int want = expected ? static_cast<unsigned char>((*expected)[0]) : ' ';
    EXPECT_EQ(oem(static_cast<uint8_t>(b)), want) << std::hex << b;
  }
}

TEST(OemToAnsi, ReplacementsAndExamples) {
  struct Case {
    int in, out;
  } cases[] = {
      {0x81, 0xFC},  // u umlaut
      {0xC4, ' '},   // box drawing
      {0xB1, ' '},   // shade
      {0xD5, ' '},   // dotless i
      {0xF2, '='},   // double low line
      {0xF7, ' '},   // cedilla
      {0xF8, ' '},   // degree sign
      {0xFF, ' '},   // no-break space
      {0x41, 0x41},  // below 128 unchanged
  };
  for (const Case& c : cases) EXPECT_EQ(oem(static_cast<uint8_t>(c.in)), c.out) << std::hex << c.in;
}

TEST(OemToAnsi, ConvertsOnlyWithinTheLengthAndTellsWhetherAnythingChanged) {
  std::string text = fmttest::bytes({0x81, 0x81, 0x81});
  // Only the first two of the three bytes lie within the length, so the third stays 0x81; the
  // result 1 tells that something changed.
  EXPECT_EQ(OemToAnsi(60, text, 2), 1);
  EXPECT_EQ(text, fmttest::bytes({0xFC, 0xFC, 0x81}));
  text = fmttest::bytes({0x81, 0x81});
  EXPECT_EQ(OemToAnsi(1, text, 100), 1);  // the field's size bounds it too
  EXPECT_EQ(text, fmttest::bytes({0xFC, 0x81}));
  text = "plain";
  EXPECT_EQ(OemToAnsi(60, text, 500), 0);
  EXPECT_EQ(text, "plain");
}

TEST(AnsiToOem, FollowsCodePage850OutsideTheExportsReplacements) {
  if (!haveIconv("CP1252", "IBM850")) GTEST_SKIP() << "iconv lacks IBM850 or CP1252";
  // Bytes 128 to 160, and 184 skipped below, are in the table of the next test.
  for (int b = 161; b < 256; ++b) {
    if (b == 184) continue;
    std::optional<std::string> expected = convert("CP1252", "IBM850", static_cast<unsigned char>(b));
    // An assertion that ends the test, since the next line dereferences the optional and that is
    // undefined when it is empty.
    ASSERT_TRUE(expected) << b;
    EXPECT_EQ(ansi(static_cast<uint8_t>(b)), static_cast<unsigned char>((*expected)[0])) << b;
  }
  EXPECT_EQ(ansi(131), 159);
}

TEST(AnsiToOem, ReplacementsAndExamples) {
  // Each pair is the Windows-1252 byte and the byte expected for it. Some characters become a
  // plain look-alike: 130, a low quotation mark, becomes 44, the comma, and 154, an s with caron,
  // becomes 115, the plain s.
  const int replaced[][2] = {
      {128, 14},  {129, 14},  {130, 44},  {132, 34},  {133, 249}, {134, 197}, {135, 197}, {136, 94},
      {137, 14},  {138, 83},  {139, 60},  {140, 157}, {141, 32},  {142, 32},  {143, 32},  {144, 32},
      {145, 247}, {146, 247}, {147, 34},  {148, 34},  {149, 250}, {150, 240}, {151, 240}, {152, 34},
      {153, 14},  {154, 115}, {155, 62},  {156, 155}, {157, 32},  {158, 32},  {159, 152}, {160, 32},
      {184, 44},  {131, 159}, {164, 207}, {233, 130}, {65, 65},
  };
  for (const auto& r : replaced) EXPECT_EQ(ansi(static_cast<uint8_t>(r[0])), r[1]) << r[0];
  std::string text = "abc";
  EXPECT_EQ(AnsiToOem(text), 0);
  text = fmttest::bytes({'a', 233});
  EXPECT_EQ(AnsiToOem(text), 1);
  EXPECT_EQ(text, fmttest::bytes({'a', 130}));
}

// The base letter of an ISO-8859-2 letter: its first character after
// canonical decomposition.
std::optional<int> baseLetter(unsigned char b) {
  std::optional<std::string> utf8 = convert("ISO-8859-2", "UTF-8", b);
  if (!utf8) return std::nullopt;
  // Form D puts the base letter before its accents: byte 200, a C with caron, becomes "C" and a
  // combining caron, so the first character is 67.
  QString d = QString::fromUtf8(utf8->data(), qsizetype(utf8->size())).normalized(QString::NormalizationForm_D);
  // A letter that does not decompose, such as the l with stroke at 179, stays above 127 and has no
  // base letter here.
  if (d.isEmpty() || d[0].unicode() > 127) return std::nullopt;
  return d[0].unicode();
}

// Each byte takes the first rule that fits: a spacing accent becomes "?", a character that
// ISO-8859-1 has at the same place stays, and any other letter falls back to its base letter.
TEST(Map8BitChar, BringsIso8859_2ToWindows1252) {
  if (!haveIconv("ISO-8859-2", "ISO-8859-1")) GTEST_SKIP() << "iconv lacks ISO-8859-2";
  for (int b = 160; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    if (b == 162 || b == 178 || b == 183 || b == 189 || b == 255) {
      EXPECT_EQ(latin2(byte), '?') << b;  // spacing accents
      continue;
    }
    // Windows-1252 has these two letters itself, at 138 and 154, so they keep their caron instead
    // of falling back to the base letter.
    if (b == 169 || b == 185) continue;  // S and s with caron: below
    std::optional<std::string> same = convert("ISO-8859-2", "ISO-8859-1", byte);
    if (same && static_cast<unsigned char>((*same)[0]) == byte) {
      EXPECT_EQ(latin2(byte), b) << b;
      continue;
    }
    std::optional<int> base = baseLetter(byte);
    if (!base) continue;  // the letters without a decomposition: below
    EXPECT_EQ(latin2(byte), *base) << b;
  }
}

TEST(Map8BitChar, ExamplesAndTheLettersWithoutADecomposition) {
  // Pairs of the byte given and the byte expected. The letters with a stroke lose it, as 179
  // becomes 108, "l"; bytes below 160, such as 159, come back unchanged.
  const int cases[][2] = {
      {161, 65}, {163, 76}, {177, 97}, {200, 67}, {232, 99}, {248, 114}, {169, 138}, {185, 154},
      {174, 90}, {190, 122}, {179, 108}, {208, 68}, {240, 100}, {159, 159}, {65, 65}, {0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(latin2(static_cast<uint8_t>(c[0])), c[1]) << c[0];
}

}  // namespace
