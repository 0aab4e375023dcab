// The forum browse's own filters: the thread and section fields, Locate,
// the thread steps over all sections or within one, and what the browse
// core asks of them.
#include <cstring>

#include "runtime/ui/listkeys.h"
#include "vellam32/browse/browsereads.h"
#include "vellam32/browse/forumbrowse.h"
#include "vellam32/browse/lookups.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/message_files.h"

namespace v32 {
namespace {

// Fits the Validate functions to the ForumLookups signature: the signed count comes back unsigned,
// with a negative one turned into 0, and the bool becomes 1 or 0.
uint8_t sized(uint8_t (*validate)(uint32_t&, int32_t, std::string&, int32_t&, uint8_t),
              int32_t size, uint32_t& id, std::string& text, uint32_t& count, bool forceList) {
  int32_t n = static_cast<int32_t>(count);
  const uint8_t taken = validate(id, size, text, n, forceList ? 1 : 0);
  count = static_cast<uint32_t>(std::max(n, 0));
  return taken;
}

}  // namespace

ForumLookups defaultForumLookups() {
  ForumLookups l;
  l.thread = [](uint32_t& id, std::string& text, uint32_t& count, bool force) {
    // The sizes 50 here and 35 for sections match XTHRHEADER and XSECTION, so the text returned
    // fits its field uncut.
    return sized(ValidateThread, 50, id, text, count, force);
  };
  l.section = [](uint32_t& id, std::string& text, uint32_t& count, bool force) {
    return sized(ValidateSection, 35, id, text, count, force);
  };
  l.others = defaultMailLookups();
  return l;
}

// ---- filter values ------------------------------------------------------------------

void ForumBrowse::setThreadFilter() {
  // THR must already hold the thread. The saved copy gets the same text, which is how acceptThread
  // later sees that the field was not edited. Storing the context and refilling the list are left
  // to the caller.
  const std::string heading = rt::clip(THR.HEADING());
  ctx_.XTHREADNUMBER = THR.THREADNUMBER;
  ctx_.XTHREADALPHA = THR.ALPHA.view();
  fields_.XTHRHEADER = heading;
  fields_.SAVETHRHEADER = heading;
  fields_.XTHREADCOUNT = THR.MSGCOUNT;
}

void ForumBrowse::clearThreadFilter() {
  // Number 0 stands for no thread filter in kindRange, kindCount and kindInView.
  ctx_.XTHREADNUMBER = 0;
  ctx_.XTHREADALPHA.clear();
  fields_.XTHRHEADER.clear();
  fields_.SAVETHRHEADER.clear();
  fields_.XTHREADCOUNT = 0;
}

void ForumBrowse::setSectionFilter() {
  const std::string text = sectionName();
  ctx_.XSECSYSID = SEC.SECSYSID;
  fields_.XSECTION = text;
  fields_.SAVESECTION = text;
  fields_.XSECTIONCOUNT = SEC.MSGCOUNT;
}

// The section's fields; the context keeps its section.
void ForumBrowse::clearSectionFilter() {
  fields_.XSECTION.clear();
  fields_.SAVESECTION.clear();
  fields_.XSECTIONCOUNT = 0;
}

void ForumBrowse::kindFilterFromRow(FilterOf f, const ForumRowData& row) {
  // When the record cannot be read, the filter in force stays as it was.
  if (f == FilterOf::Thread && readThread(row.THREADNUMBER)) setThreadFilter();
  if (f == FilterOf::Section && readSection(row.SECSYSID)) setSectionFilter();
}

int ForumBrowse::kindRange(FilterOf f) {
  if (f == FilterOf::Thread && ctx_.XTHREADNUMBER != 0) {
    // The result is the number of leading key parts set in MSG: 2 for a thread, 1 for a section, 0
    // for no range. The heading part alone can be shared by several threads, so the thread number
    // has to follow it.
    MSG.THREADALPHA = ctx_.XTHREADALPHA.view();
    MSG.THREADNUMBER = ctx_.XTHREADNUMBER;
    return 2;
  }
  if (f == FilterOf::Section) {
    // Always one section; without a section chosen the view is empty.
    MSG.SECSYSID = ctx_.XSECSYSID;
    return 1;
  }
  return 0;
}

uint32_t ForumBrowse::kindCount(FilterOf f, uint32_t all) const {
  // Mirrors kindRange. With 500 messages and nothing chosen, the Thread tab counts 500 and the
  // Section tab 0.
  if (f == FilterOf::Thread) return ctx_.XTHREADNUMBER ? fields_.XTHREADCOUNT : all;
  if (f == FilterOf::Section) return ctx_.XSECSYSID ? fields_.XSECTIONCOUNT : 0;
  return all;
}

bool ForumBrowse::kindInView(FilterOf f) const {
  if (f == FilterOf::Thread) return ctx_.XTHREADNUMBER == 0 || MSG.THREADNUMBER == ctx_.XTHREADNUMBER;
  if (f == FilterOf::Section) return MSG.SECSYSID == ctx_.XSECSYSID;
  return true;
}

std::string ForumBrowse::kindFilterText(FilterOf f) const {
  if (f == FilterOf::Thread) return fields_.XTHRHEADER.clip();
  if (f == FilterOf::Section) return fields_.XSECTION.clip();
  return {};
}

void ForumBrowse::clearKindFilters() {
  clearThreadFilter();
  clearSectionFilter();
}

// A context stored by another window (the thread tree) brings identifiers:
// the names and counts are read from their records.
void ForumBrowse::kindFieldsFromContext(const ContextGroup& stored) {
  // Clearing first means an unreadable thread leaves no filter behind. `stored` must not be ctx_
  // itself, because this call zeroes ctx_.XTHREADNUMBER before stored.XTHREADNUMBER is read.
  clearThreadFilter();
  if (readThread(stored.XTHREADNUMBER)) setThreadFilter();
  clearSectionFilter();
  if (readSection(stored.XSECSYSID)) setSectionFilter();
}

// ---- the filter fields ----------------------------------------------------------------

void ForumBrowse::acceptKindFilter(FilterOf f, const std::string& typed, bool forceList) {
  if (f == FilterOf::Thread) acceptThread(typed, forceList);
  if (f == FilterOf::Section) acceptSection(typed, forceList);
}

void ForumBrowse::acceptThread(const std::string& heading, bool forceList) {
  std::string text = rt::clip(heading);
  if (text.empty() && !forceList) {
    // A blank thread removes the filter at once; the list stays at the current message.
    clearThreadFilter();
    countView();
    storeContext();
    if (ctx_.SORTORDER == ForumThread) refill(true);
    return;
  }
  // Edited text no longer belongs to the stored number. Dropping it here means that a lookup which
  // finds nothing ends with id 0 and not with the old thread.
  if (text != fields_.SAVETHRHEADER.clip()) ctx_.XTHREADNUMBER = 0;
  uint32_t id = ctx_.XTHREADNUMBER, count = 0;
  // The flag is up just for the lookup call, which may run a modal window and its event loop.
  lookingUp_ = true;
  const uint8_t taken = lookups_.thread(id, text, count, forceList);
  lookingUp_ = false;
  // A result of 1 is not enough: ValidateThread also returns 1 for a blank field or one beginning
  // with "(", leaving id untouched, so id 0 counts as no thread.
  if (taken == 0 || id == 0 || !readThread(id)) {
    clearThreadFilter();
  } else {
    setThreadFilter();
    // The lookup's count replaces the one setThreadFilter took from the record.
    fields_.XTHREADCOUNT = count;
  }
  // The count and the stored context follow the new filter on any tab; the list is rebuilt only
  // when the Thread tab is showing.
  countView();
  storeContext();
  if (ctx_.SORTORDER != ForumThread) return;
  setSourceForTab();
  list_->fillFirst();
}

void ForumBrowse::acceptSection(const std::string& section, bool forceList) {
  std::string text = rt::clip(section);
  if (text != fields_.SAVESECTION.clip()) ctx_.XSECSYSID = 0;
  uint32_t id = ctx_.XSECSYSID, count = 0;
  lookingUp_ = true;
  const uint8_t taken = lookups_.section(id, text, count, forceList);
  lookingUp_ = false;
  // As with threads, a blank field gives 1 without an id, and that leads to the default section
  // below.
  if (taken != 0 && id != 0 && readSection(id)) {
    setSectionFilter();
    fields_.XSECTIONCOUNT = count;
  } else {
    // The Section tab never stays without a section: the lowest-numbered one.
    Sections.clear();
    rt::Cursor c(Sections, &SEC_SectionKey);
    c.toStart();
    rt::Row r;
    if (c.next(r) == 0) {
      // The cursor delivers an image, while setSectionFilter reads SEC, so the image has to be
      // copied into the file's buffer first.
      std::memcpy(Sections.buffer(), r.image.data(), Sections.recordSize());
      setSectionFilter();
    } else {
      ctx_.XSECSYSID = 0;
      clearSectionFilter();
    }
  }
  countView();
  storeContext();
  if (ctx_.SORTORDER != ForumSection) return;
  setSourceForTab();
  list_->fillFirst();
}

bool ForumBrowse::locate() {
  const uint8_t tab = ctx_.SORTORDER;
  if (tab != ForumThread && tab != ForumSender && tab != ForumReceiver) return false;
  const ForumRowData* row = current();
  if (!row) return false;
  // The filter is taken from the selected row before refill rebuilds the list that the row came
  // from.
  filterFromRow(filterOf(tab), *row);
  countView();
  storeContext();
  refill(true);
  return true;
}

// ---- previous and next ------------------------------------------------------------------

bool ForumBrowse::kindFilterStep(FilterOf f, bool next) {
  if (f == FilterOf::Thread) return stepThread(next, false);
  if (f == FilterOf::Section) return stepThread(next, true);
  return false;
}

// The thread before or after the selected row's: in heading order over all
// sections, or within the section of the view.
bool ForumBrowse::stepThread(bool next, bool inSection) {
  const ForumRowData* row = current();
  if (!row || !readThread(row->THREADNUMBER)) {
    beep();
    return false;
  }
  // The section key keeps the threads of one section together; the heading key runs across
  // sections.
  rt::Cursor c(Threads, inSection ? &THR_SecKey : &THR_AlphaKey);
  // Starts from the record readThread has just loaded; the position tells it apart from threads
  // with an equal key.
  c.seekAfter(Threads.buffer(), Threads.position());
  ThreadsRecord found;
  if (!readNeighbour(c, next, found)) {
    beep();
    return false;
  }
  // Beyond the first or last thread of the section the neighbour belongs to another section. The
  // step ends with a beep and the filter is unchanged.
  if (inSection && found.SECSYSID != ctx_.XSECSYSID) {
    beep();
    return false;
  }
  // setThreadFilter reads THR, so the neighbour has to be in the buffer before it is called.
  THR = found;
  if (!inSection) {
    setThreadFilter();
    viewChanged();
    return true;
  }
  // Within a section the view is not narrowed to the thread: kindRange still bounds it by section
  // alone, and the list is only moved to the thread found.
  ctx_.XTHREADNUMBER = found.THREADNUMBER;
  fields_.XTHRHEADER = rt::clip(found.HEADING());
  storeContext();
  setSourceForTab();
  // kindRange writes its range values into this same buffer, so the position key starts from a
  // cleared one and sets its three parts: section, heading, number.
  MsgNmbr.clear();
  MSG.SECSYSID = ctx_.XSECSYSID;
  MSG.THREADALPHA = found.ALPHA.view();
  MSG.THREADNUMBER = found.THREADNUMBER;
  std::string image = MsgNmbr.image();
  rt::ui::setKeyBound(MSG_SECkey.decl(), MsgNmbr.decl(), image.data(), 3, true);
  list_->fillFromKey(image.data());
  return true;
}

}  // namespace v32
