// The logic of the forum and newsgroup browse (BrowseMsgNmbr), without a
// screen: the browse core over the message headers of the active forum or
// newsgroup database, sorted by one of nine tabs, with the thread and
// section filters beside the person filters, the number locator, the row
// colours by the effective mark (message, thread, section, database) and
// the current message's date, number and replied-to number as the window
// shows them. A newsgroup has no sections: no Section tab, no Section column.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/text/str.h"
#include "vellam32/browse/browsecore.h"
#include "vmfil32/store/browse_context.h"
#include "vmfil32/store/message_files.h"

namespace v32 {

// The window field group: locators, filter texts with their saved copies,
// the current message as shown and the counts of the caption.
struct ForumBrowseFields {
  int32_t XMSGDATE = 0;  // the date locator
  rt::Str<35> XSECTION, SAVESECTION;
  rt::Str<50> XTHRHEADER, SAVETHRHEADER;
  rt::Str<7> XMSGNUMBER;  // the number locator
  rt::Str<25> XSENDERLN, SAVESLN, XSENDERFN;
  rt::Str<25> XRECEIVERLN, SAVERLN, XRECEIVERFN;
  rt::Str<40> XKEYWORD, SAVEKW;
  rt::Str<40> XTOPIC, SAVETOPIC;
  rt::Str<7> XMESSAGE, XREFMSG;  // the current message's number and replied-to number
  int32_t XDATE = 0;              // the current message's date
  uint32_t DUMMYCOUNT = 0;
  uint32_t XMSGCOUNT = 0;  // the view count of the caption
  uint32_t XSECTIONCOUNT = 0, XTHREADCOUNT = 0, XSENDCOUNT = 0, XRECEIVECOUNT = 0;
  uint32_t XKEYWORDCOUNT = 0, XTOPICCOUNT = 0;
  uint32_t XALLCOUNT = 0;  // messages in the database

  uint32_t& all() { return XALLCOUNT; }
  int32_t& dateLocator() { return XMSGDATE; }
};

// What a row keeps besides its cells.
struct ForumRowData {
  std::string HEADER;  // the whole thread heading
  int32_t DATE = 0;
  uint32_t FROMID = 0, TOID = 0, SECSYSID = 0, THREADNUMBER = 0, MSGNUMBER = 0, REFNUMBER = 0;
  rt::Str<10> THREADALPHA, FROMALPHA, TOALPHA;
  uint8_t MSGCHECK = 0;      // the message's mark
  uint8_t THREADCHECK = 0;   // its thread's
  uint8_t SECTIONCHECK = 0;  // its section's

  uint32_t id() const { return MSGNUMBER; }
  const std::string& heading() const { return HEADER; }
  uint8_t& ownMark() { return MSGCHECK; }
};

// The forum kind of the browse core.
struct ForumKind
    : BrowseKindOf<ContextGroup, ForumBrowseFields, ForumRowData, MsgNmbrRecord, MSG, false> {
  static uint32_t currentOf(const Context& c) { return c.XMSGID; }
  static void setCurrent(Context& c, uint32_t id) { c.XMSGID = id; }
  static void setHeaderId(uint32_t id) { MSG.MSGNUMBER = id; }
};

// The validations of the filter fields: 1 when a record was taken, 0 when
// cancelled. The defaults are ValidateThread, ValidateSection and those of
// the mail browse (persons, words, topics); tests plug in their own.
struct ForumLookups {
  // Thread (50-character heading) and section (35 characters): id, text, count.
  std::function<uint8_t(uint32_t& id, std::string& text, uint32_t& count, bool forceList)> thread;
  std::function<uint8_t(uint32_t& id, std::string& text, uint32_t& count, bool forceList)> section;
  MailLookups others;
};
ForumLookups defaultForumLookups();

class ForumBrowse : public BrowseCore<ForumKind> {
 public:
  // Opens the browse's files (the search result emptied) and reads the
  // colours; newsgroup databases get no Section column.
  explicit ForumBrowse(rt::ui::ListEngine* engine = nullptr);

  void setLookups(ForumLookups lookups) { lookups_ = std::move(lookups); }
  bool newsgroup() const { return newsgroup_; }
  std::string prompt() const override;
  std::string title() const override;  // " Forum database: <name> Messages [<count>]"

  // The thread and section fields accepted (or their lookup buttons: forceList).
  void acceptThread(const std::string& heading, bool forceList);
  void acceptSection(const std::string& section, bool forceList);
  // Locate (Ctrl+F) on the Thread, Sender and Receiver tabs: the selected
  // row's thread or person becomes the filter, the current message stays.
  bool locate() override;
  // The locator of the MsgNo tab.
  void acceptMessageNumber(uint32_t number) override;

 protected:
  void fillHeaderRow(rt::ui::ListRow& row) override;
  uint8_t rowMark(const ForumRowData& row) const override;
  bool writeMark(const ForumRowData& row, uint8_t mark, uint8_t& written) override;
  const MailLookups& commonLookups() const override { return lookups_.others; }
  void setLocatorKey(uint8_t tab, const std::string& locator) override;
  bool headerOutside(uint8_t tab) const override;
  void kindFilterFromRow(FilterOf f, const ForumRowData& row) override;
  int kindRange(FilterOf f) override;
  uint32_t kindCount(FilterOf f, uint32_t all) const override;
  bool kindInView(FilterOf f) const override;
  void acceptKindFilter(FilterOf f, const std::string& typed, bool forceList) override;
  std::string kindFilterText(FilterOf f) const override;
  bool kindFilterStep(FilterOf f, bool next) override;
  void clearKindFilters() override;
  void kindFieldsFromContext(const ContextGroup& stored) override;
  void showCurrent(const ForumRowData* row) override;
  uint8_t openingTab(uint8_t configured) override;
  bool tabOffered(uint8_t tab) const override { return !(newsgroup_ && tab == ForumSection); }
  void tabChosen() override { dateOpening_ = false; }
  bool typeAheadInFilter(uint8_t tab) override;
  bool keepsCurrentOnTab() const override { return true; }

 private:
  void setThreadFilter();   // from THR
  void clearThreadFilter();
  void setSectionFilter();  // from SEC
  void clearSectionFilter();
  bool stepThread(bool next, bool inSection);

  ForumLookups lookups_;
  bool newsgroup_ = false;
  bool dateOpening_ = false;  // opened on the Date tab, not yet left
};

}  // namespace v32
