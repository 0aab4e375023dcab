// The rename form of the database selection window (ChangeDatabaseName):
// gives a database a new name of at most 20 characters, guarded against a
// change of its record by another user since the form opened. Only the row
// of the database list changes; the active database takes the new name
// when it is next made active.
#pragma once

#include <cstdint>
#include <string>

#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/recordops.h"

namespace v32 {

inline constexpr int kDatabaseNameLength = 20;

class DatabaseRename {
 public:
  // Reads the row of the database (Forums must be open); loaded() is false
  // when there is none.
  explicit DatabaseRename(uint32_t id);
  bool loaded() const { return loaded_; }
  std::string name() const;

  enum class Outcome { Invalid, Refused, Stored };
  // Invalid (after a beep): a blank name. Refused: another user changed the
  // row meanwhile (the form now shows the stored name) or the write failed
  // (a name in use), after the box that says so. Stored: written.
  Outcome save(const std::string& newName);

 private:
  bool loaded_ = false;
  int64_t position_ = 0;
  ForumsRecord edited_{};  // the form's record
  ForumsRecord image_{};
  ImageQueue queue_;
};

// The form: 1 when the new name was stored, 0 when cancelled or when there
// is no database of that ID (then no form is shown).
uint8_t ChangeDatabaseName(uint32_t id);

}  // namespace v32
