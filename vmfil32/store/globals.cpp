/*
 * Holds the process-wide globals and works out run mode and database kind from Mem at each call.
 */
#include "vmfil32/store/globals.h"

#include "runtime/ui/message.h"
#include "vmfil32/store/record_kinds.h"

MemGlobals Mem;

rt::Str<254> MasIdxPath;
rt::Str<254> FileName;
rt::Str<254> FileTmpName;
int32_t IndexingInProgress = 0;
int32_t TestOpenFailed = 0;
int32_t GlobalRequest = 0;
int32_t GlobalResponse = 0;

bool unattendedRun() { return Mem.DoTask == TaskRunning || Mem.DoTask == TaskEnding; }

uint8_t activeKind() {
  return Mem.ForumType == KindMail ? KindMail : Mem.ForumType == KindNewsgroup ? KindNewsgroup : KindForum;
}

namespace {

// The message service learns the run mode when the library is loaded.
[[maybe_unused]] const bool unattendedHooked = [] {
  // The function is passed, not its result, so later changes of Mem.DoTask count; TaskDue (1)
  // still gives false.
  rt::ui::setUnattendedTest(unattendedRun);
  return true;
}();

}  // namespace
