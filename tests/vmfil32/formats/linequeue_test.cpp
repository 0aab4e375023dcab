#include "vmfil32/formats/linequeue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LineQueue, ASourceLineTakesOneEntryPer400Characters) {
  struct Case {
    std::size_t length, maxLength;
    std::vector<uint32_t> lens;  // LEN of each entry; all but the last split
  } cases[] = {
      {0, 1200, {0}},
      {1, 1200, {1}},
      {399, 1200, {399}},
      {400, 1200, {400}},
      {401, 1200, {400, 1}},
      {800, 1200, {400, 400}},
      {801, 1200, {400, 400, 1}},
      {1500, 1200, {400, 400, 400}},  // the rest beyond the limit is dropped
      {1500, std::size_t(-1), {400, 400, 400, 300}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (std::size_t i = 0; i < c.length; ++i) line += char('a' + i % 26);
    LineQueue q;
    addSourceLine(q, line, c.maxLength);
    ASSERT_EQ(q.size(), c.lens.size()) << c.length;
    std::string joined;
    for (std::size_t i = 0; i < q.size(); ++i) {
      EXPECT_EQ(q[i].LEN, c.lens[i]) << c.length << " entry " << i;
      EXPECT_EQ(q[i].SPLITLINE, i + 1 < q.size() ? 1 : 0) << c.length << " entry " << i;
      joined += tqText(q[i]);
    }
    EXPECT_EQ(joined, line.substr(0, std::min(line.size(), c.maxLength))) << c.length;
  }
}

// A line longer than a reader keeps is cut, counted, and leaves the
// entries of the lines after it; one of exactly that length is whole.
TEST(LineBuilder, CutsALineAtTheLengthAReaderKeeps) {
  for (std::size_t length : {kMaxLineLength, kMaxLineLength + 1, kMaxLineLength + 5000000}) {
    SCOPED_TRACE(length);
    LineQueue q;
    uint32_t cut = 0;
    LineBuilder line(&q, &cut);
    const std::string chunk(999, 'x');
    for (std::size_t n = 0; n + 1 < length; n += chunk.size())
      line.append(std::string_view(chunk).substr(0, std::min(chunk.size(), length - 1 - n)));
    line.put('y');
    line.endLine();
    line.append("next");
    line.endLine();
    ASSERT_EQ(q.size(), kMaxLineLength / kTqLineWidth + 1);
    EXPECT_EQ(tqText(q.back()), "next");
    EXPECT_EQ(cut, length > kMaxLineLength ? 1u : 0u);
    std::size_t kept = 0;
    for (std::size_t i = 0; i + 1 < q.size(); ++i) kept += q[i].LEN;
    EXPECT_EQ(kept, kMaxLineLength);
    EXPECT_EQ(q[q.size() - 2].SPLITLINE, 0);
    EXPECT_EQ(tqText(q[q.size() - 2]).back(), length > kMaxLineLength ? 'x' : 'y');
  }
}

TEST(LineQueue, TheTextOfAnEntryNeverReachesPastItsLine) {
  TQ e;
  e.LINE = "abc";
  e.LEN = 1000;  // more than an entry holds
  EXPECT_EQ(tqText(e).size(), kTqLineWidth);
  e.LEN = 2;
  EXPECT_EQ(tqText(e), "ab");
}

}  // namespace
