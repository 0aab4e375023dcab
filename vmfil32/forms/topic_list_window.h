// The topic list window (CodeList) over TopicListLogic; Lkup1 opens it
// through the list it installs.
#pragma once

#include <cstdint>
#include <string>

// The topic list: a modal window on the caller's thread, at the topic the
// name field holds (or the nearest after it). 1 when a topic was chosen
// (id, name and count hold it), 0 when closed without a choice. noInsert
// hides "&Insert"; a topic added there starts with the name `typed` (the
// text the user typed where the list was asked for). `kind` is the topic
// class (2); the caller has Codes open.
uint8_t CodeList(uint32_t& id, uint8_t kind, int32_t length, std::string& name, uint8_t noInsert,
                 uint32_t& count, const std::string& typed = {});
