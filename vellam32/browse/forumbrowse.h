// The logic of the forum and newsgroup browse (BrowseMsgNmbr), without a
// screen: the message headers of the active forum or newsgroup database in
// one page of a list sorted by one of nine tabs, the row colours by the
// effective mark (message, thread, section, database), the thread, section
// and person filters with previous and next, the key word and topic views,
// the number and date locators and the type-ahead, the mark keys, the
// bookmark, the shared browse context, the current message's text page by
// page with its hits, and the professional search on the Search tab.
//
// The browse keeps its files open from construction to destruction. Every
// fill of the list ends in settle(): the selected message becomes the
// current one (its text is loaded and the context stored), and the frame is
// told whether the view holds messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/text/str.h"
#include "runtime/ui/listengine.h"
#include "vellam32/browse/browsetext.h"
#include "vellam32/browse/mailbrowse.h"
#include "vellam32/browse/prosearch_browse.h"
#include "vmfil32/store/browse_context.h"

namespace v32 {

enum ForumTab : uint8_t {
  ForumMsgNo = 1,
  ForumThread,
  ForumSection,
  ForumSender,
  ForumReceiver,
  ForumDate,
  ForumKeyWord,
  ForumTopic,
  ForumSearch,
};
inline constexpr int kForumTabs = 9;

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

class ForumBrowse {
 public:
  // Opens the browse's files (the search result emptied) and reads the
  // colours; newsgroup databases get no Section column.
  explicit ForumBrowse(rt::ui::ListEngine* engine = nullptr);
  ~ForumBrowse();
  ForumBrowse(const ForumBrowse&) = delete;
  ForumBrowse& operator=(const ForumBrowse&) = delete;

  rt::ui::ListEngine& list() { return *list_; }
  void setLookups(ForumLookups lookups) { lookups_ = std::move(lookups); }
  void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }
  void setSettled(std::function<void()> settled) { settled_ = std::move(settled); }
  void setContextStored(std::function<void()> stored) { stored_ = std::move(stored); }

  // The opening tab (CfgForumTab; the Thread tab opens on every thread), the
  // database's mark, the first page.
  void open();
  bool newsgroup() const { return newsgroup_; }

  uint8_t tab() const { return ctx_.SORTORDER; }
  // The tab chosen: on tabs 2 to 5 the selected row's thread, section,
  // sender or receiver becomes the filter, the current message stays in view.
  void selectTab(uint8_t tab);
  std::string prompt() const;
  std::string title() const;  // " Forum database: <name> Messages [<count>]"
  bool hasFilterSteps() const { return tab() >= ForumThread && tab() <= ForumReceiver; }

  const ContextGroup& context() const { return ctx_; }
  ForumBrowseFields& fields() { return fields_; }
  const ForumRowData* current() const;

  // The filter fields accepted (or their lookup buttons: forceList).
  void acceptThread(const std::string& heading, bool forceList);
  void acceptSection(const std::string& section, bool forceList);
  void acceptPerson(const std::string& lastName, bool forceList);
  void acceptKeyWord(const std::string& word, bool forceList);
  void acceptTopic(const std::string& topic, bool forceList);
  // Locate (Ctrl+F) on tabs 2, 4, 5: the selected row's thread or person
  // becomes the filter. False on the other tabs.
  bool locate();
  // Ctrl+Up / Ctrl+Down: the neighbouring thread, thread in the section or
  // person; false (after a beep) when there is none.
  bool filterStep(bool next);
  // The locators of tabs 1 and 6.
  void acceptMessageNumber(uint32_t number);
  void acceptDate(int32_t day);
  // A key typed in the list (window key code, Shift +256): the type-ahead
  // on tabs 2 to 5. True when it moved the list.
  bool typeAhead(int32_t keyCode);

  // The mark keys: 0 normal, 1 keep, 2 delete for the selected message.
  bool mark(uint8_t mark);
  void refreshMarks();
  void recount();

  void toggleBookmark();
  bool bookmarkSet() const { return bookmarkSet_; }
  // EvRestoreContext: the current view becomes the bookmark, the stored
  // context the view, and the list moves to SearchState.FoundMsgId.
  void restoreContext();
  // A standard-search hit (its hits shown) or the thread tree's EvTreeGoto:
  // the list moves to SearchState.FoundMsgId in the current view.
  void showFound(bool standardHit);

  void professionalSearch();
  bool searchTabShown() const { return searchTab_; }
  BrowseProSearch& proSearch() { return pro_; }

  BrowseText& text() { return text_; }
  const std::string& pageText() const { return text_.page(); }
  void nextPage() { text_.nextPage(); }
  void previousPage() { text_.previousPage(); }

  bool messagesPresent() const { return present_; }

 private:
  struct Bookmark {
    ContextGroup ctx;
    ForumBrowseFields fields;
  };
  void applyTab(uint8_t tab, bool filterFromRow);
  void filterFromRow(uint8_t tab);
  void setSourceForTab();
  void refill(bool atCurrent);
  rt::ui::Fill fillRow(rt::ui::ListRow& row);
  void colour(rt::ui::ListRow& row) const;
  void settle();
  void makeCurrent(const ForumRowData& row);
  void loadText(const ForumRowData& row);
  bool inView(uint8_t tab, uint32_t msg);
  void countView();
  void storeContext();
  void fieldsFromContext();
  void setThreadFilter();   // from THR
  void clearThreadFilter();
  void setSectionFilter();  // from SEC
  void setPersonFilter(uint8_t tab, uint32_t id);  // from PER
  void clearPersonFilter(uint8_t tab);
  bool stepThread(bool next, bool inSection);
  bool stepPerson(bool next);
  void goToMessage(uint32_t msg);
  void fallBackToFirstTab();
  void lookupWhenEmpty();
  void beep() const;

  std::unique_ptr<rt::ui::ListEngine> own_;
  rt::ui::ListEngine* list_;
  ForumLookups lookups_;
  std::function<void()> beep_, settled_, stored_;
  ContextGroup ctx_;
  ForumBrowseFields fields_;
  Bookmark bookmark_;
  bool bookmarkSet_ = false;
  bool newsgroup_ = false;
  int32_t keepColor_ = 0, deleteColor_ = 0;
  std::string locator_;
  BrowseText text_;
  BrowseProSearch pro_;
  bool standardHit_ = false;
  bool searchTab_ = false;
  bool present_ = false;
  bool settling_ = false;
  bool lookingUp_ = false;
  bool dateOpening_ = false;  // opened on the Date tab, not yet left
};

// Whether a message is in one of the browse's views: the tab's filter of the
// context (key word, topic and search rows looked up in their files).
// MsgNmbr's buffer holds the message afterwards when it was found.
bool forumMessageInView(const ContextGroup& ctx, uint8_t tab, uint32_t msg);

}  // namespace v32
