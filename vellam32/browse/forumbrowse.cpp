/*
 * Builds the message rows of the forum list and turns typed locators into list positions.
 * BrowseCore drives the work through the overridden hooks: a header in the MSG buffer becomes
 * cells plus a ForumRowData, and later calls for marks and the shown message work from that stored
 * row instead of the file. MSG, THR and SEC are shared record buffers, so a key has to be built in
 * a cleared buffer and copied before the list uses it.
 */
#include "vellam32/browse/forumbrowse.h"

#include "vellam32/browse/browsecore_impl.h"
#include "vellam32/browse/forummarks.h"
#include "vellam32/browse/lookups.h"
#include "vellam32/browse/mailmarks.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/record_kinds.h"

namespace v32 {

template class BrowseCore<ForumKind>;

ForumBrowse::ForumBrowse(rt::ui::ListEngine* engine)
    : BrowseCore(kForumBrowse, engine), lookups_(defaultForumLookups()) {
  // Read once, before the columns are chosen: the column set, the opening tab and the title all
  // follow this flag, so one browse object serves one kind of database.
  newsgroup_ = Mem.ForumType == KindNewsgroup;
  using rt::ui::ListColumn;
  using rt::ui::Picture;
  ListColumn thread{QStringLiteral("Thread"), 120, Picture::text(50)};
  thread.fills = true;  // the subject of its messages
  std::vector<ListColumn> columns = {
      thread,
      ListColumn{QStringLiteral("Sender"), 120, Picture::text(50)},
      ListColumn{QStringLiteral("Receiver"), 120, Picture::text(50)},
  };
  ListColumn section{QStringLiteral("Section"), 100, Picture::text(30)};
  section.resizable = false;
  if (!newsgroup_) columns.push_back(section);
  list_->setColumns(std::move(columns));
}

// A newsgroup has no sections: its browse opens on the first tab instead.
uint8_t ForumBrowse::openingTab(uint8_t configured) {
  // In a newsgroup a configured ForumSection becomes ForumMsgNo. dateOpening_ is judged on the
  // resulting tab and keeps the " Search Date " prompt until tabChosen() clears it.
  const uint8_t tab = newsgroup_ && configured == ForumSection ? uint8_t{ForumMsgNo} : configured;
  dateOpening_ = tab == ForumDate;
  return tab;
}

std::string ForumBrowse::prompt() const {
  if (tab() == ForumDate && dateOpening_) return " Search Date ";
  return BrowseCore::prompt();
}

std::string ForumBrowse::title() const {
  return std::string(newsgroup_ ? " Newsgroup database: " : " Forum database: ") +
         Mem.Description.clip() + " Messages [" + std::to_string(fields_.XMSGCOUNT) + "]";
}

// ---- rows -----------------------------------------------------------------------

bool ForumBrowse::headerOutside(uint8_t tab) const {
  // Section id 0 means none is chosen, and then each message counts as outside, so the Section tab
  // shows no rows.
  return tab == ForumSection && (ctx_.XSECSYSID == 0 || MSG.SECSYSID != ctx_.XSECSYSID);
}

void ForumBrowse::fillHeaderRow(rt::ui::ListRow& row) {
  // A copy, so that the row's values do not depend on the MSG buffer while thread, person and
  // section records are read.
  const MsgNmbrRecord msg = MSG;
  ForumRowData d;
  d.DATE = msg.DATE;
  d.SECSYSID = msg.SECSYSID;
  d.THREADNUMBER = msg.THREADNUMBER;
  d.MSGNUMBER = msg.MSGNUMBER;
  d.REFNUMBER = msg.REFNUMBER;
  d.THREADALPHA = msg.THREADALPHA.view();
  // A thread, section or person that cannot be read shows blank, mark 0.
  readThread(msg.THREADNUMBER);
  d.HEADER = rt::clip(THR.HEADING());
  d.THREADCHECK = THR.DUMMY;
  std::string from, to, section;
  takePersons(d, msg, 50, from, to);
  // sectionName() gives up to 35 characters; the column picture holds 30. An unreadable section
  // leaves the text empty.
  if (readSection(msg.SECSYSID)) section = sectionName().substr(0, 30);
  d.SECTIONCHECK = SEC.DUMMY;
  row.cells = {d.HEADER, from, to};
  if (!newsgroup_) row.cells.push_back(section);
  row.data = std::move(d);
}

uint8_t ForumBrowse::rowMark(const ForumRowData& row) const {
  return effectiveMark({row.MSGCHECK, row.THREADCHECK, row.SECTIONCHECK, Mem.ForumCheck});
}

bool ForumBrowse::writeMark(const ForumRowData& row, uint8_t mark, uint8_t& written) {
  // Mark 0 to 2 is added to the first message choice: mark 2 gives 1 + 2 = 3, MarkMessageDelete.
  return ForumMarkMenu(static_cast<uint8_t>(MarkMessageNormal + mark), row.MSGNUMBER,
                       row.THREADNUMBER, row.SECSYSID, written) != 0;
}

void ForumBrowse::showCurrent(const ForumRowData* row) {
  if (!row) {
    fields_.XMESSAGE.clear();
    fields_.XREFMSG.clear();
    fields_.XDATE = 0;
    return;
  }
  fields_.XMESSAGE = std::to_string(row->MSGNUMBER);
  fields_.XREFMSG = std::to_string(row->REFNUMBER);
  fields_.XDATE = row->DATE;
}

// ---- locators -----------------------------------------------------------------------

void ForumBrowse::acceptMessageNumber(uint32_t number) {
  // The field is emptied on any tab, but the list moves only when it is sorted by message number.
  fields_.XMSGNUMBER.clear();
  if (ctx_.SORTORDER != ForumMsgNo) return;
  MsgNmbr.clear();
  MSG.MSGNUMBER = number;
  std::string image = MsgNmbr.image();
  list_->fillFromKey(image.data());
}

void ForumBrowse::setLocatorKey(uint8_t tab, const std::string& locator) {
  if (tab == ForumThread) MSG.THREADALPHA = locator;
  if (tab == ForumSender) MSG.FROMALPHA = locator;
  if (tab == ForumReceiver) MSG.TOALPHA = locator;
}

// Within the section the filter stays.
bool ForumBrowse::typeAheadInFilter(uint8_t tab) {
  if (tab != ForumSection) return false;
  MsgNmbr.clear();
  MSG.SECSYSID = ctx_.XSECSYSID;
  MSG.THREADALPHA = locator_;
  std::string image = MsgNmbr.image();
  // The count 2 covers the two key parts set above, section and heading; stepThread passes 3
  // because it sets the thread number as well.
  rt::ui::setKeyBound(MSG_SECkey.decl(), MsgNmbr.decl(), image.data(), 2, true);
  list_->fillFromKey(image.data());
  return true;
}

}  // namespace v32
