/*
 * Draws the wizard and forwards the user's actions to the logic, which calls back through the Host
 * methods to have the result shown. The constructor builds the six pages and then connects their
 * controls; onOpen() runs the logic's open() and shows the first page. refresh() copies the
 * logic's state into the widgets, with refreshing_ set so that the signals this sets off are not
 * taken for user actions. During a removal of indexes the window's timer drives the logic's
 * tick(), and the buttons, tab bar, rules and sets are disabled. The rule grid is a table model
 * that reads the logic's rows directly.
 */
#include "vmfil32/wordindex/setupwizard_window.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <limits>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/message.h"
#include "runtime/ui/registry.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/menu_texts.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace vm::words {
namespace {

constexpr uint8_t kPlaceSlot = 22;  // of the second window table

// Runs at program start for its side effect: the factory is registered under SemaSearchWz, and the
// variable itself is not read.
[[maybe_unused]] const bool wizardRegistered =
    registerSemaWindow(SemaSearchWz, [] { return new SetupWizardWindow; });

const char* const kTabTitles[kSetupPages] = {"Welcome",    "Numbers",      "Footers",
                                             "Word Rules", "Common Words", "Search Pause"};

// Start, Inside and End stand in RuleColumn order, so subtracting ColumnStart gives the rule:
// column 3 - 2 = 1, RuleInside. GridColumns is the count.
enum GridColumn { ColumnCode, ColumnChar, ColumnStart, ColumnInside, ColumnEnd, GridColumns };

// The "yes" (allowed, indexed) and "no" (not allowed, not indexed) icons.
QIcon ruleIcon(bool allowed) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(allowed ? QColor(46, 125, 50) : QColor(198, 40, 40), 2.4, Qt::SolidLine,
                Qt::RoundCap, Qt::RoundJoin));
  if (allowed) {
    const QPointF tick[] = {{3, 8.5}, {6.5, 12}, {13, 4}};
    p.drawPolyline(tick, 3);
  } else {
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
  }
  return QIcon(pm);
}

// Drawn on first use rather than at program start, since a QPixmap needs the application object to
// exist; afterwards the same icon is shared by the grid and the legend.
const QIcon& yesIcon() {
  static const QIcon icon = ruleIcon(true);
  return icon;
}
const QIcon& noIcon() {
  static const QIcon icon = ruleIcon(false);
  return icon;
}

}  // namespace

// The grid over the logic's rule rows: code, character, and an icon for each
// of start, inside and end.
class RuleGridModel : public QAbstractTableModel {
 public:
  // Keeps a reference and no copy, so the logic must outlive the model's use, and a change to the
  // rows shows only after changed() or changedAll().
  RuleGridModel(const SetupWizardLogic& logic, QObject* parent)
      : QAbstractTableModel(parent), logic_(logic) {}

  // A table has no child rows, so a valid parent gives 0; at the top there is one row for each
  // character code.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 256; }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : GridColumns;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    // The row number is also the character code, as both ways of filling the grid put code c at
    // index c.
    const RuleRow& r = logic_.grid().rows()[static_cast<size_t>(index.row())];
    const int column = index.column();
    if (column >= ColumnStart) {
      // Rules are stored the other way round from the icons: 0 is allowed and gets the tick, 1
      // gets the cross.
      const bool allowed = r.rule[column - ColumnStart] == 0;
      if (role == Qt::DecorationRole) return allowed ? yesIcon() : noIcon();
      if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
        return QString::fromLatin1(allowed ? "Indexed" : "Not indexed");
      return {};
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    if (column == ColumnCode) return QString::number(r.code);
    // Codes below 32 are control characters and show blank; 65 becomes the one-byte string "A"
    // before conversion.
    return r.code < 32 ? QString() : rt::toQt(std::string(1, static_cast<char>(r.code)));
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const char* const titles[GridColumns] = {"ASCII", "", "Start", "Inside", "End"};
    return QString::fromLatin1(titles[section]);
  }

  // One row is enough after a click, and it must be the whole row, because a click on Inside can
  // change End too.
  void changed(int row) { emit dataChanged(index(row, 0), index(row, GridColumns - 1)); }
  void changedAll() { emit dataChanged(index(0, 0), index(255, GridColumns - 1)); }

 private:
  const SetupWizardLogic& logic_;
};

SetupWizardWindow::SetupWizardWindow(QWidget* parent)
    : rt::ui::Window(parent), logic_(*this) {
  setObjectName("SearchWz");
  setRegistration(std::string(rt::ui::NotToolsGroup), "SearchWz");
  setAnswersBringToFront(false);
  setHelpTopic("~Word_Index_SetUp_Wizard");
  setWindowTitle(QStringLiteral("Word Index Setup Wizard"));
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("pages");
  for (int p = SetupWelcome; p < kSetupPages; ++p)
    tabs_->addTab(buildPage(static_cast<SetupPage>(p)), QString::fromLatin1(kTabTitles[p]));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  // Never smaller than its contents, whatever place the slot holds.
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  // Needs the button and field pointers that buildPage() has just stored. Connecting after the
  // tabs are added also keeps the first tab's currentChanged from reaching the logic.
  connectButtons();
  restorePlace(*this, PositionTable::Second, kPlaceSlot);
}

SetupWizardWindow::~SetupWizardWindow() = default;

// Lays out one page: the instructions, the page's own controls and the button row. On the word
// rules page instructions and controls share the width side by side; the welcome controls stand
// above the instructions, the others below.
QWidget* SetupWizardWindow::buildPage(SetupPage page) {
  auto* w = new QWidget(this);
  auto* layout = new QVBoxLayout(w);
  auto* box = new QGroupBox(QString::fromLatin1(SetupWizardLogic::caption(page)), w);
  const uint8_t text = SetupWizardLogic::menuText(page);
  QTextEdit* instructions = explanationBox(box, "instructions", {text}, page == SetupWordRules ? 44 : 72);
  instructions->setPlainText(rt::toQt(GetMenuText(text)));
  (new QVBoxLayout(box))->addWidget(instructions);
  if (page == SetupWordRules) {
    auto* row = new QHBoxLayout;
    row->addWidget(box, 1);
    row->addWidget(ruleControls(w), 1);
    layout->addLayout(row, 1);
  } else {
    // As tall as its text needs, the page's controls right under it.
    instructions->setFixedHeight(instructions->minimumHeight());
    if (page == SetupWelcome) layout->addWidget(welcomeControls(w));
    layout->addWidget(box);
    if (page != SetupWelcome) layout->addWidget(pageControls(page, w));
    layout->addStretch(1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  const QString n = QString::number(page);
  // The welcome page has no Back button and its back_ entry is left unset, which is why later
  // loops test back_ before using it.
  if (page != SetupWelcome)
    buttons->addWidget(back_[page] = vm::jobButton(w, "back" + n, "&Back", "Go back to the previous page."));
  // On the last page the next_ entry holds Finish, so the loops over next_ cover it;
  // connectButtons() has to tell it apart.
  if (page == SetupSearchPause) {
    next_[page] = vm::jobButton(w, "finish", "&Finish", "Save all the options on ALL the pages and exit.");
  } else {
    const bool capital = page == SetupNumbers || page == SetupFooters;
    next_[page] = vm::jobButton(w, "next" + n, "&Next",
                             capital ? "Go to the Next page of options." : "Go to the next page of options.");
  }
  buttons->addWidget(next_[page]);
  buttons->addWidget(cancel_[page] = vm::jobButton(w, "cancel" + n, "&Cancel", "Exit without saving."));
  layout->addLayout(buttons);
  return w;
}

QWidget* SetupWizardWindow::welcomeControls(QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* grid = new QGridLayout(w);
  auto* title = new QLabel(QStringLiteral(" Welcome to the Word Index Setup Wizard!"), w);
  QFont big = title->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.3);
  title->setFont(big);
  grid->addWidget(title, 0, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Mail, Forum and Newsgroup databases"), w), 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("currently indexed for Search:"), w), 2, 0);
  indexed_ = new QLabel(w);
  indexed_->setObjectName("indexed");
  QFont bold = indexed_->font();
  bold.setBold(true);
  indexed_->setFont(bold);
  grid->addWidget(indexed_, 2, 1);
  grid->setColumnStretch(2, 1);
  return w;
}

QCheckBox* SetupWizardWindow::checkBox(QWidget* parent, SetupBox box, const char* text,
                                       const char* tip) {
  auto* c = new QCheckBox(QString::fromLatin1(text), parent);
  c->setObjectName("box" + QString::number(box));
  if (tip) c->setToolTip(QString::fromLatin1(tip));
  boxes_[box] = c;
  connect(c, &QCheckBox::toggled, this, [this, box](bool on) {
    // refresh() sets the check marks as well, and toggled fires for that too; only a user's click
    // may write a value. The value stays in the logic until Finish.
    if (!refreshing_) logic_.setChecked(box, on);
  });
  return c;
}

QWidget* SetupWizardWindow::pageControls(SetupPage page, QWidget* parent) {
  switch (page) {
    case SetupNumbers:
      return checkBox(parent, BoxIndexNumbers, " Index Numbers ",
                      "Check to index numbers, uncheck to save disk space.");
    case SetupFooters: {
      auto* group = new QGroupBox(QStringLiteral(" Do not index signature blocks/footers"), parent);
      auto* v = new QVBoxLayout(group);
      v->addWidget(checkBox(group, BoxForumFooters, " Forum messages ",
                            "Determines if footers are indexed for forums"));
      v->addWidget(checkBox(group, BoxNewsFooters, " Newsgroup messages ",
                            "Determines if footers are indexed in newsgroups"));
      return group;
    }
    case SetupCommonWords: {
      auto* group = new QGroupBox(QStringLiteral(" Automatically add common words to stop list "), parent);
      auto* v = new QVBoxLayout(group);
      v->addWidget(checkBox(group, BoxMailCommon, " Mail databases ", nullptr));
      v->addWidget(checkBox(group, BoxForumCommon, " Forum databases ", nullptr));
      v->addWidget(checkBox(group, BoxNewsCommon, " Newsgroup databases ", nullptr));
      return group;
    }
    case SetupSearchPause:
      return pauseControls(parent);
    default:
      return new QWidget(parent);
  }
}

QWidget* SetupWizardWindow::pauseControls(QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* grid = new QGridLayout(w);
  grid->addWidget(new QLabel(QStringLiteral("Pause and ask to continue"), w), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("after scanning this many records:"), w), 1, 0);
  pause_ = new QSpinBox(w);
  pause_->setObjectName("pause");
  // The range starts at 0, below kLeastSearchPause, so that a low value reaches
  // acceptSearchPause() and is judged there instead of being held back by the spin box.
  pause_->setRange(0, std::numeric_limits<int32_t>::max());
  pause_->setKeyboardTracking(false);
  pause_->setToolTip(QStringLiteral("Pause after searching this many records"));
  pause_->setFont(configuredFont(CfgEntryFont));
  pause_->setMinimumWidth(pause_->fontMetrics().averageCharWidth() * 14);
  pause_->installEventFilter(this);
  grid->addWidget(pause_, 1, 1);
  grid->setColumnStretch(2, 1);
  return w;
}

QWidget* SetupWizardWindow::ruleControls(QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(0, 0, 0, 0);
  QGroupBox* rulesBox = rulesGroup(w);
  QGroupBox* setsBox = setsGroup(w);
  QGroupBox* legend = legendGroup(w);
  save_ = vm::jobButton(w, "saveReindex", "Save && Reindex", "Destroy indexes and save new word definitions");
  saveStatus_ = new QLabel(w);
  saveStatus_->setObjectName("saveStatus");
  saveStatus_->setWordWrap(true);

  // The grid spans all four rows; rows 0 and 3 share the spare height, so the legend and the
  // button keep their own.
  grid->addWidget(rulesBox, 0, 0, 4, 1);
  grid->addWidget(setsBox, 0, 1);
  grid->addWidget(legend, 1, 1);
  grid->addWidget(save_, 2, 1);
  grid->addWidget(saveStatus_, 3, 1, Qt::AlignTop);
  grid->setRowStretch(0, 1);
  grid->setRowStretch(3, 1);
  return w;
}

// The grid of the 256 characters under its heading; a click on a rule
// changes it.
QGroupBox* SetupWizardWindow::rulesGroup(QWidget* parent) {
  auto* rulesBox = new QGroupBox(QStringLiteral("Rules for forming words."), parent);
  model_ = new RuleGridModel(logic_, this);
  rules_ = new QTableView(rulesBox);
  rules_->setObjectName("rules");
  rules_->setModel(model_);
  rules_->setFont(configuredFont(CfgEntryFont));
  rules_->verticalHeader()->hide();
  rules_->setSelectionBehavior(QAbstractItemView::SelectRows);
  rules_->setSelectionMode(QAbstractItemView::SingleSelection);
  rules_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  rules_->verticalHeader()->setDefaultSectionSize(rules_->fontMetrics().height() + 6);
  const int charWidth = rules_->fontMetrics().averageCharWidth();
  // Each column as wide as its heading needs, in whatever font it has.
  int widths[GridColumns] = {7 * charWidth, 4 * charWidth, 8 * charWidth, 8 * charWidth, 8 * charWidth};
  int total = 0;
  for (int c = 0; c < GridColumns; ++c) {
    // With an average character of 8 pixels the code column wants 56, but a heading that needs 60
    // makes it 60.
    widths[c] = std::max(widths[c], rules_->horizontalHeader()->sectionSizeHint(c));
    rules_->setColumnWidth(c, widths[c]);
    total += widths[c];
  }
  rules_->horizontalHeader()->setStretchLastSection(false);
  rules_->setMinimumWidth(total + 2 * rules_->frameWidth() +
                          rules_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
  rules_->setMinimumHeight(12 * rules_->verticalHeader()->defaultSectionSize());
  auto* over = new QLabel(QStringLiteral("Character Position in Word"), rulesBox);
  over->setAlignment(Qt::AlignCenter);
  auto* overRow = new QHBoxLayout;
  overRow->addSpacing(widths[ColumnCode] + widths[ColumnChar] + rules_->frameWidth());
  overRow->addWidget(over);
  overRow->addStretch(1);
  over->setMinimumWidth(
      std::max(over->sizeHint().width(), widths[ColumnStart] + widths[ColumnInside] + widths[ColumnEnd]));
  auto* rulesLayout = new QVBoxLayout(rulesBox);
  rulesLayout->addLayout(overRow);
  rulesLayout->addWidget(rules_, 1);
  connect(rules_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    // The code and character columns hold no rule; below ColumnStart the subtraction would go
    // negative.
    if (index.column() < ColumnStart) return;
    Busy busy(this);
    // Row 65, column 4 is code 65 and rule 2, RuleEnd.
    clickRule(static_cast<uint8_t>(index.row()), static_cast<RuleColumn>(index.column() - ColumnStart));
  });
  return rulesBox;
}

// The saved sets of rules; choosing one shows its rules.
QGroupBox* SetupWizardWindow::setsGroup(QWidget* parent) {
  auto* setsBox = new QGroupBox(QStringLiteral("Sets of rules for forming words"), parent);
  sets_ = new QTreeWidget(setsBox);
  sets_->setObjectName("sets");
  sets_->setColumnCount(1);
  sets_->setHeaderLabels({QStringLiteral("Saved Sets")});
  sets_->setRootIsDecorated(false);
  sets_->setFont(configuredFont(CfgEntryFont));
  (new QVBoxLayout(setsBox))->addWidget(sets_);
  connect(sets_, &QTreeWidget::itemSelectionChanged, this, [this] {
    // refreshSets() selects items itself; without this test that would reach the logic again from
    // inside a refresh.
    if (refreshing_) return;
    Busy busy(this);
    const QList<QTreeWidgetItem*> chosen = sets_->selectedItems();
    // An empty selection is remembered as no choice, and saveAndReindex() then sends the focus
    // here instead of saving.
    if (chosen.isEmpty())
      logic_.clearSetChoice();
    else
      logic_.chooseSet(rt::fromQt(chosen.front()->text(0)));
  });
  return setsBox;
}

// What the grid's two icons mean.
QGroupBox* SetupWizardWindow::legendGroup(QWidget* parent) {
  auto* legend = new QGroupBox(parent);
  auto* legendGrid = new QGridLayout(legend);
  const std::pair<const QIcon*, const char*> keys[] = {{&noIcon(), "Not indexed"},
                                                       {&yesIcon(), "Indexed"}};
  for (int k = 0; k < 2; ++k) {
    auto* icon = new QLabel(legend);
    icon->setPixmap(keys[k].first->pixmap(16, 16));
    legendGrid->addWidget(icon, k, 0);
    legendGrid->addWidget(new QLabel(QString::fromLatin1(keys[k].second), legend), k, 1);
  }
  legendGrid->setColumnStretch(1, 1);
  return legend;
}

void SetupWizardWindow::connectButtons() {
  // Wraps an action for the buttons: ignored during a refresh, otherwise run with a Busy object
  // held until it returns. f is copied into the slot, since the wrapper's argument is gone when
  // the click comes.
  auto busy = [this](auto f) {
    return [this, f] {
      if (refreshing_) return;
      Busy b(this);
      f();
    };
  };
  for (int p = SetupWelcome; p < kSetupPages; ++p) {
    if (back_[p]) connect(back_[p], &QPushButton::clicked, this, busy([this] { logic_.back(); }));
    if (p == SetupSearchPause)
      connect(next_[p], &QPushButton::clicked, this, busy([this] { logic_.finish(); }));
    else
      connect(next_[p], &QPushButton::clicked, this, busy([this] { logic_.next(); }));
    connect(cancel_[p], &QPushButton::clicked, this, busy([this] { logic_.cancel(); }));
  }
  connect(save_, &QPushButton::clicked, this, busy([this] { logic_.saveAndReindex(); }));
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int page) {
    // refresh() also changes the tab. Passing that on would call goTo() again, which on the word
    // rules page reloads the grid and drops the edits. The index is -1 when no tab is current.
    if (refreshing_ || page < 0) return;
    Busy b(this);
    logic_.goTo(static_cast<SetupPage>(page));
  });
  // Fires on Enter and when the field loses focus, not at each key, so a half-typed number such as
  // 1 on the way to 1500 is not refused.
  connect(pause_, &QSpinBox::editingFinished, this, busy([this] { acceptPause(); }));
}

void SetupWizardWindow::clickRule(uint8_t code, RuleColumn column) {
  // Edits are shut out during a removal, because the grid as it stands when the removal ends is
  // what becomes the rules.
  if (logic_.deletingIndexes()) return;
  if (!logic_.toggleRule(code, column)) rt::ui::beep();
  model_->changed(code);
}

void SetupWizardWindow::acceptPause() {
  if (logic_.acceptSearchPause(pause_->value())) return;
  refreshing_ = true;
  pause_->setValue(logic_.searchPause());
  refreshing_ = false;
  // The field keeps the focus, also when the click of a button took it.
  QTimer::singleShot(0, pause_, [field = pause_] { field->setFocus(); });
}

bool SetupWizardWindow::eventFilter(QObject* watched, QEvent* e) {
  // The value on entry has to be noted before the user types, because acceptSearchPause() falls
  // back on it. The event is still passed on, so the field gets its focus as usual.
  if (watched == pause_ && e->type() == QEvent::FocusIn) logic_.enterSearchPause();
  return rt::ui::Window::eventFilter(watched, e);
}

void SetupWizardWindow::onOpen() {
  if (!logic_.open()) {
    // A refused open leaves through the same path as any other exit; as the busy state was not
    // raised, close() has none to lower.
    logic_.close();
    return;
  }
  logic_.goTo(SetupWelcome);
  next_[SetupWelcome]->setFocus();
}

// Rebuilds the list only when the names differ, so an ordinary refresh leaves its items alone. To
// be called with refreshing_ set, since clear() and setSelected() can emit the selection signal.
void SetupWizardWindow::refreshSets() {
  const std::vector<std::string>& names = logic_.setNames();
  bool same = sets_->topLevelItemCount() == static_cast<int>(names.size());
  for (int i = 0; same && i < sets_->topLevelItemCount(); ++i)
    same = rt::fromQt(sets_->topLevelItem(i)->text(0)) == names[static_cast<size_t>(i)];
  if (!same) {
    sets_->clear();
    for (const std::string& name : names) sets_->addTopLevelItem(new QTreeWidgetItem({rt::toQt(name)}));
  }
  for (int i = 0; i < sets_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = sets_->topLevelItem(i);
    item->setSelected(logic_.setChosen() && rt::fromQt(item->text(0)) == logic_.grid().setName());
  }
}

void SetupWizardWindow::refresh() {
  // Must be set before the first widget is touched and cleared only after the last, because tabs,
  // boxes and list all signal changes made by the program.
  refreshing_ = true;
  tabs_->setCurrentIndex(logic_.page());
  indexed_->setText(QString::number(logic_.indexedDatabases()));
  for (int b = 0; b < kSetupBoxes; ++b) boxes_[b]->setChecked(logic_.checked(static_cast<SetupBox>(b)));
  if (pause_->value() != logic_.searchPause()) pause_->setValue(logic_.searchPause());
  model_->changedAll();
  refreshSets();
  saveStatus_->setText(rt::toQt(logic_.saveStatus()));
  // Idle is false from the start of a removal to its end. The tab bar is disabled rather than the
  // tab widget, so the page with the status text stays enabled.
  const bool idle = !logic_.deletingIndexes();
  tabs_->tabBar()->setEnabled(idle);
  for (QWidget* control : std::initializer_list<QWidget*>{save_, rules_, sets_}) control->setEnabled(idle);
  for (int p = SetupWelcome; p < kSetupPages; ++p)
    for (QPushButton* b : {back_[p], next_[p], cancel_[p]})
      if (b) b->setEnabled(idle);
  refreshing_ = false;
}

void SetupWizardWindow::focusSets() { sets_->setFocus(); }

// A timer value of 0 stops the ticks; without them the removal would not advance, as each tick()
// does one step.
void SetupWizardWindow::deleting(bool on) { setTimer(on ? 1 : 0); }

void SetupWizardWindow::onTimer() { logic_.tick(); }

void SetupWizardWindow::onRefocus() { refresh(); }

// The close box takes the Cancel path, so it too is ignored while indexes are being deleted.
void SetupWizardWindow::onCloseRequest(int /*number*/) { logic_.cancel(); }

// The qualified name matters: without it the method would call itself.
void SetupWizardWindow::postToFrame(int event) { rt::ui::postToFrame(event); }

void SetupWizardWindow::leave() {
  storePlace(*this, PositionTable::Second, kPlaceSlot);
  closeWindow();
}

}  // namespace vm::words
