// The logic of a message browse without a screen, for every kind of
// message database: the messages of the active database in one page of a
// list sorted by one of the kind's tabs (BrowseKindTable), the sender,
// receiver, key word and topic filters, the date locator and the
// type-ahead, the mark keys, the bookmark, the shared browse context, the
// current message's text page by page with its hits (of a standard search,
// of the key word, of the professional search) and the professional search
// shown on the Search tab.
//
// BrowseLogic is what the browse window asks of any kind. BrowseCore<K>
// holds what the kinds share; a kind K gives the types of its context,
// field group and rows, its table, and the hooks that differ: filling and
// colouring a row, reading a message's header, and its own filters.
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

#include "runtime/records/threadreads.h"
#include "runtime/text/str.h"
#include "runtime/ui/listengine.h"
#include "vellam32/browse/browsekind.h"
#include "vellam32/browse/browsetext.h"
#include "vellam32/browse/prosearch_browse.h"

namespace v32 {

// The validations of the person, word and topic filter fields: 1 when a
// record was taken (or a blank field accepted), 0 when the user cancelled.
// The defaults are the person and word validations with their lookup lists
// (ValidatePerson, ValidateWord) and the topic lookup (Lkup1); tests plug in
// their own.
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

class BrowseLogic {
 public:
  // Opens the kind's files (the search result emptied) and reads the
  // colours; the list is the engine of a list control, or one of its own.
  // When the files are busy with another user's word indexing and the user
  // chose not to wait, none of them stays open (filesOpen() is false) and
  // the browse closes.
  BrowseLogic(const BrowseKindTable& kind, rt::ui::ListEngine* engine);
  virtual ~BrowseLogic();
  BrowseLogic(const BrowseLogic&) = delete;
  BrowseLogic& operator=(const BrowseLogic&) = delete;

  const BrowseKindTable& kind() const { return kind_; }
  bool filesOpen() const { return filesOpen_; }
  rt::ui::ListEngine& list() { return *list_; }
  void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }
  // After every settle of the page: the window redraws what depends on it.
  void setSettled(std::function<void()> settled) { settled_ = std::move(settled); }
  // After every store of the browse context.
  void setContextStored(std::function<void()> stored) { stored_ = std::move(stored); }

  // The opening tab (the kind's settings item), the database's mark, the
  // first page. The count of all messages runs on a thread of its own for
  // a large header file: the tab and its page follow when it has come.
  virtual void open() = 0;
  // Whether the count of all messages of an open or a recount runs on;
  // the window's timer asks countCame(false) until it has come.
  bool counting() const { return allCount_ != nullptr; }
  // Whether no count runs on: one that has come (or, with `wait`, is
  // waited for) has done what waited for it.
  bool countCame(bool wait);
  virtual uint8_t tab() const = 0;
  virtual void selectTab(uint8_t tab) = 0;
  virtual std::string prompt() const;  // the prompt of the current tab's field
  virtual std::string title() const = 0;
  // The tabs whose filter steps to the previous and next value.
  bool hasFilterSteps() const { return kind_.stepsFilter(tab()); }
  // The message the context holds as current.
  virtual uint32_t currentMessage() const = 0;
  // The text a filter field of a tab shows.
  virtual std::string filterText(uint8_t tab) = 0;

  // A filter field accepted (or its lookup button: forceList).
  virtual void acceptFilter(uint8_t tab, const std::string& typed, bool forceList) = 0;
  virtual void acceptKeyWord(const std::string& word, bool forceList) = 0;
  virtual void acceptTopic(const std::string& topic, bool forceList) = 0;
  // The date locator: the newest message of that day, or the newest before it.
  virtual void acceptDate(int32_t day) = 0;
  // The number locator of a kind that has one.
  virtual void acceptMessageNumber(uint32_t) {}
  // Locate (Ctrl+F): the selected row's value becomes the tab's filter.
  // False on a tab without one.
  virtual bool locate() = 0;
  // Ctrl+Up / Ctrl+Down: the neighbouring value of the tab's filter; false
  // (after a beep) when there is none.
  virtual bool filterStep(bool next) = 0;
  // A key typed in the list (window key code, Shift +256): the type-ahead
  // on the tabs that have one. True when it moved the list.
  virtual bool typeAhead(int32_t keyCode) = 0;

  // The mark keys: 0 normal, 1 keep, 2 delete for the selected message.
  virtual bool mark(uint8_t mark) = 0;
  // Marks changed elsewhere: the page is read again where it stands.
  void refreshMarks();
  // Counts changed (EvRecount): the view count and the title.
  virtual void recount() = 0;

  // Set BookMark / Reset to BookMark.
  virtual void toggleBookmark() = 0;
  bool bookmarkSet() const { return bookmarkSet_; }
  // EvRestoreContext: the current view becomes the bookmark, the stored
  // context the view, and the list moves to SearchState.FoundMsgId.
  virtual void restoreContext() = 0;
  // A standard-search hit (its hits shown) or a message another window
  // asks for: the list moves to SearchState.FoundMsgId in the current view.
  virtual void showFound(bool standardHit = true) = 0;

  // EvProfessionalSearch: the search window; what it finds in the current
  // view is shown on the Search tab.
  virtual void professionalSearch() = 0;
  bool searchTabShown() const { return searchTab_; }
  BrowseProSearch& proSearch() { return pro_; }

  // The text of the current message, page by page, with its hits.
  BrowseText& text() { return text_; }
  const std::string& pageText() const { return text_.page(); }
  int pageCount() const { return text_.pageCount(); }
  int currentPage() const { return text_.currentPage(); }
  int32_t pageOffset() const { return text_.pageOffset(); }
  void nextPage() { text_.nextPage(); }
  void previousPage() { text_.previousPage(); }

  // Whether the last settled page had rows (EvMessagesPresent was posted).
  bool messagesPresent() const { return present_; }

 protected:
  virtual void settle() = 0;
  void colourRow(rt::ui::ListRow& row, uint8_t mark) const;
  uint32_t records(rt::RecordFile& file) const;
  // The records of the header file, then `then` with their number (at
  // once for a small file; a failed count gives 0, as records() does).
  void countAll(std::function<void(uint32_t)> then);
  void settled() const {
    if (settled_) settled_();
  }
  void beep() const {
    if (beep_) beep_();
  }

  const BrowseKindTable& kind_;
  std::unique_ptr<rt::ui::ListEngine> own_;
  rt::ui::ListEngine* list_;
  std::function<void()> beep_, settled_, stored_;
  bool bookmarkSet_ = false;
  int32_t keepColor_ = 0, deleteColor_ = 0;
  bool filesOpen_ = true;
  std::string locator_;
  BrowseText text_;
  BrowseProSearch pro_;
  bool standardHit_ = false;  // the next text load shows the standard search's hits
  bool searchTab_ = false;    // the Search tab is shown
  bool present_ = false;
  bool settling_ = false;
  bool lookingUp_ = false;

 private:
  std::unique_ptr<rt::RecordCount> allCount_;
  std::function<void(uint32_t)> afterCount_;
};


// The types of a kind: its context group, window field group (with all(),
// the count of all messages, and dateLocator()), row data (with id(),
// heading() and ownMark()) and header record with its buffer, and whether
// it filters by mail partner. A kind K derives from it and adds the
// context's current message (currentOf, setCurrent) and setHeaderId, which
// puts an identifier into the header buffer.
template <class Ctx, class F, class R, class Rec, Rec& Buffer, bool Partner>
struct BrowseKindOf {
  using Context = Ctx;
  using Fields = F;
  using Row = R;
  using Record = Rec;
  static constexpr bool kPartner = Partner;
  static Rec& header() { return Buffer; }
};

// The browse of kind K over BrowseLogic, with the kind's table. Both field
// groups and contexts name their sender, receiver, key word and topic
// members alike.
template <class K>
class BrowseCore : public BrowseLogic {
 public:
  using Context = typename K::Context;
  using Fields = typename K::Fields;
  using Row = typename K::Row;
  using Record = typename K::Record;

  BrowseCore(const BrowseKindTable& kind, rt::ui::ListEngine* engine) : BrowseLogic(kind, engine) {}

  void open() override;
  uint8_t tab() const override { return ctx_.SORTORDER; }
  void selectTab(uint8_t tab) override;
  uint32_t currentMessage() const override { return K::currentOf(ctx_); }
  std::string filterText(uint8_t tab) override;
  const Context& context() const { return ctx_; }
  Fields& fields() { return fields_; }
  const Row* current() const;

  void acceptFilter(uint8_t tab, const std::string& typed, bool forceList) override;
  void acceptPerson(const std::string& lastName, bool forceList);
  void acceptKeyWord(const std::string& word, bool forceList) override;
  void acceptTopic(const std::string& topic, bool forceList) override;
  void acceptDate(int32_t day) override;
  bool filterStep(bool next) override;
  bool typeAhead(int32_t keyCode) override;
  bool mark(uint8_t mark) override;
  void recount() override;
  void toggleBookmark() override;
  void restoreContext() override;
  void showFound(bool standardHit = true) override;
  void professionalSearch() override;

 protected:
  // ---- the hooks of a kind
  // The row's cells and data from the header buffer.
  virtual void fillHeaderRow(rt::ui::ListRow& row) = 0;
  virtual uint8_t rowMark(const Row& row) const = 0;
  // The mark menu for the row's message; false when nothing was written.
  virtual bool writeMark(const Row& row, uint8_t mark, uint8_t& written) = 0;
  virtual const MailLookups& commonLookups() const = 0;
  // A header row of the tab that lies outside its view.
  virtual bool headerOutside(uint8_t) const { return false; }
  // The kind's own filters (thread, section): from a row, the key range of
  // the view, its count, whether a message lies in it, the field accepted,
  // the text shown, every one off, and the names from a stored context.
  virtual void kindFilterFromRow(FilterOf, const Row&) {}
  virtual int kindRange(FilterOf) { return 0; }
  virtual uint32_t kindCount(FilterOf, uint32_t all) const { return all; }
  virtual bool kindInView(FilterOf) const { return true; }
  virtual void acceptKindFilter(FilterOf, const std::string&, bool) {}
  virtual std::string kindFilterText(FilterOf) const { return {}; }
  virtual bool kindFilterStep(FilterOf, bool) { return false; }
  virtual void clearKindFilters() {}
  virtual void kindFieldsFromContext(const Context&) {}
  // The current message as the window shows it beside its text (nullptr: none).
  virtual void showCurrent(const Row*) {}
  virtual uint8_t openingTab(uint8_t configured) { return configured; }
  virtual bool tabOffered(uint8_t) const { return true; }
  virtual void tabChosen() {}
  // The type-ahead of a tab that keeps its filter; false: the common one.
  virtual bool typeAheadInFilter(uint8_t) { return false; }
  // The locator text into the header buffer's field of the tab's key.
  virtual void setLocatorKey(uint8_t tab, const std::string& locator) = 0;
  // Where a tab's view starts when it is chosen: at the current message
  // when the kind keeps it and it lies in the view, else at the first row.
  virtual bool keepsCurrentOnTab() const { return false; }

  // ---- shared steps
  void settle() override;
  void applyTab(uint8_t tab, bool filterFromRow);
  // The row's value of a filter becomes the filter; a record that cannot
  // be read leaves it as it was.
  void filterFromRow(FilterOf f, const Row& row);
  void refill(bool atCurrent);
  void setSourceForTab();
  rt::ui::Fill fillRow(rt::ui::ListRow& row);
  void colour(rt::ui::ListRow& row) const;
  bool readHeader(uint32_t id);
  bool headerExists(uint32_t id);  // the header's key is there; nothing read
  void makeCurrent(const Row& row);
  void loadText(const Row& row);
  bool inView(uint8_t tab, uint32_t msg);
  // The found messages the tab shows, in their order: what inView keeps,
  // with the headers' keys looked up all at once where the view needs no
  // header field.
  void keepInView(uint8_t tab, SearchResultQ& found);
  bool readsHeader(uint8_t tab) const;  // whether inView reads the header's fields
  bool headerInView(uint8_t tab, uint32_t msg);
  bool restInView(uint8_t tab, uint32_t msg);  // once the header passed
  void countView();
  void storeContext();
  void fieldsFromContext();
  void goToMessage(uint32_t msg);
  // The sender and receiver of a row from its header record (their
  // identifiers, key names and the names shown, cut to `width`) and its own mark.
  void takePersons(Row& row, const Record& header, size_t width, std::string& from,
                   std::string& to);
  void acceptChoice(bool word, const std::string& typed, bool forceList);
  void fallBack();
  void lookupWhenEmpty();
  FilterOf filterOf(uint8_t tab) const { return kind_.validTab(tab) ? kind_.tab(tab).filter : FilterOf::None; }
  // The person filters.
  static bool isPerson(FilterOf f) {
    return f == FilterOf::Partner || f == FilterOf::Sender || f == FilterOf::Receiver;
  }
  static uint32_t personId(const Context& ctx, FilterOf f);
  std::string personAlpha(FilterOf f) const;  // the filter's key value in the context
  static uint32_t rowPerson(const Row& row, FilterOf f);
  static std::string rowAlpha(const Row& row, FilterOf f);
  static uint32_t personOf(const Record& found, FilterOf f);
  void setPersonFilter(FilterOf f, uint32_t id);  // from PER
  void clearPersonFilter(FilterOf f);
  void setPersonKey(FilterOf f, const std::string& alpha, uint32_t id);  // into the header buffer
  void takeRangeOf(FilterOf f, const Record& found);
  bool stepPerson(bool next);
  void viewChanged();  // count, store, the first page of the view

  Context ctx_;
  Fields fields_;
  struct Bookmark {
    Context ctx;
    Fields fields;
  } bookmark_;
};

}  // namespace v32
