// The logic of the mail browse (BrowseMail), without a screen: the mails of
// the active mail database in one page of a list sorted by one of eight tabs,
// the row colours by the effective mark, the partner, sender and receiver
// filters with previous and next, the key word and topic views, the date
// locator and the type-ahead, the mark keys, the bookmark, the shared browse
// context, the selected mail's text page by page with its hits highlighted
// (of a standard search, of the key word, of the professional search) and
// the professional search shown on the Search tab.
//
// The browse keeps its files open from construction to destruction. Every
// fill of the list ends in settle(): the selected mail becomes the current
// one (its text is loaded and the context stored), and the frame is told
// whether the view holds messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/text/str.h"
#include "runtime/ui/listengine.h"
#include "vellam32/browse/browsetext.h"
#include "vellam32/browse/prosearch_browse.h"
#include "vmfil32/store/browse_context.h"

namespace v32 {

enum MailTab : uint8_t {
  TabDate = 1,
  TabSubject,
  TabPartner,
  TabSender,
  TabReceiver,
  TabKeyWord,
  TabTopic,
  TabSearch,
};
inline constexpr int kMailTabs = 8;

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
};

// The validations of the filter fields: 1 when a record was taken (or a
// blank field accepted), 0 when the user cancelled. The defaults are the
// person and word validations with their lookup lists (ValidatePerson,
// ValidateWord) and the topic lookup (Lkup1); tests plug in their own.
struct MailLookups {
  // Person: id in and out, the last name in and out, first name in and out
  // (a first-name size of 1: the caller keeps none), and the received and
  // sent counts out.
  std::function<uint8_t(uint32_t& id, bool forceList, std::string& last, std::string& first,
                        int32_t firstSize, uint32_t& received, uint32_t& sent)>
      person;
  // Indexed word (WordList) and topic (Codes, type 2): id, name, count.
  std::function<uint8_t(uint32_t& id, std::string& name, uint32_t& count, bool forceList)> word;
  std::function<uint8_t(uint32_t& id, std::string& name, uint32_t& count, bool forceList)> topic;
};
MailLookups defaultMailLookups();

// The name shown for a person in a row: "last, first address", "last
// address" without a first name, the address alone without a last name;
// cut to 95 characters.
std::string shownPersonName(const std::string& last, const std::string& first,
                            const std::string& address);

// The name and count of an indexed word (WordList) or a topic (Codes) by its
// identifier; blank and 0 when there is none.
struct NamedCount {
  std::string name;
  uint32_t count = 0;
};
NamedCount indexedWordOf(uint32_t wordId);
NamedCount topicOf(uint32_t topicId);

class MailBrowse {
 public:
  // Opens the browse's files (the search result emptied) and reads the
  // colours; the list is the engine of a list control, or one of its own.
  explicit MailBrowse(rt::ui::ListEngine* engine = nullptr);
  ~MailBrowse();
  MailBrowse(const MailBrowse&) = delete;
  MailBrowse& operator=(const MailBrowse&) = delete;

  rt::ui::ListEngine& list() { return *list_; }
  void setLookups(MailLookups lookups) { lookups_ = std::move(lookups); }
  void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }
  // After every settle of the page: the window redraws what depends on it.
  void setSettled(std::function<void()> settled) { settled_ = std::move(settled); }
  // After every store of the browse context.
  void setContextStored(std::function<void()> stored) { stored_ = std::move(stored); }

  // The opening tab (CfgMailTab), the database's mark, the first page.
  void open();

  uint8_t tab() const { return ctx_.SORTORDER; }
  void selectTab(uint8_t tab);
  std::string prompt() const;  // the prompt of the current tab's locator or filter
  std::string title() const;   // " Mail database: <name> [<count>]"
  bool hasPersonFilter() const { return tab() >= TabPartner && tab() <= TabReceiver; }

  const MailContextGroup& context() const { return ctx_; }
  MailBrowseFields& fields() { return fields_; }
  const MailRowData* current() const;

  // Filters. A person field accepted (or its lookup button: forceList).
  void acceptPerson(const std::string& lastName, bool forceList);
  void acceptKeyWord(const std::string& word, bool forceList);
  void acceptTopic(const std::string& topic, bool forceList);
  // Locate (Ctrl+F): the selected row's person becomes the filter.
  void locate();
  // Ctrl+Up / Ctrl+Down: the neighbouring person in the tab's key; false
  // (after a beep) when there is none.
  bool filterStep(bool next);
  // The date locator: the newest mail of that day, or the newest before it.
  void acceptDate(int32_t day);
  // A key typed in the list (window key code, Shift +256): the type-ahead on
  // tabs 2 to 5. True when it moved the list.
  bool typeAhead(int32_t keyCode);

  // The mark keys: 0 normal, 1 keep, 2 delete for the selected mail.
  bool mark(uint8_t mark);
  // Marks changed elsewhere: the page is read again where it stands.
  void refreshMarks();
  // Counts changed (EvRecount): the view count and the title.
  void recount();

  // Set BookMark / Reset to BookMark.
  void toggleBookmark();
  bool bookmarkSet() const { return bookmarkSet_; }
  // EvRestoreContext: the current view becomes the bookmark, the stored
  // context the view, and the list moves to SearchState.FoundMsgId.
  void restoreContext();
  // A standard-search hit: the list moves to SearchState.FoundMsgId in the
  // current tab's view and its text shows the search text's hits.
  void showFound();

  // EvProfessionalSearch: the search window; what it finds in the current
  // view is shown on the Search tab.
  void professionalSearch();
  bool searchTabShown() const { return searchTab_; }
  BrowseProSearch& proSearch() { return pro_; }

  // The text of the current mail, page by page, with its hits.
  BrowseText& text() { return text_; }
  const std::string& pageText() const { return text_.page(); }
  int pageCount() const { return text_.pageCount(); }
  int currentPage() const { return text_.currentPage(); }
  int32_t pageOffset() const { return text_.pageOffset(); }
  void nextPage() { text_.nextPage(); }
  void previousPage() { text_.previousPage(); }

  // Whether the last settled page had rows (EvMessagesPresent was posted).
  bool messagesPresent() const { return present_; }

 private:
  struct Bookmark {
    MailContextGroup ctx;
    MailBrowseFields fields;
  };
  void applyTab(uint8_t tab, bool filterFromRow);
  void setSourceForTab();
  rt::ui::Fill fillRow(rt::ui::ListRow& row);
  bool readHeader(uint32_t mailId);
  void colour(rt::ui::ListRow& row) const;
  void settle();
  void makeCurrent(const MailRowData& row);
  void loadText(const MailRowData& row);
  bool inView(uint8_t tab, uint32_t mailId);
  void countView();
  void storeContext();
  void fieldsFromContext();
  void setPersonFilter(uint8_t tab, uint32_t id);
  void clearPersonFilter(uint8_t tab);
  void goToMail(uint32_t mailId);
  void fallBackToDate();
  void lookupWhenEmpty();
  void beep() const;

  std::unique_ptr<rt::ui::ListEngine> own_;
  rt::ui::ListEngine* list_;
  MailLookups lookups_;
  std::function<void()> beep_, settled_, stored_;
  MailContextGroup ctx_;
  MailBrowseFields fields_;
  Bookmark bookmark_;
  bool bookmarkSet_ = false;
  int32_t keepColor_ = 0, deleteColor_ = 0;
  std::string locator_;
  BrowseText text_;
  BrowseProSearch pro_;
  bool standardHit_ = false;  // the next text load shows the standard search's hits
  bool searchTab_ = false;    // the Search tab is shown
  bool present_ = false;
  bool settling_ = false;
  bool lookingUp_ = false;
};

}  // namespace v32
