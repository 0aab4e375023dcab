/*
 * Shows the program's settings on tabbed pages and takes the user's changes to them. Data runs two
 * ways: refresh() fills the widgets from logic_.values(), and the slots wired by connectFields()
 * write what the user enters back into those values. While refresh() runs, refreshing_ is set, and
 * the slots that its own filling could set off check that flag. logic_ calls back through the Host
 * functions to open dialogs, show the window again or leave it. The pages must be built before
 * they are wired and filled, because both steps use the widget pointers unchecked.
 */
#include "vmfil32/forms/userpanel_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "runtime/text/cp1252.h"
#include "runtime/text/datetime.h"
#include "runtime/ui/appearance.h"
#include "runtime/ui/event.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picture.h"
#include "runtime/ui/registry.h"
#include "vmfil32/import/selectdir.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/pictures.h"
#include "vmfil32/store/windowsettings.h"

namespace vm {
namespace {

// Read back by the constructor and written by leave(); both must use the same table and slot or
// the window forgets its place.
constexpr uint8_t kPlaceSlot = 13;  // of the first window table

// The variable exists for its initializer, which registers the factory at program start; nothing
// reads the value.
[[maybe_unused]] const bool panelRegistered =
    registerSemaWindow(SemaUserPanel, [] { return new UserPanelWindow; });

// The four rows of the sample thread tree: sender, number, days before
// today and the level in the tree.
struct SampleRow {
  const char* sender;
  uint32_t number;
  int daysAgo;
  int level;
};
// The first row must have level 0, and a level may exceed the one before it by at most 1, since
// fillTree() hangs a row under the last row one level up.
const SampleRow kSampleRows[] = {{"John Smith", 1001, 3, 0},
                                 {"Mary Jones", 1002, 2, 1},
                                 {"Peter Brown", 1004, 1, 2},
                                 {"Anne Miller", 1003, 0, 1}};

QFont fontOf(const FontChoice& f) { return rt::ui::toQFont(f.name, f.size); }

// Paints a widget's base (the field) in a colour; an invalid colour
// leaves the palette's own.
void setBase(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, c.isValid() ? c : QApplication::palette().color(QPalette::Base));
  w->setPalette(p);
}

// findData() gives -1 for a value without an entry; the selection then stays as it was.
void selectData(QComboBox* combo, int32_t value) {
  int i = combo->findData(value);
  if (i >= 0) combo->setCurrentIndex(i);
}

}  // namespace

UserPanelWindow::UserPanelWindow(QWidget* parent) : rt::ui::Window(parent), logic_(*this) {
  setObjectName("UserPanel");
  setRegistration(std::string(rt::ui::NotToolsGroup), "UserPanel");
  setAnswersBringToFront(false);
  setWindowTitle(QStringLiteral("Changing program setup"));
  pages_ = new QTabWidget(this);
  pages_->setObjectName("pages");
  // Every tab in sight: the pages are found by their tabs.
  pages_->tabBar()->setUsesScrollButtons(false);
  pages_->tabBar()->setElideMode(Qt::ElideNone);
  // The order here is the page numbering: the same index picks the title, the help topic in
  // connectPages() and the tab that a refused save brings up. A page moved here must move in that
  // numbering too.
  QWidget* built[PrefPageCount] = {defaultsPage(), directoriesPage(), colorsPage(), fontsPage(),
                                   treePage(),     tasksPage(),       optimizePage(), miscPage()};
  for (int p = 0; p < PrefPageCount; ++p) pages_->addTab(built[p], QString::fromLatin1(preferencesPageTitle(p)));
  save_ = button(this, "save", "&Save", "Save changes");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_, 1);
  layout->addLayout(buttons);
  // Wiring may come before the first refresh() because refreshing_ mutes the signals that filling
  // the fields sets off.
  connectFields();
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Escape counts only while the focus is in this window or one of its children, so it does not
  // cancel from elsewhere.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] { logic_.cancel(); });
  refresh();
  // currentChanged was not yet connected when the first tab was added, so the first page's topic
  // is set by hand.
  setHelpTopic(preferencesHelpTopic(PrefDefaults));
  // Never smaller than its contents, whatever place the slot holds.
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  restorePlace(*this, PositionTable::First, kPlaceSlot);
}

// Closing in the destructor's body means logic_ and the child widgets still exist; Qt deletes the
// children later, in the base class destructor.
UserPanelWindow::~UserPanelWindow() { logic_.close(); }

// `f` as a slot: passed over while refresh() fills the fields, else run
// with the window busy.
template <class F>
auto UserPanelWindow::whenIdle(F f) {
  // The variadic lambda takes and drops whatever arguments a signal sends, so one wrapper fits
  // clicked(bool), activated(int) and signals without arguments. `f` is copied into the slot.
  return [this, f](auto&&...) {
    if (refreshing_) return;
    Busy b(this);
    f();
  };
}

void UserPanelWindow::connectFields() {
  connectPages();
  connectDefaults();
  connectDirectories();
  connectDialogButtons();
  connectSwitches();
  connectChoices();
  // idClicked comes from clicks and not from setChecked(), so no check of refreshing_ is needed.
  // The button's id is itself the stored value, and refresh() finds the button again by it.
  for (int r = 0; r < kSpeedRows; ++r)
    connect(speeds_[r], &QButtonGroup::idClicked, this,
            [this, r](int id) { logic_.values().speeds[r] = id; });
  // valueChanged also fires on setValue(). Without the check, refresh() would write back a number
  // the box had rounded or clamped.
  connect(delay_, &QDoubleSpinBox::valueChanged, this, [this](double d) {
    if (!refreshing_) logic_.values().delaySeconds = d;
  });
  connect(resetWindows_, &QPushButton::clicked, this, whenIdle([this] { logic_.resetWindows(); }));
  // A refused save leads the user to the page with the refused setting; refusedPage() serves
  // directly as a tab index.
  connect(save_, &QPushButton::clicked, this, whenIdle([this] {
            if (!logic_.save()) pages_->setCurrentIndex(logic_.refusedPage());
          }));
}

// The help topic follows the page; the tabs take their colour.
void UserPanelWindow::connectPages() {
  connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
    setHelpTopic(preferencesHelpTopic(static_cast<uint8_t>(page)));
    colourTabs(pages_->tabBar());
  });
  connect(sampleTabs_, &QTabBar::currentChanged, this, [this] { colourTabs(sampleTabs_); });
}

// " Defaults ": the default database looked up, the mail database chosen,
// the import type and path.
void UserPanelWindow::connectDefaults() {
  // The slots keep using this reference after the function has returned, so values() must go on
  // naming the same object while the window lives.
  Preferences& v = logic_.values();
  // Makes one slot for two triggers: Enter in the field passes 0, the button passes 1. A
  // successful lookup moves the focus on to Save, a failed one returns it to the field.
  auto lookup = [this](uint8_t alwaysList) {
    return whenIdle([this, alwaysList] {
      if (logic_.lookupDefaultDatabase(rt::fromQt(defaultDatabase_->text()), alwaysList))
        save_->setFocus();
      else
        defaultDatabase_->setFocus();
    });
  };
  connect(defaultDatabase_, &QLineEdit::returnPressed, this, lookup(0));
  connect(defaultLookup_, &QPushButton::clicked, this, lookup(1));
  // Picking an entry raises activated, typing a name raises editingFinished, so both are wired,
  // and one choice may reach logic_ twice. The box must be editable, as lineEdit() is null
  // otherwise.
  const auto chooseMailDatabase =
      whenIdle([this] { logic_.chooseMailDatabase(rt::fromQt(mailDatabase_->currentText())); });
  connect(mailDatabase_, &QComboBox::activated, this, chooseMailDatabase);
  connect(mailDatabase_->lineEdit(), &QLineEdit::editingFinished, this, chooseMailDatabase);
  connect(importType_, &QComboBox::activated, this,
          whenIdle([this, &v] { v.importTypeName = rt::fromQt(importType_->currentText()); }));
  // textEdited reports typing but not setText(), so refresh() cannot echo through it and the slot
  // needs no check.
  connect(importPath_, &QLineEdit::textEdited, this,
          [&v](const QString& t) { v.importPath = rt::fromQt(t); });
  connect(importPathButton_, &QPushButton::clicked, this,
          whenIdle([this] { logic_.chooseImportPath(); }));
}

void UserPanelWindow::connectDirectories() {
  Preferences& v = logic_.values();
  // The index ties together the field, its button and the entry in values().directories, and must
  // agree with PreferenceDirectory. It is captured by value because the slots run long after the
  // loop.
  for (int d = 0; d < DirectoryCount; ++d) {
    connect(directories_[d], &QLineEdit::textEdited, this,
            [&v, d](const QString& t) { v.directories[d] = rt::fromQt(t); });
    connect(directoryButtons_[d], &QPushButton::clicked, this,
            whenIdle([this, d] { logic_.chooseDirectory(PreferenceDirectory(d)); }));
  }
}

// The buttons of the colour and the font dialogs.
void UserPanelWindow::connectDialogButtons() {
  for (int c = 0; c < ColorCount; ++c)
    connect(colorButtons_[c], &QPushButton::clicked, this,
            whenIdle([this, c] { logic_.chooseColor(PreferenceColor(c)); }));
  for (int f = 0; f < FontCount; ++f)
    connect(fontButtons_[f], &QPushButton::clicked, this,
            whenIdle([this, f] { logic_.chooseFont(PreferenceFont(f)); }));
}

// The check boxes and the radio buttons that stand for a setting of their
// own.
void UserPanelWindow::connectSwitches() {
  // treeWithBrowse_ and showTimeNo_ have no row: they stand for the opposite of a listed partner.
  // Each pair must be exclusive, so that a click on the unlisted button toggles the listed one.
  const std::pair<QAbstractButton*, bool Preferences::*> switches[] = {
      {separateTree_, &Preferences::separateTree},   {treeFloating_, &Preferences::treeFloating},
      {exitAfterTask_, &Preferences::exitAfterTask}, {tasksOff_, &Preferences::tasksOff},
      {showTimeYes_, &Preferences::showTime},        {toolTips_, &Preferences::toolTips},
      {openMaximized_, &Preferences::openMaximized},
  };
  // toggled also fires on setChecked(), hence the check of refreshing_. The initializer in the
  // capture is needed because a structured binding cannot be captured plainly before C++20.
  for (auto [button, value] : switches)
    connect(button, &QAbstractButton::toggled, this, [this, value = value](bool on) {
      if (!refreshing_) logic_.values().*value = on;
    });
}

// The drop-downs whose entries carry their setting's value; a change of
// the tree or of a date or time format shows the window again.
void UserPanelWindow::connectChoices() {
  struct Choice {
    QComboBox* combo;
    int32_t Preferences::*value;
    bool refreshes;
  };
  // The two tab settings show nowhere but in their own drop-downs. The tree and date formats alter
  // the sample rows and the time format alters the quiet period's texts, so those three ask for a
  // refresh.
  const Choice choices[] = {
      {forumTab_, &Preferences::forumTab, false},    {mailTab_, &Preferences::mailTab, false},
      {treeFormat_, &Preferences::treeFormat, true}, {dateFormat_, &Preferences::dateFormat, true},
      {timeFormat_, &Preferences::timeFormat, true},
  };
  // The slot copies `c`, since the table is gone by the time a signal arrives. activated comes
  // from the user's choice and not from setCurrentIndex().
  for (const Choice& c : choices)
    connect(c.combo, &QComboBox::activated, this, whenIdle([this, c] {
              logic_.values().*c.value = c.combo->currentData().toInt();
              if (c.refreshes) refresh();
            }));
}

// The quiet period's times are taken when the field is left or Enter is
// pressed; a time that cannot be read, or an end before the start, keeps
// the focus in the field.
bool UserPanelWindow::eventFilter(QObject* watched, QEvent* e) {
  const bool time = watched == blockFrom_ || watched == blockTo_;
  if (time && !refreshing_ && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    // These three keys are what makes the window read the text; other keys go on to the base class
    // untouched.
    if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) {
      Busy b(this);
      auto* field = static_cast<QLineEdit*>(watched);
      acceptTime(field, field == blockTo_);
      // acceptTime() moves the focus away from a field whose time it took, so a field that still
      // has it was refused. Returning true swallows the key, which would otherwise move the focus
      // on.
      if (field->hasFocus()) return true;  // refused: the key goes nowhere
    }
  }
  return rt::ui::Window::eventFilter(watched, e);
}

// A readable start is stored as it is, while an end must also pass acceptBlockTo(). The beep marks
// unreadable text; a refused end makes no sound here.
void UserPanelWindow::acceptTime(QLineEdit* field, bool end) {
  std::optional<int32_t> stored = parseClock(rt::fromQt(field->text()));
  bool taken = stored.has_value();
  if (!taken)
    rt::ui::beep();
  else if (end)
    taken = logic_.acceptBlockTo(*stored);
  else
    logic_.values().blockFrom = *stored;
  if (!taken) {
    field->setFocus();
    return;
  }
  // The text is written anew from the stored number, so the field shows the chosen time format
  // however it was typed. Then the focus goes from start to end, or from end to tasksOff_, which
  // eventFilter() reads as acceptance.
  field->setText(rt::toQt(clockText(*stored, logic_.values().timeFormat)));
  (end ? static_cast<QWidget*>(tasksOff_) : static_cast<QWidget*>(blockTo_))->setFocus();
}

// Text that has not reached logic_.values() yet, such as a half-typed quiet time, gives way to the
// stored value. The flag must stay set until the last setter has run.
void UserPanelWindow::refresh() {
  refreshing_ = true;
  const Preferences& v = logic_.values();
  defaultDatabase_->setText(rt::toQt(v.defaultDatabaseName));
  selectData(forumTab_, v.forumTab);
  selectData(mailTab_, v.mailTab);
  mailDatabase_->setCurrentText(rt::toQt(v.mailDatabaseName));
  importType_->setCurrentText(rt::toQt(v.importTypeName));
  importPath_->setText(rt::toQt(v.importPath));
  for (int d = 0; d < DirectoryCount; ++d) directories_[d]->setText(rt::toQt(v.directories[d]));
  selectData(treeFormat_, v.treeFormat);
  separateTree_->setChecked(v.separateTree);
  // Both buttons of the pair are set because Qt ignores setChecked(false) on the checked button of
  // an exclusive group; checking the partner is what clears it.
  treeWithBrowse_->setChecked(!v.separateTree);
  treeFloating_->setChecked(v.treeFloating);
  exitAfterTask_->setChecked(v.exitAfterTask);
  blockFrom_->setText(rt::toQt(clockText(v.blockFrom, v.timeFormat)));
  blockTo_->setText(rt::toQt(clockText(v.blockTo, v.timeFormat)));
  tasksOff_->setChecked(v.tasksOff);
  // button() returns null for a speed that has no button, and that row then keeps its previous
  // mark.
  for (int r = 0; r < kSpeedRows; ++r)
    if (QAbstractButton* b = speeds_[r]->button(v.speeds[r])) b->setChecked(true);
  showTimeYes_->setChecked(v.showTime);
  showTimeNo_->setChecked(!v.showTime);
  delay_->setValue(v.delaySeconds);
  toolTips_->setChecked(v.toolTips);
  selectData(dateFormat_, v.dateFormat);
  selectData(timeFormat_, v.timeFormat);
  openMaximized_->setChecked(v.openMaximized);
  showPreviews();
  refreshing_ = false;
}

void UserPanelWindow::showPreviews() {
  const Preferences& v = logic_.values();
  listSample_->setFont(fontOf(v.fonts[FontList]));
  statusSample_->setFont(fontOf(v.fonts[FontList]));
  fontTreeSample_->setFont(fontOf(v.fonts[FontTree]));
  treeSample_->setFont(fontOf(v.fonts[FontTree]));
  textSample_->setFont(fontOf(v.fonts[FontText]));
  // The entry font on the window's own entry fields and drop-downs too.
  const QFont entryFont = fontOf(v.fonts[FontEntry]);
  // findChildren() searches all levels, so this reaches entrySample_ and also the line edits
  // inside editable drop-downs. The spin box is neither type and gets its font separately.
  for (QWidget* w : findChildren<QLineEdit*>()) w->setFont(entryFont);
  for (QWidget* w : findChildren<QComboBox*>()) w->setFont(entryFont);
  delay_->setFont(entryFont);
  const QColor readOnly = rt::ui::toQColor(v.colors[ColorReadOnly]);
  setBase(readOnlySample_, readOnly);
  setBase(textSample_, readOnly);
  // statusSample_ must hold at least three rows, as item() returns null beyond the end.
  statusSample_->item(1)->setForeground(rt::ui::toQColor(v.colors[ColorKeep]));
  statusSample_->item(2)->setForeground(rt::ui::toQColor(v.colors[ColorDelete]));
  colourTabs(pages_->tabBar());
  colourTabs(sampleTabs_);
  // Runs after the fonts are set, because the widths it measures depend on them.
  fitTrees();
  // A larger font widens the pages: the window grows with them.
  pages_->updateGeometry();
}

// Four rows in the chosen format, with the dates in the chosen picture.
void UserPanelWindow::fillTree(QTreeWidget* tree) {
  const Preferences& v = logic_.values();
  const PictureChoice* picture = pictureOf(datePictures(), v.dateFormat);
  tree->clear();
  std::vector<QTreeWidgetItem*> parents;
  for (const SampleRow& r : kSampleRows) {
    const std::string date =
        rt::fromQt(rt::ui::formatDate(rt::today() - r.daysAgo, picture ? picture->picture : ""));
    auto* item = new QTreeWidgetItem({rt::toQt(treeRowText(v.treeFormat, r.sender, r.number, date))});
    item->setIcon(0, style()->standardIcon(r.level == 0 ? QStyle::SP_FileIcon : QStyle::SP_DirIcon));
    // Cutting the list to the row's level leaves its ancestors, the nearest one last. For Anne
    // Miller, level 1, the list John, Mary, Peter shrinks to John, so she becomes John's child
    // beside Mary.
    parents.resize(static_cast<std::size_t>(r.level));
    if (parents.empty())
      tree->addTopLevelItem(item);
    else
      parents.back()->addChild(item);
    parents.push_back(item);
  }
  tree->expandAll();
}

// Rows are shown whole: the sample trees are as wide as their widest row
// in any format, and scroll rather than cut a row a larger font widens.
void UserPanelWindow::fitTrees() {
  // fillTree() reads the format from the values, so each format is put there in turn for
  // measuring. The user's choice must be put back before returning, or the last format tried would
  // be saved.
  Preferences& v = logic_.values();
  const int32_t format = v.treeFormat;
  for (QTreeWidget* tree : {treeSample_, fontTreeSample_}) {
    tree->setTextElideMode(Qt::ElideNone);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(false);
    int widest = 0;
    for (const PreferenceChoice& c : treeFormatChoices()) {
      v.treeFormat = c.value;
      fillTree(tree);
      // QTreeView makes sizeHintForColumn() protected, while the base class has it public; hence
      // the call through a base pointer.
      const QAbstractItemView* view = tree;
      widest = std::max(widest, view->sizeHintForColumn(0));
    }
    // Adds the frame on both sides and room for a vertical scroll bar: a widest row of 200, a
    // frame of 1 and a bar of 16 give 218.
    tree->setMinimumWidth(widest + 2 * tree->frameWidth() +
                          tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  }
  // Both trees still hold the rows of the last format measured, so they are filled again once the
  // choice is back.
  v.treeFormat = format;
  fillTree(treeSample_);
  fillTree(fontTreeSample_);
}

// The current tab in the chosen tab colour, the others in their own.
void UserPanelWindow::colourTabs(QTabBar* bar) {
  const QColor current = rt::ui::toQColor(logic_.values().colors[ColorTab]);
  const QColor other = palette().color(QPalette::WindowText);
  for (int i = 0; i < bar->count(); ++i)
    bar->setTabTextColor(i, i == bar->currentIndex() && current.isValid() ? current : other);
}

void UserPanelWindow::onRefocus() { refresh(); }

void UserPanelWindow::onCloseRequest(int /*number*/) { logic_.cancel(); }

// `path` goes in as the starting directory and is overwritten only when SelectDir() returns 1;
// otherwise the caller's value stands.
bool UserPanelWindow::selectDirectory(uint8_t mode, std::string& path, const std::string& caption) {
  rt::Str<254> directory(path), masks;
  if (SelectDir(mode, directory, masks, import::kDirectoryOnly, caption) != 1) return false;
  path = directory.clip();
  return true;
}

std::optional<int32_t> UserPanelWindow::chooseColor(const std::string& title, int32_t current) {
  rt::ui::ModalScope modal;
  QColor chosen = QColorDialog::getColor(rt::ui::toQColor(current), this, rt::toQt(title));
  // Qt reports a cancelled dialog by an invalid colour, passed on as no value.
  if (!chosen.isValid()) return std::nullopt;
  return rt::ui::fromQColor(chosen);
}

std::optional<FontChoice> UserPanelWindow::chooseFont(const std::string& title,
                                                      const FontChoice& current) {
  rt::ui::ModalScope modal;
  bool ok = false;
  QFont chosen = QFontDialog::getFont(&ok, fontOf(current), this, rt::toQt(title));
  // On cancel QFontDialog returns the initial font, so `ok` and not the font tells whether the
  // user chose.
  if (!ok) return std::nullopt;
  return FontChoice{rt::ui::typefaceOf(chosen), rt::ui::pointSizeOf(chosen)};
}

// The qualified name is needed: a plain postToFrame would find this member again and recurse
// without end.
void UserPanelWindow::postToFrame(int event) { rt::ui::postToFrame(event); }

// The place is stored first, while the window is still open.
void UserPanelWindow::leave() {
  storePlace(*this, PositionTable::First, kPlaceSlot);
  closeWindow();
}

}  // namespace vm
