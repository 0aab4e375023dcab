// The eight pages of the preferences window: their fields, samples and
// buttons, with the texts and hints the window shows.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "vmfil32/forms/userpanel_window.h"
#include "vmfil32/store/menu_texts.h"
#include "vmfil32/store/pictures.h"

namespace vm {
namespace {

// For the literals of this code. Texts that come from the stores go through rt::toQt instead.
QString q(const char* s) { return QString::fromLatin1(s); }

// Makes a titled group box and hands its new layout back through the reference. The type of the
// caller's pointer picks the layout: a QHBoxLayout* gives a row, a QGridLayout* a grid. Widgets
// created on the page move into the box once they are added to that layout.
template <class Layout>
QGroupBox* box(QWidget* parent, const char* title, Layout*& layout) {
  auto* box = new QGroupBox(q(title), parent);
  layout = new Layout(box);
  return box;
}

// A wrapped text, as tall as it needs at its width: a page inside a tab
// sheet is laid out by its minimum size, which a wrapped label does not
// know by itself.
QLabel* explanation(QWidget* parent, uint8_t text) {
  auto* l = new QLabel(rt::toQt(GetMenuText(text)), parent);
  l->setWordWrap(true);
  // Ninety average characters wide. At 7 pixels a character that is 630, and heightForWidth(630)
  // then gives the height of the text wrapped at that width.
  const int width = l->fontMetrics().averageCharWidth() * 90;
  l->setMinimumSize(width, l->heightForWidth(width));
  return l;
}

// The stored value travels as the item's data, so a choice can be found by its value whatever row
// it stands in.
void fill(QComboBox* combo, std::span<const PreferenceChoice> choices) {
  for (const PreferenceChoice& c : choices) combo->addItem(q(c.text), c.value);
}

QComboBox* dropDown(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  // The object names identify the fields from outside, for findChild or a style sheet, so they
  // should stay unique within the window.
  c->setObjectName(name);
  return c;
}

// The explanatory texts of the pages (GetMenuText), each under what it explains.
constexpr uint8_t kTempDirText = 11, kDataDirText = 12, kIndexDirText = 13, kTasksText = 38;

// In the order of the speed rows of the logic: row r here labels the buttons for speeds[r]. The
// hints below follow the same order.
const char* const kSpeedRowTexts[kSpeedRows] = {"Duplicate elimination", "Count / Purge",
                                                "Keyword indexing", "Find text", "Import / Merge"};
const char* const kSpeedHints[kSpeedRows] = {
    "Speed options for duplicate elimination", "Speed options for count/purge",
    "Speed options for keyword indexing", "Speed options for find text",
    "Speed options for import/merge"};
// One entry for each of the seven steps. Only the ends carry a word, and the empty texts keep the
// index equal to the step. The two scales run against each other: the left end is low transaction
// speed and fast keyboard response.
const char* const kSpeedLow[7] = {"Low", "", "", "", "", "", "High"};
const char* const kSpeedHigh[7] = {"Fast", "", "", "", "", "", "Slow "};

}  // namespace

QPushButton* UserPanelWindow::button(QWidget* parent, const char* name, const char* text,
                                     const char* hintText) {
  auto* b = new QPushButton(q(text), parent);
  b->setObjectName(name);
  // In a dialog an auto-default button would react to Enter pressed in a field, and a stray Enter
  // would open a lookup or a font dialog.
  b->setAutoDefault(false);
  hint(b, hintText);
  return b;
}

QLineEdit* UserPanelWindow::entry(QWidget* parent, const char* name, int length,
                                  const char* hintText) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  // The limit counts characters. For the path fields it is 100, the same width pathsAcceptable
  // checks on save.
  e->setMaxLength(length);
  // Room for at most 50 characters is demanded, so a path field of 100 does not force the window
  // wide; the layout may still stretch it.
  e->setMinimumWidth(e->fontMetrics().averageCharWidth() * std::min(length, 50));
  hint(e, hintText);
  return e;
}

// A null text means no hint, which the "..." buttons use. Whether hints are set is decided once,
// while the pages are built, from the state at opening.
void UserPanelWindow::hint(QWidget* w, const char* text) {
  if (logic_.hintsShown() && text) w->setToolTip(q(text));
}

QWidget* UserPanelWindow::defaultsPage() {
  // Created without a parent, as on the other pages: whoever calls this must put the page into a
  // widget that then owns it.
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  // `line` and `v` are used again for box after box. Each call of box() points them at a new
  // layout, so a box must get its widgets before the next one is made.
  QHBoxLayout* line;
  grid->addWidget(box(page, " Default database ", line), 0, 0, 1, 2);
  defaultDatabase_ = entry(page, "defaultDatabase", 100, "Deafult Forum to show at startup");
  defaultLookup_ = button(page, "defaultLookup", "...", nullptr);
  // The stretch of 1 gives the spare width to the field and leaves the button at its own size.
  line->addWidget(defaultDatabase_, 1);
  line->addWidget(defaultLookup_);
  QVBoxLayout* v;
  grid->addWidget(box(page, " Default TAB on message browse ", v), 1, 0);
  // The assignment inside the call keeps the member that the rest of the window uses to reach this
  // field.
  v->addWidget(forumTab_ = dropDown(page, "forumTab"));
  fill(forumTab_, forumTabChoices());
  hint(forumTab_, "Deafult TAB to select when opening message browse");
  grid->addWidget(box(page, " Default Mail Database ", v), 2, 0);
  v->addWidget(mailDatabase_ = dropDown(page, "mailDatabase"));
  // Editable, so that a name can be typed as well as picked. NoInsert keeps a typed text from
  // becoming an entry of the list; chooseMailDatabase decides whether it names a database.
  mailDatabase_->setEditable(true);
  mailDatabase_->setInsertPolicy(QComboBox::NoInsert);
  // The names go in without their IDs, because chooseMailDatabase looks the ID up by name. They
  // arrive already sorted by name.
  for (const MailDatabaseChoice& m : logic_.mailDatabases())
    mailDatabase_->addItem(rt::toQt(m.name));
  // Disabled when there is nothing to choose, the same case in which writeSettings skips the mail
  // database.
  mailDatabase_->setEnabled(!logic_.mailDatabases().empty());
  grid->addWidget(box(page, " Default TAB on mail browse ", v), 2, 1);
  v->addWidget(mailTab_ = dropDown(page, "mailTab"));
  fill(mailTab_, mailTabChoices());
  hint(mailTab_, "Deafult TAB to select when opening mail browse");
  // Placed by its grid position, not by its turn: row 1, to the right of the message browse box.
  grid->addWidget(box(page, " Default message file type", v), 1, 1);
  v->addWidget(importType_ = dropDown(page, "importType"));
  // The entries are plain names because the working copy holds the type by name; writeSettings
  // turns it back into a number.
  for (const ImportTypeRow& r : logic_.types()) importType_->addItem(rt::toQt(r.TYPESTRING.clip()));
  // As many visible rows as there are types, so the opened list asks for no scrolling.
  importType_->setMaxVisibleItems(importType_->count());
  hint(importType_, "Default message file type for import");
  grid->addWidget(box(page, " Default path to import files ", line), 3, 0, 1, 2);
  importPath_ = entry(page, "importPath", 100, "Default path to import files");
  importPathButton_ = button(page, "importPathButton", "...", nullptr);
  line->addWidget(importPath_, 1);
  line->addWidget(importPathButton_);
  // The empty row below the boxes takes the spare height, which keeps the boxes together at the
  // top. The other grid pages with a stretched row use the same means.
  grid->setRowStretch(4, 1);
  return page;
}

QWidget* UserPanelWindow::directoriesPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  // The rows must follow PreferenceDirectory, because the loop below uses d both for this table
  // and for the member arrays. A swapped row would put a title and its explanation over another
  // directory's field.
  struct Spec {
    const char* title;
    const char* name;
    const char* buttonName;
    const char* hintText;
    uint8_t text;
  } specs[DirectoryCount] = {
      {" Directory for temporary import files", "tempDir", "tempDirButton",
       "Directory where temporary files will be created", kTempDirText},
      {" Top directory for database files ", "dataDir", "dataDirButton",
       "Directory under which to place database directory tree", kDataDirText},
      {" Top directory for Lexiprobe index files", "indexDir", "indexDirButton",
       "Directory where Lexiprobe index files will be created", kIndexDirText},
  };
  for (int d = 0; d < DirectoryCount; ++d) {
    QGridLayout* g;
    v->addWidget(box(page, specs[d].title, g));
    directories_[d] = entry(page, specs[d].name, 100, specs[d].hintText);
    directoryButtons_[d] = button(page, specs[d].buttonName, "...", nullptr);
    g->addWidget(directories_[d], 0, 0);
    g->addWidget(directoryButtons_[d], 0, 1);
    // Below the field and its button, across both columns.
    g->addWidget(explanation(page, specs[d].text), 1, 0, 1, 2);
  }
  v->addStretch();
  return page;
}

QWidget* UserPanelWindow::colorsPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  QHBoxLayout* line;
  grid->addWidget(box(page, "TAB sheet colors", line), 0, 0);
  // A bare tab bar with no sheets behind it is enough to show the tab colour.
  sampleTabs_ = new QTabBar(page);
  sampleTabs_->setObjectName("sampleTabs");
  for (const char* t : {"Tab 1", "Tab 2", "Tab 3", "Tab 4"}) sampleTabs_->addTab(q(t));
  // Keeps each tab at the width of its text, so the sample does not spread over the page.
  sampleTabs_->setExpanding(false);
  hint(sampleTabs_, "TAB sheet coloring");
  colorButtons_[ColorTab] = button(page, "tabColor", "Color...", "Change default TAB colors");
  line->addWidget(sampleTabs_, 1);
  // Aligned to the top, so the button stays beside the start of the sample and is not centred
  // against it.
  line->addWidget(colorButtons_[ColorTab], 0, Qt::AlignTop);
  grid->addWidget(box(page, " ReadOnly fields", line), 1, 0);
  readOnlySample_ = new QLineEdit(q("Read only field text"), page);
  readOnlySample_->setObjectName("readOnlySample");
  readOnlySample_->setReadOnly(true);
  hint(readOnlySample_, "Coloring of read only fields");
  colorButtons_[ColorReadOnly] =
      button(page, "readOnlyColor", "Color...", "Change default colors for read only fields");
  line->addWidget(readOnlySample_, 1);
  line->addWidget(colorButtons_[ColorReadOnly]);
  QGridLayout* g;
  grid->addWidget(box(page, " Message status colors ", g), 2, 0);
  statusSample_ = new QListWidget(page);
  statusSample_->setObjectName("statusSample");
  // The order is fixed as normal, keep, delete: the texts say which status colour each line is
  // meant to show.
  statusSample_->addItems({q("List box line with normal status"), q("List box line with keep status"),
                           q("Listbox line with delete status")});
  // Just high enough for the three lines: with rows of 17 pixels and a frame of 1 it is 51 + 2 + 4
  // = 57. The lines must be in the list before this, since the height is measured on row 0.
  statusSample_->setFixedHeight(statusSample_->sizeHintForRow(0) * 3 + 2 * statusSample_->frameWidth() + 4);
  hint(statusSample_, "Listbox line coloring");
  colorButtons_[ColorKeep] =
      button(page, "keepColor", "Keep...", "Change default colors for keep status messages");
  colorButtons_[ColorDelete] =
      button(page, "deleteColor", "Delete...", "Change default colors for delete status messages");
  // The list spans two rows, so that the Keep and Delete buttons can stand one above the other
  // beside it.
  g->addWidget(statusSample_, 0, 0, 2, 1);
  g->addWidget(colorButtons_[ColorKeep], 0, 1);
  g->addWidget(colorButtons_[ColorDelete], 1, 1);
  grid->setRowStretch(3, 1);
  return page;
}

QWidget* UserPanelWindow::fontsPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  QHBoxLayout* line;
  grid->addWidget(box(page, " List boxes ", line), 0, 0);
  listSample_ = new QListWidget(page);
  listSample_->setObjectName("listSample");
  // Several equal lines, so that the line spacing of a font shows and not just its letters.
  for (int i = 0; i < 5; ++i) listSample_->addItem(q("This shows a listbox line"));
  hint(listSample_, "Sample listbox");
  fontButtons_[FontList] = button(page, "listFont", "Font...", "Change listbox fonts");
  line->addWidget(listSample_, 1);
  line->addWidget(fontButtons_[FontList], 0, Qt::AlignTop);
  grid->addWidget(box(page, " Thread Tree ", line), 0, 1);
  // Created empty; nothing here gives it items, so the sample threads have to be filled in
  // elsewhere.
  fontTreeSample_ = new QTreeWidget(page);
  fontTreeSample_->setObjectName("fontTreeSample");
  fontTreeSample_->setHeaderHidden(true);
  hint(fontTreeSample_, "Sample thread tree");
  fontButtons_[FontTree] = button(page, "treeFont", "Font...", "Change thread tree fonts");
  line->addWidget(fontTreeSample_, 1);
  line->addWidget(fontButtons_[FontTree], 0, Qt::AlignTop);
  grid->addWidget(box(page, " Entry fields ", line), 1, 0);
  entrySample_ = new QLineEdit(q("Entry field content"), page);
  entrySample_->setObjectName("entrySample");
  hint(entrySample_, "Sample entry field");
  // This one font covers the drop-downs as well as the entry fields, as its hint says, though the
  // sample shows an entry field only.
  fontButtons_[FontEntry] =
      button(page, "entryFont", "Font...", "Change fonts for entry fields and drop boxes");
  line->addWidget(entrySample_, 1);
  line->addWidget(fontButtons_[FontEntry]);
  grid->addWidget(box(page, " Message/Mail Text box  ", line), 1, 1);
  textSample_ = new QTextEdit(page);
  textSample_->setObjectName("textSample");
  textSample_->setPlainText(
      q("This text shows how the message/mail text will look like with the chosen font type and "
        "size"));
  // Read-only, unlike the entry field sample above, so the sample sentence stays whole.
  textSample_->setReadOnly(true);
  hint(textSample_, "Sample textbox");
  fontButtons_[FontText] = button(page, "textFont", "Font...", "Change textbox fonts");
  line->addWidget(textSample_, 1);
  line->addWidget(fontButtons_[FontText], 0, Qt::AlignTop);
  return page;
}

QWidget* UserPanelWindow::treePage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  QVBoxLayout* v;
  // Three rows high on the left, against the two boxes stacked on the right; the third row is
  // stretched below to take the height they leave over.
  grid->addWidget(box(page, " Thread Tree format", v), 0, 0, 3, 1);
  v->addWidget(treeFormat_ = dropDown(page, "treeFormat"));
  fill(treeFormat_, treeFormatChoices());
  // Makes the closed drop-down wide enough for its longest entry, whichever format is selected.
  treeFormat_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  hint(treeFormat_, "Format of thread tree items");
  treeSample_ = new QTreeWidget(page);
  treeSample_->setObjectName("treeSample");
  treeSample_->setHeaderHidden(true);
  v->addWidget(treeSample_, 1);
  grid->addWidget(box(page, " Window opening strategy ", v), 0, 1);
  // The two radio buttons need no QButtonGroup: they end up with the same box as parent, and Qt
  // lets only one of such siblings be on. The setting behind them is a single flag, separateTree,
  // so the second button just stands for false.
  separateTree_ = new QRadioButton(q(" Open Thread Tree window separately "), page);
  separateTree_->setObjectName("separateTree");
  treeWithBrowse_ = new QRadioButton(q(" Open Thread Tree window with message browse "), page);
  treeWithBrowse_->setObjectName("treeWithBrowse");
  hint(separateTree_, "Tree window opening strategy");
  hint(treeWithBrowse_, "Tree window opening strategy");
  v->addWidget(separateTree_);
  v->addWidget(treeWithBrowse_);
  grid->addWidget(box(page, " Window behaviour ", v), 1, 1);
  treeFloating_ = new QCheckBox(q(" Always floating on top"), page);
  treeFloating_->setObjectName("treeFloating");
  hint(treeFloating_, "Tree Window floating or not");
  v->addWidget(treeFloating_);
  grid->setRowStretch(2, 1);
  return page;
}

QWidget* UserPanelWindow::tasksPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  QVBoxLayout* inner;
  v->addWidget(box(page, " Task closing behaviour ", inner));
  exitAfterTask_ = new QCheckBox(q(" Exit Vellamor after task has finished"), page);
  exitAfterTask_->setObjectName("exitAfterTask");
  inner->addWidget(exitAfterTask_);
  QGridLayout* g;
  v->addWidget(box(page, " Task start restriction", g));
  // The line breaks are part of the text and hold the label to three short lines beside the two
  // time fields.
  g->addWidget(new QLabel(q("Never start a delayed\ntask during this time\nperiod:"), page), 0, 0, 2, 1);
  g->addWidget(new QLabel(q("From:"), page), 0, 1);
  // Ten characters leave room for the longest form with minutes, such as "12:30 PM" with its 8.
  g->addWidget(blockFrom_ = entry(page, "blockFrom", 10, "Task restriction time period"), 0, 2);
  g->addWidget(new QLabel(q("To:"), page), 1, 1);
  g->addWidget(blockTo_ = entry(page, "blockTo", 10, "Task restriction time period"), 1, 2);
  for (QLineEdit* e : {blockFrom_, blockTo_}) {
    // Replaces the minimum that entry() set from the length: 12 characters in place of 10, so a
    // full text does not touch the edges.
    e->setMinimumWidth(e->fontMetrics().averageCharWidth() * 12);
    // The window sees the events of both time fields before the fields do. These are the two texts
    // that need parsing into a stored time.
    e->installEventFilter(this);
  }
  // An empty column takes the spare width, so the time fields stay next to their labels.
  g->setColumnStretch(3, 1);
  v->addWidget(box(page, " Task deactivation ", inner));
  tasksOff_ = new QCheckBox(q(" Deactivate tasks"), page);
  tasksOff_->setObjectName("tasksOff");
  hint(tasksOff_, "Deactivate all tasks");
  inner->addWidget(tasksOff_);
  v->addWidget(explanation(page, kTasksText));
  v->addStretch();
  return page;
}

QWidget* UserPanelWindow::optimizePage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  QGridLayout* g;
  v->addWidget(box(page, " Batch transaction speed versus keyboard response", g));
  // Above the rows the transaction speed, below them the keyboard response,
  // each from one end of the scale to the other.
  const int below = 1 + kSpeedRows;
  // With five speed rows the grid has this caption in row 0, the jobs in rows 1 to 5 and the
  // keyboard response in row 6.
  g->addWidget(new QLabel(q("Transaction speed"), page), 0, 0);
  g->addWidget(new QLabel(q("Keyboard response"), page), below, 0);
  // Column 0 holds the row texts, so step c stands in column c + 1. Steps with an empty text get
  // no label.
  for (int c = 0; c < 7; ++c) {
    if (*kSpeedLow[c]) g->addWidget(new QLabel(q(kSpeedLow[c]), page), 0, 1 + c, Qt::AlignHCenter);
    if (*kSpeedHigh[c])
      g->addWidget(new QLabel(q(kSpeedHigh[c]), page), below, 1 + c, Qt::AlignHCenter);
  }
  for (int r = 0; r < kSpeedRows; ++r) {
    g->addWidget(new QLabel(q(kSpeedRowTexts[r]), page), 1 + r, 0);
    // Each row needs its own group: the 35 buttons share one parent, and without groups Qt would
    // allow a single one of them to be on in the whole box.
    speeds_[r] = new QButtonGroup(page);
    for (int c = 0; c < 7; ++c) {
      auto* b = new QRadioButton(page);
      // The row counts from 0 and the step from 1: the third button of the first row is
      // "speed0_3".
      b->setObjectName(QStringLiteral("speed%1_%2").arg(r).arg(c + 1));
      hint(b, kSpeedHints[r]);
      // The button's ID is the stored speed, 1 to 7, so checkedId() of the group can go into
      // speeds[r] unchanged. A group with no button on answers -1, which is no speed.
      speeds_[r]->addButton(b, c + 1);
      g->addWidget(b, 1 + r, 1 + c, Qt::AlignHCenter);
    }
  }
  QHBoxLayout* line;
  v->addWidget(box(page, "Show time used to complete transaction", line));
  // Exclusive through their common box, which also keeps them apart from the speed buttons above.
  showTimeYes_ = new QRadioButton(q(" Yes"), page);
  showTimeYes_->setObjectName("showTimeYes");
  showTimeNo_ = new QRadioButton(q(" No"), page);
  showTimeNo_->setObjectName("showTimeNo");
  line->addWidget(showTimeYes_);
  line->addWidget(showTimeNo_);
  line->addStretch();
  v->addStretch();
  return page;
}

QWidget* UserPanelWindow::miscPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  QHBoxLayout* line;
  grid->addWidget(box(page, " Incremental locator ", line), 0, 0);
  line->addWidget(new QLabel(q("Delay time\nfor reset"), page));
  delay_ = new QDoubleSpinBox(page);
  delay_->setObjectName("delay");
  delay_->setDecimals(2);
  // Two decimals are needed for the upper limit of 9.99 to be held exactly as set.
  delay_->setRange(0, kLongestDelay);
  // One step is one unit of the stored value: from 1.5 to 1.6 seconds is from 15 to 16 tenths. A
  // second decimal can be typed but is rounded away on save.
  delay_->setSingleStep(0.1);
  hint(delay_, "Delay after last keypress until locator string is reset");
  line->addWidget(delay_);
  line->addStretch();
  grid->addWidget(box(page, " Tool tips ", line), 0, 1);
  // Changes the working copy's setting for later; the hints set on this window's fields were
  // decided when it opened.
  toolTips_ = new QCheckBox(q(" Show Tool Tips"), page);
  toolTips_->setObjectName("toolTips");
  hint(toolTips_, "Should tool tips be shown or not?");
  line->addWidget(toolTips_);
  QVBoxLayout* v;
  grid->addWidget(box(page, " Date format ", v), 1, 0);
  v->addWidget(dateFormat_ = dropDown(page, "dateFormat"));
  // The description is shown and the format number kept as the item's data, so the order of the
  // list does not matter to what is stored.
  for (const PictureChoice& c : datePictures()) dateFormat_->addItem(q(c.description), c.value);
  hint(dateFormat_, "Date format");
  grid->addWidget(box(page, " Time format ", v), 1, 1);
  v->addWidget(timeFormat_ = dropDown(page, "timeFormat"));
  // The same table clockText searches, so each format offered here has a picture for showing the
  // quiet period.
  for (const PictureChoice& c : timePictures()) timeFormat_->addItem(q(c.description), c.value);
  hint(timeFormat_, "Time format");
  grid->addWidget(box(page, " Window positions and sizes ", line), 2, 0);
  // Acts at once through resetWindows, unlike the fields around it, which wait for the save.
  resetWindows_ = button(page, "resetWindows", "Reset defaults",
                         "Reset all window positions to default - windows must be closed");
  line->addWidget(resetWindows_);
  line->addStretch();
  grid->addWidget(box(page, " Application Frame Window ", line), 2, 1);
  // Ticked means maximized; the stored item holds the opposite, and the logic does the turning, so
  // this box works with openMaximized as it is.
  openMaximized_ = new QCheckBox(q(" Open maximized"), page);
  openMaximized_->setObjectName("openMaximized");
  hint(openMaximized_, "Open mode for application frame window");
  line->addWidget(openMaximized_);
  grid->setRowStretch(3, 1);
  return page;
}

}  // namespace vm
