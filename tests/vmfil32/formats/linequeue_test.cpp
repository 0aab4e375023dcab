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

TEST(LineQueue, TheTextOfAnEntryNeverReachesPastItsLine) {
  TQ e;
  e.LINE = "abc";
  e.LEN = 1000;  // more than an entry holds
  EXPECT_EQ(tqText(e).size(), kTqLineWidth);
  e.LEN = 2;
  EXPECT_EQ(tqText(e), "ab");
}

}  // namespace
