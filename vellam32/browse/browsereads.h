// The records a browse row reads by identifier: into the file's buffer, or a
// cleared buffer (and false) when the identifier is 0 or the record is gone.
#pragma once

#include <cstdint>

#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/person_files.h"

namespace v32 {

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
