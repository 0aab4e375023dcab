// The logic of the mail browse (BrowseMail), without a screen: the browse
// core over the mails of the active mail database, sorted by one of eight
// tabs, with the partner filter beside the sender and receiver filters, the
// row colours by the effective mark (mail, partner, database) and the
// subject above the text in highlight mode.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/text/str.h"
#include "vellam32/browse/browsecore.h"
#include "vmfil32/store/browse_context.h"
#include "vmfil32/store/message_files.h"

namespace v32 {

// The window field group: the entry fields, a saved copy of each filter name
// (the value it had when it got the focus) and the counts of the title.
struct MailBrowseFields {
  int32_t MAILDATE = 0;
  int32_t XMAILDATE = 0;  // the date locator
  rt::Str<25> XPAIRALPHA, SAVEPAIRALPHA;
  rt::Str<25> XSENDERLN, SAVESLN, XSENDERFN;
  rt::Str<25> XRECEIVERLN, SAVERLN, XRECEIVERFN;
  rt::Str<40> XKEYWORD, SAVEKW;
  rt::Str<40> XTOPIC, SAVETOPIC;
  uint32_t DUMMYCOUNT = 0;
  uint32_t XMSGCOUNT = 0;  // the view count of the title
  uint32_t XPAIRCOUNT = 0, XSENDCOUNT = 0, XRECEIVECOUNT = 0;
  uint32_t XMAILBOXCOUNT = 0;  // mails in the database
  uint32_t XKEYWORDCOUNT = 0, XTOPICCOUNT = 0;

  uint32_t& all() { return XMAILBOXCOUNT; }
  int32_t& dateLocator() { return XMAILDATE; }
};

// What a row keeps besides its cells.
struct MailRowData {
  std::string RECIPTYPE;
  uint32_t MAILID = 0, FROMID = 0, TOID = 0, PAIRID = 0;
  std::string SUBJECT;
  rt::Str<25> PAIRALPHA;
  rt::Str<10> FROMALPHA, TOALPHA;
  uint8_t MAILCHECK = 0;  // the mail's own mark
  uint8_t PAIRCHECK = 0;  // the partner's mark
  uint8_t CCRCHECK = 0;

  uint32_t id() const { return MAILID; }
  const std::string& heading() const { return SUBJECT; }
  uint8_t& ownMark() { return MAILCHECK; }
};

// The mail kind of the browse core.
struct MailKind
    : BrowseKindOf<MailContextGroup, MailBrowseFields, MailRowData, MailRecord, MAI, true> {
  static uint32_t currentOf(const Context& c) { return c.XMAILID; }
  static void setCurrent(Context& c, uint32_t id) { c.XMAILID = id; }
  static void setHeaderId(uint32_t id) { MAI.MAILID = id; }
};

class MailBrowse : public BrowseCore<MailKind> {
 public:
  // Opens the browse's files (the search result emptied) and reads the
  // colours; the list is the engine of a list control, or one of its own.
  explicit MailBrowse(rt::ui::ListEngine* engine = nullptr);

  void setLookups(MailLookups lookups) { lookups_ = std::move(lookups); }
  std::string title() const override;  // " Mail database: <name> [<count>]"
  bool hasPersonFilter() const { return hasFilterSteps(); }
  // Locate (Ctrl+F): the selected row's person becomes the filter, as if
  // its name were accepted in the field.
  bool locate() override;

 protected:
  void fillHeaderRow(rt::ui::ListRow& row) override;
  uint8_t rowMark(const MailRowData& row) const override;
  bool writeMark(const MailRowData& row, uint8_t mark, uint8_t& written) override;
  const MailLookups& commonLookups() const override { return lookups_; }
  void setLocatorKey(uint8_t tab, const std::string& locator) override;

 private:
  MailLookups lookups_;
};

}  // namespace v32
