/*
 * Lets a user browse, switch and extend the database list by way of a list engine. Rows pass from
 * the shared Forums file through its record buffer FOR into fillRow, which filters by kind and
 * packs the data that later calls need. The locator, the insert forms and choose() go through the
 * same buffer, so a later file call may replace what an earlier one left there. The file must be
 * open before the first fill and stays open for the object's life.
 */
#include "vmfil32/forms/selectdb.h"

#include <cctype>

#include "vmfil32/forms/addforum_window.h"
#include "vmfil32/forms/mailform.h"
#include "vmfil32/forms/mailform_window.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace vm {
namespace {

}  // namespace

void setDatabaseLocator(bool byDirectory, const std::string& typed) {
  // An emptied buffer keeps fields of an earlier record out of the search that starts from it.
  Forums.clear();
  if (!byDirectory) {
    FOR.DESCRIPTION = typed;
    return;
  }
  std::string digits = typed;
  if (!digits.empty() && (digits[0] == 'F' || digits[0] == 'f')) digits.erase(0, 1);
  uint32_t n = 0;
  // Reads digits up to the first other character: "F12x" loses the F, takes n to 1 and then 12,
  // and stops at x. Text without leading digits gives 0, and a number past 32 bits wraps around.
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  FOR.DIRNUMBER = n;
}

bool switchDatabaseImport(int64_t position, uint8_t noImport, bool allow) {
  const uint8_t wanted = allow ? 0 : 1;
  // The flag is stored the other way round, so allow gives 0. Comparing as truth values makes a
  // byte of 5 equal to 1; an unchanged setting returns before a hold is tried.
  if ((noImport != 0) == (wanted != 0)) return false;
  if (HoldRec(Forums, nullptr, 0, 0, std::to_string(position)) != 1) return false;
  FOR.NOIMPORT = wanted;
  return UppDat(Forums, UpdPut, UpdRelease) == 1;
}

DatabaseChoice::DatabaseChoice(uint8_t kindOnly, uint8_t kind, rt::ui::ListEngine* engine)
    : own_(engine ? nullptr : std::make_unique<rt::ui::ListEngine>()),
      list_(engine ? engine : own_.get()),
      kindOnly_(kindOnly),
      kind_(kind) {
  OP_CLOSE(OpOpenShared, FnForums);
  using rt::ui::ListColumn;
  using rt::ui::Picture;
  const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  list_->setColumns({
      ListColumn{QStringLiteral("Database"), 90, Picture::text(30)},
      ListColumn{QStringLiteral("Directory"), 45, Picture::text(30)},
      ListColumn{QStringLiteral("Msg"), 35, Picture::number(6), Qt::AlignRight | Qt::AlignVCenter,
                 centred},
      ListColumn{QStringLiteral("Counted"), 45, Picture::text(3), left, centred},
      ListColumn{QStringLiteral("Import"), 45, Picture::text(3), left, centred},
  });
  // This fills the list at once, so the file must be open and the columns set by now.
  setByDirectory(false);
}

DatabaseChoice::~DatabaseChoice() { OP_CLOSE(OpCloseCounted, FnForums); }

std::string DatabaseChoice::title() const {
  if (kindOnly_ != 1) return " Database Selection [" + std::to_string(Forums.records()) + "]";
  if (kind_ == KindForum) return " Forum Database Selection ";
  if (kind_ == KindMail) return " Mail Database Selection ";
  return " Database Selection";
}

std::string DatabaseChoice::listHint() const {
  if (kindOnly_ == 1 && kind_ == KindForum) return "List of Forum databases";
  if (kindOnly_ == 1 && kind_ == KindMail) return "List of mail databases";
  return "List of Forums";
}

void DatabaseChoice::setByDirectory(bool byDirectory) {
  byDirectory_ = byDirectory;
  rt::ui::ListSource source;
  source.file = &Forums;
  source.key = byDirectory ? &FOR_DirKey : &FOR_AlphaKey;
  // The callback keeps a pointer to this object, so an engine passed in must not fill after the
  // object is gone.
  source.fill = [this](rt::ui::ListRow& row) { return fillRow(row); };
  list_->setSource(std::move(source));
  list_->fillFirst();
}

rt::ui::Fill DatabaseChoice::fillRow(rt::ui::ListRow& row) {
  if (kindOnly_ != 0 && FOR.TYPE != kind_) return rt::ui::Fill::Skip;
  row.cells = {FOR.DESCRIPTION.clip(), "F" + std::to_string(FOR.DIRNUMBER), int64_t(FOR.MSGCOUNT),
               std::string(FOR.COUNTFLAG == 0 ? "Yes" : "No"),
               std::string(FOR.NOIMPORT == 0 ? "Yes" : "No")};
  row.colors.assign(5, rt::ui::CellColors{});
  row.data = ChoiceRowData{FOR.ID, FOR.TYPE, FOR.NOIMPORT};
  return rt::ui::Fill::Take;
}

const ChoiceRowData* DatabaseChoice::current() const {
  const rt::ui::ListRow* row = list_->selected();
  return row ? std::any_cast<ChoiceRowData>(&row->data) : nullptr;
}

void DatabaseChoice::locate(const std::string& typed) {
  setDatabaseLocator(byDirectory_, typed);
  list_->fillFromBuffer();
}

bool DatabaseChoice::setImport(bool allow) {
  const rt::ui::ListRow* row = list_->selected();
  const ChoiceRowData* data = current();
  if (!row || !data || !switchDatabaseImport(row->position, data->noImport, allow)) return false;
  list_->refresh();
  return true;
}

bool DatabaseChoice::choose(uint32_t& id, std::string& name, uint8_t& kind) {
  const rt::ui::ListRow* row = list_->selected();
  // Reads the record again by its position instead of using the row's cells; if that fails, the
  // three results stay untouched.
  if (!row || Forums.getPosition(row->position) != 0) return false;
  id = FOR.ID;
  name = FOR.DESCRIPTION.clip();
  kind = FOR.TYPE;
  return true;
}

bool DatabaseChoice::insert() {
  if (kindOnly_ != 1) return false;
  Forums.clear();
  // The mail form reads its task from GlobalRequest and expects FOR cleared for an insert, so both
  // steps come before the call.
  GlobalRequest = RequestInsert;
  std::string name = proposed_;
  const bool added =
      kind_ == KindMail
          ? UpDateBox(NextDirNumber, nullptr, &name) == 1
          : AddForumDatabase(kind_ == KindNewsgroup ? KindNewsgroup : KindForum, proposed_) == 1;
  if (added) list_->fillFromBuffer();  // on the new database
  return added;
}

}  // namespace vm
