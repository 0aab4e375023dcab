/*
 * Files a message under the thread that carries its subject, adding the thread if there is none.
 * The search walks one key range of Threads and takes the first exact match; only when it finds
 * none is an ID drawn from NextNr. Search and add both use the THR buffer, so its former content
 * is lost.
 */
#include "vmfil32/import/threads.h"

#include <algorithm>

#include "runtime/records/error.h"
#include "runtime/records/transaction.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/idcounter.h"
#include "vmfil32/store/recordops.h"

namespace {

constexpr std::size_t kAlpha = 10, kHeading = 50;

std::string_view head(std::string_view s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }

}  // namespace

uint8_t ThreadNr(uint32_t sectionId, uint32_t& threadNumber, int32_t shortLength,
                 std::string& shortName, std::string_view subject) {
  // A shortLength of 25 is cut to 10 and a negative one to 0.
  const std::size_t shortLen = std::clamp<int32_t>(shortLength, 0, kAlpha);
  const rt::Str<kAlpha> alpha(head(subject, kAlpha));
  const std::string_view heading = rt::clipped(head(subject, kHeading));

  Threads.clear();
  THR.SECSYSID = sectionId;
  THR.ALPHA = alpha;
  Threads.setFrom(THR_SecKey, 2);  // the threads of this section and short name
  while (Threads.next() == rt::NoError) {
    if (uint32_t{THR.SECSYSID} != sectionId || rt::compareNoCase(THR.ALPHA.view(), alpha.view()) != 0)
      break;
    if (THR.ALPHA == alpha && rt::clipped(THR.HEADING()) == heading) {
      threadNumber = THR.THREADNUMBER;
      shortName = head(THR.ALPHA.clip(), shortLen);
      return 0;
    }
  }

  // Without an ID the rollback is made here; for a failed add, UpdRollback leaves it to UppDat.
  uint32_t id = NextNr();
  if (id == 0) {
    rt::ui::message("Transaction Frame Error!", "Warning!");
    rt::rollbackTransaction();
    return 1;
  }
  Threads.clear();
  THR.THREADNUMBER = id;
  THR.SECSYSID = sectionId;
  THR.setHEADING(heading);
  THR.MSGCOUNT = 0;
  THR.DUMMY = 0;
  if (!UppDat(Threads, UpdAdd, UpdRollback)) return 1;
  threadNumber = id;
  shortName = head(alpha.clip(), shortLen);
  return 0;
}
