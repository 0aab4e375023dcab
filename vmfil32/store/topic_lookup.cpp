/*
 * Looks a typed topic name up by its position in the class key: a cursor placed at the text reads
 * forward for matches, and a second one reads backward when there are none. The out-values are
 * filled before the list window is called, so it can open on that topic. The window itself is a
 * replaceable callback.
 */
#include "vmfil32/store/topic_lookup.h"

#include <cstring>

#include "runtime/records/error.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/topic_files.h"

namespace {

// A function-local static is built on first use, so the callback can be installed even during
// static initialization.
vm::TopicList& topicList() {
  static vm::TopicList list;
  return list;
}

// The next (or previous) topic of the class from the cursor; false past the last.
bool step(rt::Cursor& c, bool forward, uint8_t kind, CodesRecord& out) {
  rt::Row row;
  if ((forward ? c.next(row) : c.previous(row)) != rt::NoError) return false;
  if (row.image.size() < sizeof out) return false;
  std::memcpy(static_cast<void*>(&out), row.image.data(), sizeof out);
  // The key goes on into the next class, so a row of another TYPE ends the walk; `out` has been
  // overwritten by then and counts only when the result is true.
  return out.TYPE == kind;
}

bool startsWith(const CodesRecord& topic, const std::string& typed) {
  std::string head = topic.INDEX.clip().substr(0, typed.size());
  return rt::compareNoCase(head, typed) == 0;
}

void fill(const CodesRecord* topic, uint32_t& id, std::string& name, uint32_t& count) {
  id = topic ? topic->ID : 0;
  count = topic ? topic->COUNT : 0;
  name = topic ? topic->INDEX.clip() : std::string();
}

}  // namespace

namespace vm {

void setTopicList(TopicList list) { topicList() = std::move(list); }

}  // namespace vm

uint8_t Lkup1(uint32_t& id, uint8_t noInsert, uint8_t kind, std::string& name, uint32_t& count,
              uint8_t alwaysList) {
  OP_CLOSE(OpOpenShared, FnCodes);
  // Copied before fill() overwrites `name`, because the list still needs the original text.
  const std::string typed = rt::clip(name);
  CodesRecord probe{};
  probe.TYPE = kind;
  probe.INDEX = typed;
  rt::Cursor after(Codes, &COD_ClassKey);
  after.seek(reinterpret_cast<const char*>(&probe));
  CodesRecord first{};
  const bool found = step(after, true, kind, first);

  bool list = alwaysList != 0;
  if (typed.empty()) {
    // Nothing typed: the fields stay as they are.
  } else if (found && startsWith(first, typed)) {
    CodesRecord second{};
    // Names with the same start are neighbours in the key, so one more row settles it: with Berlin
    // and Bern, "berl" is decided, while "ber" opens the list.
    if (step(after, true, kind, second) && startsWith(second, typed)) list = true;
    fill(&first, id, name, count);
  } else {
    // No name starts with the text, so the row just before its place in the key is the nearest;
    // with none there either, fill() clears the out-values.
    rt::Cursor before(Codes, &COD_ClassKey);
    before.seek(reinterpret_cast<const char*>(&probe));
    CodesRecord nearest{};
    fill(step(before, false, kind, nearest) ? &nearest : nullptr, id, name, count);
    list = true;
  }
  uint8_t result = 1;
  if (list) result = topicList() ? topicList()(id, name, count, noInsert, typed) : 0;
  OP_CLOSE(OpCloseCounted, FnCodes);
  return result;
}
