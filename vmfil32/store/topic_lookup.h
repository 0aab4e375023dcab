// The topic lookup Lkup1: completes a topic name typed into a field from
// the topics of the active database, or opens the topic list on the
// nearest topic when the text does not decide one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// `name` holds the typed text. When it is the start of exactly one topic
// name (ignoring case), `id`, `count` and `name` take that topic and the
// result is 1, unless alwaysList is set. Otherwise the topic list opens on
// the first topic starting with the text, or on the nearest one before it
// (the out-values hold that topic meanwhile), and its choice is the result:
// 1 chosen, 0 not. An empty text gives 1 and fills nothing, or opens the
// list when alwaysList is set. `kind` is the topic class (2); Codes of the
// active database is opened and closed (counted).
uint8_t Lkup1(uint32_t& id, uint8_t noInsert, uint8_t kind, std::string& name, uint32_t& count,
              uint8_t alwaysList);

namespace vm {

// The topic list window (CodeList), which Lkup1 opens: on a choice it
// fills id, name and count and returns 1; 0 when closed without one.
// `typed` is the text the lookup was given: a topic added from the list
// starts with it as its name. Until the window installs itself, the list
// closes at once without a choice.
using TopicList = std::function<uint8_t(uint32_t& id, std::string& name, uint32_t& count,
                                        uint8_t noInsert, const std::string& typed)>;
void setTopicList(TopicList list);

}  // namespace vm
