// Topics and their attachments written straight through the record layer;
// Codes and SIndex must be open.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "vmfil32/store/topic_files.h"

namespace topictest {

inline void addTopic(uint32_t id, const std::string& name, uint32_t count = 0) {
  Codes.clear();
  COD.TYPE = CodeTopic;
  COD.INDEX = name;
  COD.ID = id;
  COD.COUNT = count;
  ASSERT_EQ(Codes.add(), 0);
}

inline void attachTopic(uint32_t topic, uint32_t message) {
  SIndex.clear();
  SIN.ID = topic;
  SIN.MSGNUMBER = message;
  ASSERT_EQ(SIndex.add(), 0);
}

}  // namespace topictest
