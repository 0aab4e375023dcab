// The topic lookup Lkup1: a typed start that decides one topic fills it in;
// anything else opens the topic list on the nearest topic.
#include "vmfil32/store/topic_lookup.h"

#include <gtest/gtest.h>

#include "runtime/text/str.h"
#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/topic_files.h"

namespace {

class TopicLookup : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    OP_CLOSE(OpOpenShared, FnCodes);
    vm::setTopicList([this](uint32_t& id, std::string& name, uint32_t&, uint8_t, const std::string& typed) {
      listedOn = name;
      listedId = id;
      listedWith = typed;
      return listAnswer;
    });
  }
  void TearDown() override {
    vm::setTopicList({});
    OP_CLOSE(OpCloseCounted, FnCodes);
    StoreTest::TearDown();
  }
  void topic(uint8_t type, const char* name, uint32_t id, uint32_t count = 0) {
    Codes.clear();
    COD.TYPE = type;
    COD.INDEX = name;
    COD.ID = id;
    COD.COUNT = count;
    ASSERT_EQ(Codes.add(), 0);
  }
  std::string listedOn = "(not opened)";
  std::string listedWith;  // the typed text, a new topic's first name
  uint32_t listedId = 0;
  uint8_t listAnswer = 0;
};

TEST_F(TopicLookup, AStartOfOneTopicFillsItAndAnythingElseOpensTheList) {
  topic(CodeTopic, "Client", 11, 4);
  topic(CodeKeyWord, "Climate", 12);  // another class never counts
  topic(CodeTopic, "Budget", 10);
  struct Case {
    const char* typed;
    uint8_t alwaysList;
    uint8_t result;
    const char* name;  // the field afterwards
    uint32_t id;
    const char* listedOn;
  } cases[] = {
      {"cli", 0, 1, "Client", 11, "(not opened)"},
      {"cli", 1, 0, "Client", 11, "Client"},
      {"Bzz ", 0, 0, "Budget", 10, "Budget"},  // no start: the topic before it
      {"Aa", 0, 0, "", 0, ""},                // nothing before it either
      {"", 0, 1, "", 0, "(not opened)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    listedOn = "(not opened)";
    uint32_t id = 0, count = 0;
    std::string name = c.typed;
    EXPECT_EQ(Lkup1(id, 0, CodeTopic, name, count, c.alwaysList), c.result);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(listedOn, c.listedOn);
    if (listedOn != "(not opened)") {
      EXPECT_EQ(listedWith, rt::clip(c.typed));
    }
  }
  uint32_t id = 0, count = 0;
  std::string name = "client";
  ASSERT_EQ(Lkup1(id, 0, CodeTopic, name, count, 0), 1);
  EXPECT_EQ(count, 4u);

  topic(CodeTopic, "Clinic", 13);
  listAnswer = 1;
  name = "cli";
  EXPECT_EQ(Lkup1(id, 0, CodeTopic, name, count, 0), 1) << "the list's choice";
  EXPECT_EQ(listedOn, "Client") << "two topics start so: the list opens on the first";
  EXPECT_EQ(Codes.isOpen(), true) << "the caller's open stays";
}

}  // namespace
