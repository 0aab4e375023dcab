/*
 * Feeds a list engine with the rows of the database list and carries out the actions on the
 * selected row. The engine reads through Forums, and fillRow turns the shared buffer FOR into
 * cells, colours and a DatabaseRowData that the actions later read back through current(). The
 * actions go to the record again by ID or position, because FOR may hold another row by then. The
 * file is opened in the constructor and closed in the destructor, so the list can be filled only
 * between the two.
 */
#include "vellam32/frame/dbselection.h"

#include "runtime/records/error.h"
#include "runtime/ui/message.h"
#include "vellam32/frame/activedb.h"
#include "vmfil32/forms/selectdb.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {
namespace {

// Has to equal the number of columns set in the constructor and of cells in fillRow, since
// colour() assigns one colour entry per column.
constexpr int kColumns = 6;

const char* kindName(uint8_t type) {
  switch (type) {
    case 1: return "Forum";
    case 2: return "Mail";
    case 3: return "Newsgroup";
    default: return "";
  }
}

}  // namespace

// Marks other than 1 and 2 return the default colours, so clearing a mark also resets the row's
// look.
rt::ui::CellColors markColors(uint8_t mark, int32_t keepColor, int32_t deleteColor) {
  rt::ui::CellColors c;
  if (mark == 1 || mark == 2) {
    c.normalFg = mark == 1 ? keepColor : deleteColor;
    c.selectedBg = c.normalFg;
  }
  return c;
}

DatabaseSelection::DatabaseSelection(rt::ui::ListEngine* engine)
    : own_(engine ? nullptr : std::make_unique<rt::ui::ListEngine>()),
      list_(engine ? engine : own_.get()) {
  OP_CLOSE(OpOpenShared, FnForums);
  // Both colours are read before setOrder() below, because its first fill already colours rows.
  keepColor_ = vm::configuredValue(CfgKeepColor);
  deleteColor_ = vm::configuredValue(CfgDeleteColor);
  using rt::ui::ListColumn;
  using rt::ui::Picture;
  list_->setColumns({
      ListColumn{QStringLiteral("Database"), 160, Picture::text(100)},
      ListColumn{QStringLiteral("Type"), 40, Picture::text(10)},
      ListColumn{QStringLiteral("Directory"), 30, Picture::text(5)},
      ListColumn{QStringLiteral("Msg"), 30, Picture::number(6), Qt::AlignRight | Qt::AlignVCenter},
      ListColumn{QStringLiteral("Counted"), 20, Picture::text(3)},
      ListColumn{QStringLiteral("Import"), 20, Picture::text(3)},
  });
  list_->setPageSize(20);
  setOrder(DatabaseOrder::ByName);
}

DatabaseSelection::~DatabaseSelection() { OP_CLOSE(OpCloseCounted, FnForums); }

std::string DatabaseSelection::title() const {
  return " Database Selection [" + std::to_string(Forums.records()) + "]";
}

// The fill callback holds this, so an engine passed in from outside may fill rows only while this
// object lives.
void DatabaseSelection::setOrder(DatabaseOrder order) {
  order_ = order;
  rt::ui::ListSource source;
  source.file = &Forums;
  source.key = order == DatabaseOrder::ByName ? &FOR_AlphaKey : &FOR_DirKey;
  source.fill = [this](rt::ui::ListRow& row) { return fillRow(row); };
  list_->setSource(std::move(source));
  list_->fillFirst();
}

rt::ui::Fill DatabaseSelection::fillRow(rt::ui::ListRow& row) {
  // Directory number 12 gives "F12"; renameOffered() builds the same form.
  const std::string dir = "F" + std::to_string(FOR.DIRNUMBER);
  row.cells = {FOR.DESCRIPTION.clip(),
               std::string(kindName(FOR.TYPE)),
               dir,
               int64_t(FOR.MSGCOUNT),
               std::string(FOR.COUNTFLAG == 0 ? "Yes" : "No"),
               std::string(FOR.NOIMPORT == 0 ? "Yes" : "No")};
  row.data = DatabaseRowData{FOR.ID, FOR.DIRNUMBER, FOR.DUMMY, FOR.NOIMPORT, FOR.DESCRIPTION.clip()};
  colour(row, FOR.DUMMY);
  return rt::ui::Fill::Take;
}

void DatabaseSelection::colour(rt::ui::ListRow& row, uint8_t mark) const {
  row.colors.assign(kColumns, markColors(mark, keepColor_, deleteColor_));
}

const DatabaseRowData* DatabaseSelection::current() const {
  const rt::ui::ListRow* row = list_->selected();
  return row ? std::any_cast<DatabaseRowData>(&row->data) : nullptr;
}

bool DatabaseSelection::mark(uint8_t mark) {
  const DatabaseRowData* data = current();
  if (!data) return false;
  // The record is found again by ID and held before the mark is set, so the write starts from the
  // stored row and not from what the list last showed.
  Forums.clear();
  FOR.ID = data->id;
  if (HoldRec(Forums, &FOR_ForumKey, 1, 0, std::string()) != 1) return false;
  FOR.DUMMY = mark;
  if (UppDat(Forums, UpdPut, UpdRelease) != 1) return false;
  const int i = list_->selectedRow();
  rt::ui::ListRow& row = list_->row(i);
  std::any_cast<DatabaseRowData>(&row.data)->mark = mark;
  colour(row, mark);
  list_->rowChanged(i);
  return true;
}

bool DatabaseSelection::makeActive() {
  const rt::ui::ListRow* row = list_->selected();
  if (!row) return false;
  if (Forums.getPosition(row->position) != 0)
    rt::ui::halt(rt::errorText());
  // The qualifier is needed: a plain makeActive() would call this method again. The function works
  // on the record that getPosition just read.
  v32::makeActive();
  UpdREF(UpdRelease);
  response_ = 1;
  return true;
}

bool DatabaseSelection::setImport(bool allow) {
  const rt::ui::ListRow* row = list_->selected();
  const DatabaseRowData* data = current();
  if (!row || !data || !vm::switchDatabaseImport(row->position, data->noImport, allow)) return false;
  list_->refresh();
  return true;
}

bool DatabaseSelection::renameOffered() const {
  const DatabaseRowData* data = current();
  // For directory number 7 the name has to be exactly "Unknown:F7".
  return data && data->name == "Unknown:F" + std::to_string(data->dirNumber);
}

void DatabaseSelection::locate(const std::string& typed) {
  // The locator is set first, as fillFromBuffer() starts from what it leaves behind.
  vm::setDatabaseLocator(order_ == DatabaseOrder::ByDirectory, typed);
  list_->fillFromBuffer();
}

}  // namespace v32
