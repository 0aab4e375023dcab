/*
 * Lets the user pick one database from a list window, and from there add a database or switch its
 * import permission. SelectDatabase runs a modal SelectionDialog, whose widgets pass keys, tab
 * changes and menu choices to a DatabaseChoice, which drives the list engine over the Forums file.
 * The shared record buffer FOR links the steps: a search value is put there first, and the list is
 * then refilled from that buffer. A choice reaches the caller only after the row's record was read
 * again and the dialog was accepted.
 */
#include "vmfil32/store/selectdb.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <cctype>

#include "runtime/ui/listview.h"
#include "runtime/ui/help.h"
#include "runtime/ui/units.h"
#include "vmfil32/store/addforum.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/mailform.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace vm {
namespace {

// ForumLup opens this list.
[[maybe_unused]] const bool listInstalled = [] {
  // The registration is a side effect of initialising this constant; its value is never read,
  // hence the maybe_unused mark.
  setDatabaseList(SelectDatabase);
  return true;
}();

}  // namespace

// Puts the typed text into the key field of FOR that belongs to the current sort order. The buffer
// is cleared first, so no field of an earlier record takes part in the search. The caller must
// then refill the list from the buffer.
void setDatabaseLocator(bool byDirectory, const std::string& typed) {
  Forums.clear();
  if (!byDirectory) {
    FOR.DESCRIPTION = typed;
    return;
  }
  std::string digits = typed;
  // The list shows a directory as "F" and its number, so the user may type that letter or leave it
  // out.
  if (!digits.empty() && (digits[0] == 'F' || digits[0] == 'f')) digits.erase(0, 1);
  uint32_t n = 0;
  // "F12x" becomes "12x" above, gives 1, then 1 * 10 + 2 = 12, and stops at the x. Text without a
  // leading digit gives 0.
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  FOR.DIRNUMBER = n;
}

// Returns true only when the record was really rewritten. A flag that already has the wanted
// state, a failed hold and a failed write all give false, so the caller can't tell them apart.
bool switchDatabaseImport(int64_t position, uint8_t noImport, bool allow) {
  // The stored flag is a prohibition, so allowing the import means writing 0.
  const uint8_t wanted = allow ? 0 : 1;
  // Compares as yes or no, not byte by byte: a stored flag of 5 already counts as disallowed, and
  // the record is neither held nor written.
  if ((noImport != 0) == (wanted != 0)) return false;
  if (HoldRec(Forums, nullptr, 0, 0, std::to_string(position)) != 1) return false;
  FOR.NOIMPORT = wanted;
  return UppDat(Forums, UpdPut, UpdRelease) == 1;
}

// Without an engine the object makes and owns one; a given engine is only borrowed and must
// outlive this object. The class must declare own_ before list_, because list_ takes its pointer
// from own_ during initialisation.
DatabaseChoice::DatabaseChoice(uint8_t kindOnly, uint8_t kind, rt::ui::ListEngine* engine)
    : own_(engine ? nullptr : std::make_unique<rt::ui::ListEngine>()),
      list_(engine ? engine : own_.get()),
      kindOnly_(kindOnly),
      kind_(kind) {
  // Must come before setByDirectory below, which already reads the file to fill the list. The
  // destructor makes the matching close.
  OP_CLOSE(OpOpenShared, FnForums);
  using rt::ui::ListColumn;
  using rt::ui::Picture;
  const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  // The order of these five columns is the order in which fillRow supplies its cells; change both
  // together.
  list_->setColumns({
      ListColumn{QStringLiteral("Database"), 90, Picture::text(30)},
      ListColumn{QStringLiteral("Directory"), 45, Picture::text(30)},
      ListColumn{QStringLiteral("Msg"), 35, Picture::number(6), Qt::AlignRight | Qt::AlignVCenter,
                 centred},
      ListColumn{QStringLiteral("Counted"), 45, Picture::text(3), left, centred},
      ListColumn{QStringLiteral("Import"), 45, Picture::text(3), left, centred},
  });
  setByDirectory(false);
}

DatabaseChoice::~DatabaseChoice() { OP_CLOSE(OpCloseCounted, FnForums); }

QString DatabaseChoice::title() const {
  // The count covers the whole file, so it appears only in the title that doesn't name one kind.
  if (kindOnly_ != 1) return QStringLiteral(" Database Selection [%1]").arg(Forums.records());
  if (kind_ == KindForum) return QStringLiteral(" Forum Database Selection ");
  if (kind_ == KindMail) return QStringLiteral(" Mail Database Selection ");
  return QStringLiteral(" Database Selection");
}

QString DatabaseChoice::listHint() const {
  if (kindOnly_ == 1 && kind_ == KindForum) return QStringLiteral("List of Forum databases");
  if (kindOnly_ == 1 && kind_ == KindMail) return QStringLiteral("List of mail databases");
  return QStringLiteral("List of Forums");
}

// Changes the sort order and starts again at the first row; the earlier selection isn't carried
// over. byDirectory_ is kept so that a later locate fills the field that belongs to this key.
void DatabaseChoice::setByDirectory(bool byDirectory) {
  byDirectory_ = byDirectory;
  rt::ui::ListSource source;
  source.file = &Forums;
  source.key = byDirectory ? &FOR_DirKey : &FOR_AlphaKey;
  // The engine keeps a callback to this object, so it must not fill rows once the object is gone.
  source.fill = [this](rt::ui::ListRow& row) { return fillRow(row); };
  list_->setSource(std::move(source));
  list_->fillFirst();
}

// Builds a row from the record that is in FOR at the time of the call. With kindOnly_ set, records
// of another kind are skipped and so don't appear in the list.
rt::ui::Fill DatabaseChoice::fillRow(rt::ui::ListRow& row) {
  if (kindOnly_ != 0 && FOR.TYPE != kind_) return rt::ui::Fill::Skip;
  row.cells = {FOR.DESCRIPTION.clip(), "F" + std::to_string(FOR.DIRNUMBER), int64_t(FOR.MSGCOUNT),
               std::string(FOR.COUNTFLAG == 0 ? "Yes" : "No"),
               std::string(FOR.NOIMPORT == 0 ? "Yes" : "No")};
  row.colors.assign(5, rt::ui::CellColors{});
  // The row carries these values itself, because FOR moves on to other records while the list is
  // filled.
  row.data = ChoiceRowData{FOR.ID, FOR.TYPE, FOR.NOIMPORT};
  return rt::ui::Fill::Take;
}

// Gives null when no row is selected or the row holds data of another type. The pointer leads into
// the list's own row, so don't keep it across a refill.
const ChoiceRowData* DatabaseChoice::current() const {
  const rt::ui::ListRow* row = list_->selected();
  return row ? std::any_cast<ChoiceRowData>(&row->data) : nullptr;
}

void DatabaseChoice::locate(const std::string& typed) {
  setDatabaseLocator(byDirectory_, typed);
  list_->fillFromBuffer();
}

// The list is read again only after a successful write, so that its Import column shows the new
// state.
bool DatabaseChoice::setImport(bool allow) {
  const rt::ui::ListRow* row = list_->selected();
  const ChoiceRowData* data = current();
  if (!row || !data || !switchDatabaseImport(row->position, data->noImport, allow)) return false;
  list_->refresh();
  return true;
}

// Reads the record again by its position, since FOR may hold a different one by now. When that
// read fails the three results stay untouched.
bool DatabaseChoice::choose(uint32_t& id, std::string& name, uint8_t& kind) {
  const rt::ui::ListRow* row = list_->selected();
  if (!row || Forums.getPosition(row->position) != 0) return false;
  id = FOR.ID;
  name = FOR.DESCRIPTION.clip();
  kind = FOR.TYPE;
  return true;
}

// Offered only when the list is limited to one kind, because that kind decides which window opens.
// Mail has its own; a newsgroup stays a newsgroup, and any other kind is added as a forum.
bool DatabaseChoice::insert() {
  if (kindOnly_ != 1) return false;
  Forums.clear();
  GlobalRequest = RequestInsert;
  const bool added = kind_ == KindMail
                         ? UpDateBox(NextDirNumber) == 1
                         : AddForumDatabase(kind_ == KindNewsgroup ? KindNewsgroup : KindForum) == 1;
  if (added) list_->fillFromBuffer();  // on the new database
  return added;
}

}  // namespace vm

namespace {

constexpr uint8_t kPlaceSlot = 7;  // of the window positions and the list columns
constexpr std::size_t kLocatorLength = 30;

// The window of the list: Escape closes it without a choice.
class SelectionDialog : public QDialog {
 public:
  SelectionDialog(uint8_t kindOnly, uint8_t kind, const std::string& name) {
    setObjectName(QStringLiteral("P8$QUICKWINDOW"));
    rt::ui::setHelpKey(this, "~Using_the_ImportWizard_to_import");
    setMinimumSize(rt::ui::DialogUnits(font()).toPixels(QSize(180, 85)));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabBar;
    tabs_->addTab(QStringLiteral("By Database Name"));
    tabs_->addTab(QStringLiteral("By Directory Name"));
    // Taken before colourTab paints anything, as this is the colour given back to a tab that is no
    // longer current.
    otherTabColor_ = tabs_->tabTextColor(1);
    layout->addWidget(tabs_);
    view_ = new rt::ui::ListView;
    view_->setControlNumber(1);
    view_->setListFont(vm::configuredFont(CfgListFont));
    layout->addWidget(view_);
    // Needs the engine of view_, so the view is made first. The choice starts in name order, which
    // matches the first tab and lets locate below search by name.
    choice_ = std::make_unique<vm::DatabaseChoice>(kindOnly, kind, view_->engine());
    // The caller's field holds the nearest database: the list opens on it.
    if (name.find_first_not_of(' ') != std::string::npos) choice_->locate(name);
    view_->setToolTip(choice_->listHint());
    insert_ = new QPushButton(QStringLiteral("&Insert"));
    insert_->setObjectName(QStringLiteral("insert"));
    insert_->setToolTip(QStringLiteral("Add a new Forum"));
    insert_->setAutoDefault(false);
    insert_->setVisible(choice_->insertOffered());
    layout->addWidget(insert_, 0, Qt::AlignRight);
    setWindowTitle(choice_->title());
    colourTab(0);
    vm::restorePlace(*this, vm::PositionTable::First, kPlaceSlot);
    view_->applyColumnWidths(vm::listColumns(), kPlaceSlot);

    // Connected only now, when choice_ exists: adding the first tab already makes the tab bar emit
    // currentChanged. The focus goes back to the table so that typing continues to search the
    // list.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
      colourTab(tab);
      choice_->setByDirectory(tab == 1);
      view_->table()->setFocus();
    });
    connect(view_, &rt::ui::ListView::rowActivated, this, [this](int) {
      // When the record can't be read the window stays open and the user can pick again.
      if (choice_->choose(chosenId, chosenName, chosenKind)) accept();
    });
    connect(view_, &rt::ui::ListView::keyPressed, this,
            [this](int key, Qt::KeyboardModifiers modifiers, const QString&) {
              if (key == Qt::Key_Escape) {
                reject();
                return;
              }
              std::string typed;
              // The search runs only when IncrementStep accepts the key and hands back the text to
              // look for.
              if (IncrementStep(vm::locatorKeyCode(key, modifiers), kLocatorLength, typed))
                choice_->locate(typed);
            });
    connect(view_, &rt::ui::ListView::requested, this, [this](rt::ui::ListRequest r, int) {
      if (r == rt::ui::ListRequest::Insert) choice_->insert();
    });
    connect(insert_, &QPushButton::clicked, this, [this] { choice_->insert(); });
    view_->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_->table(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
      QMenu menu;
      QAction* allow = menu.addAction(QStringLiteral("Allow import"));
      menu.addAction(QStringLiteral("Disallow import"));
      // Closing the menu without a choice gives null, and the flag then stays as it is.
      if (QAction* chosen = menu.exec(view_->table()->viewport()->mapToGlobal(at)))
        choice_->setImport(chosen == allow);
    });
    view_->table()->setFocus();
  }

  vm::DatabaseChoice& choice() { return *choice_; }
  void storePlaces() {
    // A minimized window has no useful place or column widths to keep, so the stored ones remain.
    if (isMinimized()) return;
    vm::storePlace(*this, vm::PositionTable::First, kPlaceSlot);
    view_->storeColumnWidths(vm::listColumns(), kPlaceSlot);
  }

  uint32_t chosenId = 0;
  std::string chosenName;
  uint8_t chosenKind = 0;

 private:
  void colourTab(int tab) {
    const QColor current = vm::configuredColor(CfgTabColor);
    for (int i = 0; i < tabs_->count(); ++i) tabs_->setTabTextColor(i, i == tab ? current : otherTabColor_);
  }

  QTabBar* tabs_;
  rt::ui::ListView* view_;
  QPushButton* insert_;
  QColor otherTabColor_;
  std::unique_ptr<vm::DatabaseChoice> choice_;
};

}  // namespace

// The arguments work both ways: kind can limit the list and name sets the opening row, and all
// three receive the chosen database. After a cancel they keep their values, the result is 0 and
// GlobalResponse is 2; a choice gives 1 in both.
uint8_t SelectDatabase(uint8_t kindOnly, uint32_t& id, std::string& name, uint8_t& kind) {
  GlobalRequest = 0;
  GlobalResponse = 0;
  SelectionDialog dialog(kindOnly, kind, name);
  const bool chosen = dialog.exec() == QDialog::Accepted;
  // Runs after a cancel too, and before the dialog is destroyed at the end of the function.
  dialog.storePlaces();
  if (chosen) {
    id = dialog.chosenId;
    name = dialog.chosenName;
    kind = dialog.chosenKind;
  }
  GlobalResponse = chosen ? 1 : 2;
  return chosen ? 1 : 0;
}
