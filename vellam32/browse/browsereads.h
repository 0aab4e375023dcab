// The records a browse row reads by identifier: into the file's buffer, or a
// cleared buffer (and false) when the identifier is 0 or the record is gone.
#pragma once

#include <cstdint>
#include <cstring>

#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/person_files.h"

namespace v32 {

// The record before or after the cursor's place into `found`; false when
// there is none.
template <class Record>
bool readNeighbour(rt::Cursor& c, bool next, Record& found) {
  rt::Row r;
  if ((next ? c.next(r) : c.previous(r)) != 0 || r.image.size() < sizeof found) return false;
  std::memcpy(static_cast<void*>(&found), r.image.data(), sizeof found);
  return true;
}

inline bool readPerson(uint32_t id) {
  Person.clear();
  PER.PERSONID = id;
  if (id != 0 && Person.get(PER_PersonKey) == 0) return true;
  Person.clear();
  return false;
}

inline bool readThread(uint32_t id) {
  Threads.clear();
  THR.THREADNUMBER = id;
  if (id != 0 && Threads.get(THR_ThreadKey) == 0) return true;
  Threads.clear();
  return false;
}

inline bool readSection(uint32_t id) {
  Sections.clear();
  SEC.SECSYSID = id;
  if (id != 0 && Sections.get(SEC_SysIdKey) == 0) return true;
  Sections.clear();
  return false;
}

}  // namespace v32

#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/wordindex_files.h"

namespace v32 {

// The views of a browse that list the rows of an index file.
enum class IndexView : uint8_t { KeyWord, Topic, Search };

// The message's row of an index view into the index file's buffer: the key
// word's MasIdx row, the topic's SIndex row or the Search row.
inline bool readIndexRow(IndexView view, uint32_t msg, uint32_t wordId, uint32_t topicId) {
  switch (view) {
    case IndexView::KeyWord:
      MasIdx.clear();
      MAS.SYSID = msg;
      MAS.WORDID = wordId;
      return MasIdx.get(MAS_by_SysID) == 0;
    case IndexView::Topic:
      SIndex.clear();
      SIN.ID = topicId;
      SIN.MSGNUMBER = msg;
      return SIndex.get(SIN_IdKey) == 0;
    default:
      Search.clear();
      SEA.ID = msg;
      return Search.get(SEA_IdKey) == 0;
  }
}

}  // namespace v32
