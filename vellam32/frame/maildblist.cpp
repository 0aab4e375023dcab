/*
 * Lists the mail databases held in the shared Forums file, counts them for the title, finds one by
 * typed name and opens the form that adds or changes one. The constructor opens the file, takes
 * the next directory number and the count, then gives the list engine a key range and a fill
 * callback; the destructor closes the file. Rows are filled from the global FOR buffer, while
 * counting and searching read through their own cursors.
 */
#include "vellam32/frame/maildblist.h"

#include <algorithm>
#include <cstring>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "runtime/text/upper.h"
#include "vmfil32/forms/mailform_window.h"
#include "vmfil32/forms/mailform.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/record_kinds.h"

namespace v32 {
namespace {

constexpr int kColumns = 3;

// The key image of the mail range of FOR_TypeKey.
std::string mailRange() {
  // All other fields stay zero, so the same image serves as the list's one-part range and as the
  // seek point before the first mail row.
  ForumsRecord r{};
  r.TYPE = KindMail;
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

ForumsRecord rowOf(const rt::Row& row) {
  // Starting from zeros and copying the smaller size means a short image leaves the remaining
  // fields zero and a long one cannot overrun the record.
  ForumsRecord r{};
  std::memcpy(&r, row.image.data(), std::min(row.image.size(), sizeof r));
  return r;
}

}  // namespace

bool hasAlternativeAddress() {
  for (const auto& address : FOR.ALTADDRESS)
    if (!address.blank()) return true;
  return false;
}

MailDatabaseList::MailDatabaseList(rt::ui::ListEngine* engine)
    : own_(engine ? nullptr : std::make_unique<rt::ui::ListEngine>()),
      list_(engine ? engine : own_.get()) {
  OP_CLOSE(OpOpenShared, FnForums);
  rt::Cursor byDir(Forums, &FOR_DirKey);
  byDir.toEnd();
  rt::Row last;
  // If the last row in directory order has number 7, the next is 8; an empty file gives 1.
  nextDir_ = byDir.previous(last) == rt::NoError ? rowOf(last).DIRNUMBER + 1 : 1;
  recount();
  using rt::ui::ListColumn;
  using rt::ui::Picture;
  list_->setColumns({
      ListColumn{QStringLiteral("Mail database name"), 160, Picture::text(100)},
      ListColumn{QStringLiteral("Mail address"), 240, Picture::text(60)},
      ListColumn{QStringLiteral("Alt address"), 20, Picture::text(5)},
  });
  rt::ui::ListSource source;
  source.file = &Forums;
  source.key = &FOR_TypeKey;
  source.rangeParts = 1;
  source.range = mailRange();
  source.fill = [this](rt::ui::ListRow& row) { return fillRow(row); };
  list_->setSource(std::move(source));
  list_->fillFirst();
}

MailDatabaseList::~MailDatabaseList() { OP_CLOSE(OpCloseCounted, FnForums); }

void MailDatabaseList::recount() {
  count_ = 0;
  rt::Cursor byType(Forums, &FOR_TypeKey);
  const std::string range = mailRange();
  byType.seek(range.data());
  rt::Row row;
  while (byType.next(row) == rt::NoError && rowOf(row).TYPE == KindMail) ++count_;
}

std::string MailDatabaseList::title() const { return " Mail Databases [" + std::to_string(count_) + "]"; }

rt::ui::Fill MailDatabaseList::fillRow(rt::ui::ListRow& row) {
  row.cells = {FOR.DESCRIPTION.clip(), FOR.MAILADDRESS.clip(),
               std::string(hasAlternativeAddress() ? "Yes" : "No")};
  row.colors.assign(kColumns, rt::ui::CellColors{});
  // current() casts back to exactly this type; storing another type here would make it return null
  // for every row.
  row.data = MailDatabaseRow{FOR.ID, FOR.DIRNUMBER, FOR.PERSONID, FOR.MSGCOUNT, FOR.DUMMY};
  return rt::ui::Fill::Take;
}

const MailDatabaseRow* MailDatabaseList::current() const {
  const rt::ui::ListRow* row = list_->selected();
  return row ? std::any_cast<MailDatabaseRow>(&row->data) : nullptr;
}

void MailDatabaseList::locate(const std::string& typed) {
  // The list runs in the order the databases were added: the nearest name
  // at or after the text is found among the mail rows.
  const std::string wanted = rt::toUpper(typed);
  rt::Cursor byType(Forums, &FOR_TypeKey);
  const std::string range = mailRange();
  byType.seek(range.data());
  rt::Row row;
  bool found = false;
  std::string best;
  rt::Row bestRow;
  // For "b" with rows Work, Alpha, Mike: WORK is taken, ALPHA sorts before B and is skipped, MIKE
  // replaces WORK. Equal names keep the first row met, and with no match the list does not move.
  while (byType.next(row) == rt::NoError) {
    ForumsRecord r = rowOf(row);
    if (r.TYPE != KindMail) break;
    std::string name = rt::toUpper(r.DESCRIPTION.clip());
    if (name < wanted || (found && name >= best)) continue;
    found = true;
    best = name;
    bestRow = row;
  }
  if (found) list_->fillAt(bestRow.image.data(), bestRow.position);
}

bool MailDatabaseList::insert() {
  Forums.clear();
  GlobalRequest = RequestInsert;
  UpDateBox(nextDir_);
  if (GlobalResponse != 1) return false;
  recount();
  list_->fillAtBuffer();  // on the new database
  return true;
}

bool MailDatabaseList::update() {
  const rt::ui::ListRow* row = list_->selected();
  // The form edits the global buffer, so the selected record is fetched into it first; a failed
  // fetch ends here without opening the form.
  if (!row || Forums.getPosition(row->position) != 0) return false;
  GlobalRequest = RequestChange;
  UpDateBox(nextDir_);
  if (GlobalResponse != 1) return false;
  list_->refresh();
  return true;
}

}  // namespace v32
