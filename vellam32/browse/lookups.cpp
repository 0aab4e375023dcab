/*
 * Checks typed section, thread, word and person names against their files, and runs the list that
 * opens when the text does not settle on one record. A validation opens its file, searches by key,
 * copies the record in the global buffer to the caller's fields and calls a window where a choice
 * is needed. That buffer and startPosition together tell LookupList::open where to begin, so
 * nothing may disturb them in between. take() puts the chosen record back into the same buffer for
 * the fill functions.
 */
#include "vellam32/browse/lookups.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "vellam32/browse/forummarks.h"
#include "vellam32/browse/mailmarks.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/store/wordindex_files.h"

namespace v32 {
namespace {

// The position of the record last loaded by a validation, 0 for none. It is shared by the
// validations and goes with the contents of the file's buffer.
int64_t startPosition = 0;

LookupWindowHook& windowHook() {
  static LookupWindowHook hook;
  return hook;
}

uint8_t openWindow(LookupKind kind, const std::function<uint8_t()>& window) {
  // An installed hook takes the place of the window and its return value is used as the result;
  // without one the real window runs.
  return windowHook() ? windowHook()(kind) : window();
}

std::string cut(std::string s, int32_t size) {
  // A negative size means no limit. Cutting comes before clipping, so a blank that ends up last is
  // dropped too: "ab cd" cut to 3 gives "ab".
  if (size >= 0 && s.size() > static_cast<size_t>(size)) s.resize(static_cast<size_t>(size));
  return rt::clip(s);
}

// Whether `name`, cut to the length of `typed`, equals it without case.
bool startsWith(std::string_view name, std::string_view typed) {
  for (size_t i = 0; i < typed.size(); ++i) {
    // A name shorter than the typed text is treated as padded with blanks. Empty typed text
    // matches any name.
    const unsigned char n = i < name.size() ? static_cast<unsigned char>(name[i]) : ' ';
    if (rt::upper(n) != rt::upper(static_cast<unsigned char>(typed[i]))) return false;
  }
  return true;
}

bool sameNoCase(std::string_view a, std::string_view b) {
  a = rt::clipped(a);
  b = rt::clipped(b);
  // With equal lengths the prefix test covers the whole text.
  return a.size() == b.size() && startsWith(a, b);
}

// A record read by a cursor becomes the one in the buffer, where the list opens.
void load(rt::RecordFile& file, const rt::Row* row) {
  // Without a row the buffer is cleared and the position set to 0, which lets open() start from
  // the blank key.
  if (!row) {
    file.clear();
    startPosition = 0;
    return;
  }
  std::memcpy(file.buffer(), row->image.data(), file.recordSize());
  startPosition = row->position;
}

// Reads the leading digits: "07 Tools" gives 7, "Tools" gives 0. The value stops at 255, so "300"
// returns 255, the cast to a one-byte section number loses nothing and a long run of digits cannot
// overflow.
uint32_t sectionNumberOf(std::string_view text) {
  uint32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + static_cast<uint32_t>(c - '0');
    if (n > 255) return 255;
  }
  return n;
}

struct NameOrder {
  // The name function reads the global buffer of this same file, so a row must be loaded before
  // its name can be compared.
  rt::RecordFile& file;
  const rt::Key& key;
  std::string (*name)();  // the name compared, of the record in the buffer
};

// The rule of the section, thread and word validations. The file's buffer
// holds the key values of the field; `fill` fills the caller's fields from
// the buffer, `window` opens the list. A unique name opens the list when
// forced only with `forceUnique` (not for persons).
uint8_t validateByName(const NameOrder& order, const std::string& typed, uint8_t forceList,
                       bool forceUnique, const std::function<void()>& fill,
                       const std::function<uint8_t()>& window) {
  // A copy of the key, because load() overwrites the buffer it was built in.
  const std::string probe = order.file.image();
  rt::Cursor c(order.file, &order.key);
  c.seek(probe.data());
  rt::Row first;
  const bool found = c.next(first) == 0;
  load(order.file, found ? &first : nullptr);
  // Blank text is valid as it stands. The first record is loaded for the list, but the caller's
  // fields and id are not touched.
  if (typed.empty()) return forceList ? window() : 1;
  if (!startsWith(order.name(), typed)) {
    // The nearest record before the text.
    rt::Cursor back(order.file, &order.key);
    // With the words "baker" and "cole" and the text "bell", the search lands on "cole", which
    // does not match; stepping back from it loads "baker". When no record follows the text, the
    // step starts from the end of the file.
    if (found)
      back.seekAfter(first.image.data(), first.position);
    else
      back.toEnd();
    rt::Row before;
    load(order.file, back.previous(before) == 0 ? &before : nullptr);
    // The fields are filled before the window opens, so a cancelled list still leaves the nearest
    // record's values in them. Callers have to check the result, as acceptThread does.
    fill();
    return window();
  }
  rt::Row second;
  bool another = false;
  if (c.next(second) == 0) {
    // name() can only read the buffer, so the second record is loaded for the comparison and the
    // first is loaded again afterwards, which also puts startPosition back.
    load(order.file, &second);
    another = startsWith(order.name(), typed);
  }
  load(order.file, &first);
  fill();
  // For the text "mod", "model" followed by "modem" is ambiguous and opens the list; "modem" alone
  // returns 1 unless the list is forced.
  return another || (forceList && forceUnique) ? window() : 1;
}

std::string threadHeading() { return std::string(THR.HEADING()); }
std::string wordName() { return std::string(WOR.THEWORD.view()); }
std::string lastName() { return std::string(PER.LASTNAME.view()); }

}  // namespace

void setLookupWindowHook(LookupWindowHook hook) { windowHook() = std::move(hook); }

int64_t lookupStartPosition() { return startPosition; }

std::string sectionName() {
  char number[8];
  // Section 7 with the description "Tools" reads "07 Tools". Validation compares typed text with
  // this form, so the two digits and the blank are part of the match.
  std::snprintf(number, sizeof number, "%02u", unsigned{SEC.SECTIONNUMBER});
  return cut(std::string(number) + " " + SEC.DESCRIPTION.clip(), 35);
}

// Like the other fill functions, it copies from the global buffer, so the wanted record has to be
// loaded there first. Text is cut to the size of the caller's field.
void fillSectionFields(uint32_t& id, int32_t size, std::string& field, int32_t& count) {
  field = cut(sectionName(), size);
  id = SEC.SECSYSID;
  count = static_cast<int32_t>(SEC.MSGCOUNT);
}

void fillThreadFields(uint32_t& id, int32_t size, std::string& field, int32_t& count) {
  field = cut(threadHeading(), size);
  id = THR.THREADNUMBER;
  count = static_cast<int32_t>(THR.MSGCOUNT);
}

void fillWordFields(uint32_t& id, int32_t size, std::string& field, int32_t& count) {
  field = cut(wordName(), size);
  id = static_cast<uint32_t>(WOR.WORDID);
  count = WOR.WORDCOUNT;
}

void fillPersonFields(uint32_t& id, int32_t lastSize, std::string& last, uint32_t& received,
                      uint32_t& sent, std::string& first, int32_t firstSize) {
  last = cut(PER.LASTNAME.clip(), lastSize);
  first = cut(PER.FIRSTNAME.clip(), firstSize);
  id = PER.PERSONID;
  received = PER.TOCOUNT;
  sent = PER.FROMCOUNT;
}

}  // namespace v32

using v32::LookupKind;

namespace v32 {
namespace {

// A section, thread or word validation: its file, its key from the text, its
// fields and its window.
struct NamedKind {
  // The file number, the order's file, the key setter and the fill function must all belong to the
  // same file, as they work through its one buffer.
  FileNumber fileNumber;
  LookupKind kind;
  NameOrder order;
  bool placeholders;  // a field beginning with "(" is blank
  void (*setKey)(const std::string& typed);
  void (*fill)(uint32_t& id, int32_t size, std::string& field, int32_t& count);
  uint8_t (*window)(uint32_t& id, int32_t size, std::string& field, int32_t& count);
};

uint8_t validateNamed(const NamedKind& k, uint32_t& id, int32_t size, std::string& field,
                      int32_t& count, uint8_t forceList) {
  // The open is paired with the close below, which runs only after any window has ended, so the
  // list can read the file throughout.
  OP_CLOSE(OpOpenShared, k.fileNumber);
  // This empties the caller's own field, so a placeholder comes back blank and is then handled
  // like empty text.
  if (k.placeholders && !field.empty() && field[0] == '(') field.clear();
  const std::string typed = rt::clip(field);
  // Cleared first, so that key parts the setter does not fill hold no leftovers from an earlier
  // record.
  k.order.file.clear();
  k.setKey(typed);
  const uint8_t result = validateByName(
      k.order, typed, forceList, true, [&] { k.fill(id, size, field, count); },
      [&] { return openWindow(k.kind, [&] { return k.window(id, size, field, count); }); });
  OP_CLOSE(OpCloseCounted, k.fileNumber);
  return result;
}

}  // namespace
}  // namespace v32

uint8_t ValidateSection(uint32_t& id, int32_t size, std::string& field, int32_t& count,
                        uint8_t forceList) {
  const v32::NamedKind k{
      FnSections, LookupKind::Section, {Sections, SEC_SectionKey, v32::sectionName}, true,
      [](const std::string& typed) {
        // Only the two leading characters make the key: "07 Tools" searches for section 7. The
        // description is compared afterwards by validateByName.
        SEC.SECTIONNUMBER = static_cast<uint8_t>(v32::sectionNumberOf(typed.substr(0, 2)));
      },
      v32::fillSectionFields, LookupSection};
  return v32::validateNamed(k, id, size, field, count, forceList);
}

uint8_t ValidateThread(uint32_t& id, int32_t size, std::string& field, int32_t& count,
                       uint8_t forceList) {
  // The key takes the first ten characters of the text, while the comparison uses the full text
  // against the heading. If the record found agrees in the key but differs later, the list opens.
  const v32::NamedKind k{
      FnThreads, LookupKind::Thread, {Threads, THR_AlphaKey, v32::threadHeading}, true,
      [](const std::string& typed) { THR.ALPHA = typed.substr(0, 10); }, v32::fillThreadFields,
      LookupThread};
  return v32::validateNamed(k, id, size, field, count, forceList);
}

uint8_t ValidateWord(uint32_t& id, int32_t size, std::string& field, int32_t& count,
                     uint8_t forceList) {
  // No placeholders here: a word beginning with "(" is searched as typed.
  const v32::NamedKind k{
      FnWordList, LookupKind::Word, {WordList, WOR_by_theWord, v32::wordName}, false,
      [](const std::string& typed) { WOR.THEWORD = typed; }, v32::fillWordFields, LookupWord};
  return v32::validateNamed(k, id, size, field, count, forceList);
}

namespace {

uint8_t validatePerson(uint32_t& id, uint8_t forceList, int32_t lastSize, std::string& last,
                       uint32_t& received, uint32_t& sent, std::string& first,
                       int32_t firstSize) {
  const std::string typed = rt::clip(last);
  auto fill = [&] { v32::fillPersonFields(id, lastSize, last, received, sent, first, firstSize); };
  auto window = [&] {
    return v32::openWindow(LookupKind::Person, [&] {
      return LookupPerson(id, lastSize, last, firstSize, received, sent, first);
    });
  };
  // A known id is tried before the name, as several persons may share a last name. The text then
  // only decides whether that person still stands.
  if (id != 0) {
    Person.clear();
    PER.PERSONID = id;
    if (Person.get(PER_PersonKey) == 0) {
      v32::startPosition = Person.position();
      // The first name takes part only when its field is longer than one character.
      const bool same = v32::sameNoCase(PER.LASTNAME.view(), typed) &&
                        (firstSize <= 1 || v32::sameNoCase(PER.FIRSTNAME.view(), first));
      if (same) {
        // Filled again even though the name is unchanged, to bring the counts up to date from the
        // record.
        fill();
        return forceList ? window() : 1;
      }
      // An emptied name without a forced list removes the person: the id becomes 0 and the result
      // is still 1.
      if (typed.empty() && !forceList) {
        id = 0;
        last.clear();
        first.clear();
        return 1;
      }
      // The text was changed while the id is still set; LookupPerson hands that id to open(), so
      // the list starts at the former person.
      return window();
    }
    // A person that is gone: a name search on the field.
    id = 0;
  }
  Person.clear();
  PER.LASTNAME = typed;
  // With forceUnique false, a name that fits one person is accepted even when the list was asked
  // for. If the window does open, fill() has set the id by then and the list starts at that
  // record.
  return v32::validateByName({Person, PER_NameKey, v32::lastName}, typed, forceList, false, fill,
                             window);
}

}  // namespace

uint8_t ValidatePerson(uint32_t& id, uint8_t forceList, int32_t lastSize, std::string& last,
                       uint32_t& received, uint32_t& sent, std::string& first,
                       int32_t firstSize) {
  // validatePerson has several returns; opening and closing around it keeps the pair matched on
  // each of them.
  OP_CLOSE(OpOpenShared, FnPerson);
  const uint8_t result =
      validatePerson(id, forceList, lastSize, last, received, sent, first, firstSize);
  OP_CLOSE(OpCloseCounted, FnPerson);
  return result;
}

// ---- the lookup list ------------------------------------------------------------

namespace v32 {
namespace {

int32_t configured(uint8_t item, int32_t fallback) {
  const int32_t value = vm::configuredValue(item);
  // A stored 0 counts as not set, so 0 itself cannot be chosen as a configured value here.
  return value == 0 ? fallback : value;
}

}  // namespace

// Works on the engine passed in, which stays the caller's, or creates one of its own when given
// null, so the list can run without a window. The columns set here must match, in number and
// order, the cells fillRow produces for the same kind.
LookupList::LookupList(LookupKind kind, rt::ui::ListEngine* engine)
    : kind_(kind),
      own_(engine ? nullptr : std::make_unique<rt::ui::ListEngine>()),
      list_(engine ? engine : own_.get()) {
  keepColor_ = configured(CfgKeepColor, 8388608);
  deleteColor_ = configured(CfgDeleteColor, 255);
  using rt::ui::ListColumn;
  using rt::ui::Picture;
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  switch (kind_) {
    case LookupKind::Section:
      list_->setColumns({ListColumn{QStringLiteral("Section"), 110, Picture::text(35)},
                         ListColumn{QStringLiteral("Messages"), 35, Picture::number(6)}});
      break;
    case LookupKind::Thread:
      list_->setColumns({ListColumn{QStringLiteral("Thread"), 150, Picture::text(55)},
                         ListColumn{QStringLiteral("Messages"), 25, Picture::number(6)}});
      break;
    case LookupKind::Word:
      list_->setColumns({ListColumn{QStringLiteral("Word"), 62, Picture::text(40)},
                         ListColumn{QStringLiteral("Indexes"), 45, Picture::number(6), right, left}});
      break;
    case LookupKind::Person:
      list_->setColumns({ListColumn{QStringLiteral("Name"), 95, Picture::text(35)},
                         ListColumn{QStringLiteral("Address"), 120, Picture::text(60)},
                         ListColumn{QStringLiteral("Msg Sent"), 45, Picture::number(6), right, left},
                         ListColumn{QStringLiteral("Msg Rec."), 45, Picture::number(6), right, left}});
      break;
  }
  setSource();
}

// The row source captures this object, and a borrowed engine outlives it, so the list is emptied
// before the object goes.
LookupList::~LookupList() { list_->clear(); }

rt::RecordFile& LookupList::file() const {
  switch (kind_) {
    case LookupKind::Section: return Sections;
    case LookupKind::Thread: return Threads;
    case LookupKind::Word: return WordList;
    case LookupKind::Person: break;
  }
  return Person;
}

void LookupList::setSource() {
  rt::ui::ListSource source;
  source.file = &file();
  switch (kind_) {
    case LookupKind::Section: source.key = &SEC_SectionKey; break;
    case LookupKind::Thread: source.key = &THR_AlphaKey; break;
    case LookupKind::Word: source.key = &WOR_by_theWord; break;
    // Persons are the one kind with two orders; a change of sort_ takes effect only when
    // setSource() is called again.
    case LookupKind::Person: source.key = sort_ == SortByAddress ? &PER_AddressKey : &PER_NameKey; break;
  }
  source.fill = [this](rt::ui::ListRow& row) { return fillRow(row); };
  list_->setSource(std::move(source));
}

std::string LookupList::caption() const {
  std::string what;
  switch (kind_) {
    case LookupKind::Section: what = " Sections ["; break;
    case LookupKind::Thread: what = " Threads ["; break;
    case LookupKind::Word: what = " Indexed Words ["; break;
    case LookupKind::Person:
      what = Mem.ForumType == KindMail    ? " Mail Partners ["
             : Mem.ForumType == KindForum ? " Forum Members ["
                                          : " Newsgroup Participants [";
      break;
  }
  // A negative record count is shown as 0.
  const int64_t records = std::max<int64_t>(file().records(), 0);
  return " " + Mem.Description.clip() + what + std::to_string(records) + "]";
}

std::string LookupList::helpTopic() const {
  switch (kind_) {
    case LookupKind::Section: return "~Browsing_CompuServe_Forum_messages";
    case LookupKind::Thread:
      return Mem.ForumType == KindNewsgroup ? "~Browsing_Usenet_Newsgroup_Messages"
                                            : "~Browsing_CompuServe_Forum_Messages";
    case LookupKind::Word: return "~Word_Indexing";
    case LookupKind::Person: break;
  }
  return Mem.ForumType == KindMail    ? "Mail_Partners"
         : Mem.ForumType == KindForum ? "Forum_Members"
                                      : "Newsgroup_Participants";
}

std::string LookupList::statusText() const {
  switch (kind_) {
    case LookupKind::Section: return "List of Sections";
    case LookupKind::Thread: return "List of Threads";
    case LookupKind::Word: return "List of Indexed Words";
    case LookupKind::Person: break;
  }
  return "List of Forum Members";
}

uint8_t LookupList::positionSlot() const {
  switch (kind_) {
    case LookupKind::Section: return 16;
    case LookupKind::Thread: return 15;
    case LookupKind::Word: return 9;
    case LookupKind::Person: break;
  }
  return 8;
}

uint8_t LookupList::listSlot() const { return positionSlot(); }

QSize LookupList::minimumSizeDu() const {
  switch (kind_) {
    case LookupKind::Section: return {128, 68};
    case LookupKind::Thread: return {127, 71};
    case LookupKind::Word: return {189, 66};
    case LookupKind::Person: break;
  }
  return {132, 86};
}

void LookupList::open(uint32_t personId) {
  // A given person is looked up by id and the list opens on that exact record. If it cannot be
  // read, the list starts from a cleared buffer.
  if (kind_ == LookupKind::Person && personId != 0) {
    Person.clear();
    PER.PERSONID = personId;
    if (Person.get(PER_PersonKey) == 0) return list_->fillAt(Person.buffer(), Person.position());
    Person.clear();
    return list_->fillFromBuffer();
  }
  // The word list begins at the top, whatever record the validation left in the buffer.
  if (kind_ == LookupKind::Word) {
    WordList.clear();
    list_->fillFirst();
    return;
  }
  // The validation's record is still in the buffer, and the position picks it out among equal
  // keys. Position 0 means no record was loaded, so the buffer alone serves as the start.
  if (lookupStartPosition() != 0)
    list_->fillAt(file().buffer(), lookupStartPosition());
  else
    list_->fillFromBuffer();
}

void LookupList::setSortOrder(uint8_t order, bool fromTop) {
  if (kind_ != LookupKind::Person || (order != SortByName && order != SortByAddress)) return;
  const rt::ui::ListRow* row = fromTop ? nullptr : list_->selected();
  // Reading by position also loads the record into the Person buffer, where fillAt takes its key
  // in the new order. A record that cannot be read leaves 0, and the list starts at the top.
  const int64_t at = row && Person.getPosition(row->position) == 0 ? row->position : 0;
  // Text typed in one order means nothing in the other, so the locator starts afresh.
  locator_.clear();
  sort_ = order;
  setSource();
  if (at != 0)
    list_->fillAt(Person.buffer(), at);
  else
    list_->fillFirst();
}

void LookupList::colour(rt::ui::ListRow& row, uint8_t status) const {
  // Resetting the colours first lets a row marked back to normal lose its former colour.
  row.colors.assign(list_->columns().size(), rt::ui::CellColors{});
  if (kind_ == LookupKind::Word || (status != 1 && status != 2)) return;
  const int32_t c = status == 1 ? keepColor_ : deleteColor_;
  for (rt::ui::CellColors& cell : row.colors) {
    // The mark's colour is the text colour of a normal row and the background of a selected one,
    // so it shows in both states.
    cell.normalFg = c;
    cell.selectedBg = c;
  }
}

// Turns the record in the global buffer into cells and keeps its id and mark byte with the row;
// mark() later uses that id without reading the file. Words have no mark, so their status is 0.
rt::ui::Fill LookupList::fillRow(rt::ui::ListRow& row) {
  LookupRowData data;
  switch (kind_) {
    case LookupKind::Section:
      row.cells = {sectionName(), int64_t{SEC.MSGCOUNT}};
      data = {SEC.SECSYSID, SEC.DUMMY};
      break;
    case LookupKind::Thread:
      row.cells = {rt::clip(threadHeading()), int64_t{THR.MSGCOUNT}};
      data = {THR.THREADNUMBER, THR.DUMMY};
      break;
    case LookupKind::Word:
      row.cells = {WOR.THEWORD.clip(), int64_t{WOR.WORDCOUNT}};
      data = {static_cast<uint32_t>(WOR.WORDID), 0};
      break;
    case LookupKind::Person: {
      const std::string lastName = PER.LASTNAME.clip();
      // The two names are joined by a comma without a blank; with an empty last name the cell
      // stays empty, whatever the first name.
      std::string name = lastName.empty() ? std::string() : lastName + "," + PER.FIRSTNAME.clip();
      row.cells = {cut(name, 35), PER.ADDRESS.clip(), int64_t{PER.FROMCOUNT}, int64_t{PER.TOCOUNT}};
      data = {PER.PERSONID, PER.DUMMY};
      break;
    }
  }
  colour(row, data.status);
  row.data = data;
  return rt::ui::Fill::Take;
}

// Partner marks exist for mail databases only, so person lists of forums and newsgroups refuse
// them.
bool LookupList::marksOffered() const {
  return kind_ == LookupKind::Section || kind_ == LookupKind::Thread ||
         (kind_ == LookupKind::Person && Mem.ForumType == KindMail);
}

bool LookupList::mark(uint8_t mark) {
  const int i = list_->selectedRow();
  // The upper limit keeps the sum below within its level: 7 + 2 is MarkSectionDelete, while a 3
  // would run past the section choices.
  if (!marksOffered() || i < 0 || mark > 2) return false;
  rt::ui::ListRow& row = list_->row(i);
  auto* data = std::any_cast<LookupRowData>(&row.data);
  if (!data) return false;
  uint8_t written = 0;
  uint8_t done = 0;
  if (kind_ == LookupKind::Section)
    done = ForumMarkMenu(static_cast<uint8_t>(MarkSectionNormal + mark), 0, 0, data->id, written);
  else if (kind_ == LookupKind::Thread)
    done = ForumMarkMenu(static_cast<uint8_t>(MarkThreadNormal + mark), 0, data->id, 0, written);
  else
    done = MailMarkMenu(static_cast<uint8_t>(MarkPartnerNormal + mark), 0, data->id, written);
  // The row takes its new status and colour only after the write succeeded, so the list does not
  // show a mark the file lacks. One row is redrawn, without a refill.
  if (done == 0) return false;
  data->status = written;
  colour(row, written);
  list_->rowChanged(i);
  return true;
}

bool LookupList::typeAhead(int32_t keyCode) {
  const size_t length = kind_ == LookupKind::Word ? 40 : 10;
  // A result of 0 means the key did not change the locator, and the list stays where it is.
  if (IncrementStep(keyCode, length, locator_) == 0) return false;
  // With the rest of the buffer cleared, the locator alone decides where the list lands.
  file().clear();
  switch (kind_) {
    case LookupKind::Section: SEC.SECTIONNUMBER = static_cast<uint8_t>(sectionNumberOf(locator_)); break;
    case LookupKind::Thread: THR.ALPHA = locator_; break;
    case LookupKind::Word: WOR.THEWORD = locator_; break;
    case LookupKind::Person:
      if (sort_ == SortByAddress)
        PER.ADDRESS = locator_;
      else
        PER.LASTNAME = locator_;
      break;
  }
  list_->fillFromBuffer();
  return true;
}

bool LookupList::take() {
  const rt::ui::ListRow* row = list_->selected();
  // Reads the row's record into the file's buffer, where the fill functions expect it. If that
  // fails, result_ stays unchanged and the window is not accepted.
  if (!row || file().getPosition(row->position) != 0) return false;
  result_ = 1;
  response_ = 1;
  return true;
}

}  // namespace v32
