/*
 * Puts the Import Wizard's logic on the screen as a Qt window with six stacked pages. Data flows
 * in a circle: a click or toggle calls the logic object wizard_, which works on its own state and
 * the shared Import settings, and refresh() then copies both back into the controls. The window is
 * also the logic's Host, so the logic reaches the import window, the main frame and the directory
 * dialog through it. The flag refreshing_ keeps the controls' signals from being taken for user
 * input during that copy. The pages must be built before anything is connected or refreshed, since
 * both use the control pointers directly.
 */
#include "vmfil32/import/wizard_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "runtime/text/cp1252.h"
#include "runtime/ui/appearance.h"
#include "runtime/ui/event.h"
#include "runtime/ui/registry.h"
#include "vmfil32/import/importit.h"
#include "vmfil32/import/readers.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/selectdir.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/menu_texts.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/store/windowsettings.h"

namespace vm::import {
namespace {

constexpr uint8_t kWizardSlot = 17;  // shared with the import window

// Clamps before narrowing, so that no coordinate can overflow the 16-bit slot field: 2500 is
// stored as 2000 and -40 as -1.
int16_t slotValue(int v) { return static_cast<int16_t>(std::clamp(v, -1, 2000)); }

// Holds the factory in a function-local static, which is made on first use; a caller that runs
// during static initialisation therefore finds it ready. The reference lets setImportWindowFactory
// replace the default, which builds an ImportIt with the source readers.
ImportWindowFactory& importWindowFactory() {
  static ImportWindowFactory f = [] { return new ImportIt(sourceReaders()); };
  return f;
}

// The registration happens as a side effect of initialising this constant at program start.
// Nothing reads the value, hence maybe_unused.
[[maybe_unused]] const bool wizardRegistered =
    vm::registerSemaWindow(SemaImportWizard, [] { return new ImportMeny; });

QString q(const std::string& s) { return rt::toQt(s); }

}  // namespace

// Takes effect at the next startImport(), which fetches the factory anew each time. An empty
// factory is accepted here and makes startImport() return false.
void setImportWindowFactory(ImportWindowFactory factory) {
  importWindowFactory() = std::move(factory);
}

ImportMeny::ImportMeny(QWidget* parent) : rt::ui::Window(parent), wizard_(*this) {
  setObjectName("ImportMeny");
  setRegistration("NotToolsGroup", "ImportMeny");
  setAnswersBringToFront(false);
  setHelpTopic("~Using_the_ImportWizard_to_import");
  setWindowTitle(" Import Wizard");

  pages_ = new QStackedWidget(this);
  // The pages are added in enum order, so the stack index equals the WizardPage value; refresh()
  // relies on this when it passes page() to setCurrentIndex.
  for (int p = PageWelcome; p <= PageOptions; ++p) pages_->addWidget(buildPage(p));
  instructionsBox_ = new QGroupBox(this);
  const auto& texts = ImportWizard::kInstructionTexts;
  instructions_ = explanationBox(instructionsBox_, "instructions", {std::begin(texts), std::end(texts)}, 56);
  (new QVBoxLayout(instructionsBox_))->addWidget(instructions_);
  cancel_ = button("cancel", "Cancel", "Quit the Import Wizard");

  auto* top = new QHBoxLayout;
  top->addWidget(instructionsBox_, 2);
  top->addWidget(pages_, 3);
  // The logo: the program's icon, which the main frame makes every window's.
  auto* logo = new QLabel(this);
  logo->setObjectName("logo");
  logo->setPixmap(QApplication::windowIcon().pixmap(48, 48));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(logo);
  bottom->addStretch();
  bottom->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(bottom);
  // This waits until all the pages exist, because directory_ belongs to a later page than
  // forumEntry_. It must come before the widths below, which are measured with each entry's
  // current font.
  forumEntry_->setFont(directory_->font());
  // A database's name shows whole in its entry.
  for (QLineEdit* e : {mailEntry_, forumEntry_}) e->setMinimumWidth(e->fontMetrics().averageCharWidth() * 30);
  connectPages();

  resize(780, 400);  // unless the slot holds a place
  vm::restorePlace(*this, vm::PositionTable::First, kWizardSlot);
  // The handlers are already connected here, but refreshing_ silences them while the controls get
  // their first values. Focus is set afterwards, once the welcome page is the current one.
  refresh();
  next_[PageWelcome]->setFocus();
}

// Covers a window that is destroyed without passing through leave(). After leave() the call has no
// further effect, as the close routine runs once. Calling it in the body means that the controls
// and the Host functions still exist if the routine uses them.
ImportMeny::~ImportMeny() { wizard_.close(); }

// Qt dialogs let Enter press an auto-default button. Turning that off leaves Enter to the entries'
// own returnPressed handlers. The tip may be null, and then none is set.
QPushButton* ImportMeny::button(const char* name, const char* text, const char* tip) {
  auto* b = new QPushButton(q(text), this);
  b->setObjectName(name);
  if (tip) b->setToolTip(q(tip));
  b->setAutoDefault(false);
  return b;
}

// Lets the page's own function fill the upper grid rows and then adds the button row across all
// three columns. The page must be a WizardPage value, since it indexes the table unchecked.
QWidget* ImportMeny::buildPage(int page) {
  // What each page holds besides its buttons, and the row of its buttons.
  struct Layout {
    void (ImportMeny::*controls)(QWidget* page, QGridLayout* grid);
    int buttonRow;
  };
  // Indexed by WizardPage, so the order must follow the enum. Each button row must lie below the
  // rows its function uses: the kinds page has controls in rows 0 to 4 and a stretch in row 5, so
  // its buttons go in row 6. A control added to a page may need this number raised.
  static constexpr Layout kPages[] = {
      {&ImportMeny::welcomeControls, 3}, {&ImportMeny::typeControls, 1},  {&ImportMeny::kindsControls, 6},
      {&ImportMeny::methodControls, 2},  {&ImportMeny::filesControls, 6}, {&ImportMeny::optionsControls, 4},
  };
  auto* w = new QWidget(this);
  auto* grid = new QGridLayout(w);
  const Layout& layout = kPages[page];
  (this->*layout.controls)(w, grid);
  grid->addLayout(pageButtons(page), layout.buttonRow, 0, 1, 3);
  return w;
}

// "&Back" but on the first page, "&Next" but on the last, "S&tart" there.
QHBoxLayout* ImportMeny::pageButtons(int page) {
  // The row has no parent yet, so its buttons belong to the window until buildPage() adds the row
  // to the page's grid, which moves them to the page. From then on they show, hide and are
  // disabled together with it.
  auto* line = new QHBoxLayout;
  line->addStretch();
  // back_[PageWelcome] and next_[PageOptions] get no button, so neither may be connected, enabled
  // or focused.
  if (page != PageWelcome)
    line->addWidget(back_[page] = button(("back" + std::to_string(page)).c_str(), "&Back",
                                          "Go back to previous step"));
  if (page < PageOptions)
    line->addWidget(next_[page] = button(("next" + std::to_string(page)).c_str(), "&Next",
                                          "Proceed to next step"));
  else
    line->addWidget(start_ = button("start", "S&tart", "Start the import batch process"));
  return line;
}

void ImportMeny::welcomeControls(QWidget* w, QGridLayout* grid) {
  grid->addWidget(new QLabel(q(" Welcome to the Import Wizard!"), w), 0, 0, 1, 3);
  saveSession_ = new QCheckBox(q(" Save this session for use in the Task Manager"), w);
  saveSession_->setObjectName("saveSession");
  grid->addWidget(saveSession_, 1, 0, 1, 3);
  // The empty stretched row takes the spare height and keeps the buttons at the bottom; the other
  // pages with a stretched row do the same.
  grid->setRowStretch(2, 1);
}

void ImportMeny::typeControls(QWidget* w, QGridLayout* grid) {
  auto* box = new QGroupBox(q(" Import file type "), w);
  types_ = new QListWidget(box);
  types_->setObjectName("types");
  types_->setAccessibleName("Import file type");
  types_->setToolTip(q("Type of message file to import from"));
  (new QVBoxLayout(box))->addWidget(types_);
  grid->addWidget(box, 0, 0, 1, 3);
}

void ImportMeny::kindsControls(QWidget* w, QGridLayout* grid) {
  // Fills rows 0 and 1, so the controls added here start at row 2.
  targetControls(w, grid);
  news_ = new QCheckBox(q(" Newsgroup message import"), w);
  news_->setObjectName("news");
  filterAll_ = new QRadioButton(q(" Import all messages"), w);
  filterAll_->setObjectName("filterAll");
  filterNone_ = new QRadioButton(q(" Import no messages (database creation only)"), w);
  filterNone_->setObjectName("filterNone");
  auto* group = new QButtonGroup(w);
  group->addButton(filterAll_);
  group->addButton(filterNone_);
  grid->addWidget(news_, 2, 0, 1, 3);
  grid->addWidget(filterAll_, 3, 0, 1, 3);
  grid->addWidget(filterNone_, 4, 0, 1, 3);
  grid->setRowStretch(5, 1);
  grid->setColumnStretch(1, 1);
}

// The mail and forum rows of the kinds page: the kind, its database's entry and lookup.
void ImportMeny::targetControls(QWidget* w, QGridLayout* grid) {
  mail_ = new QCheckBox(q(" Mail import to:"), w);
  mail_->setObjectName("mail");
  mailEntry_ = new QLineEdit(w);
  mailEntry_->setObjectName("mailEntry");
  mailEntry_->setToolTip(q("Target mail database"));
  mailLookup_ = button("mailLookup", "...", "Lookup mail database");
  // Made without a text: refresh() sets the caption from forumCaption() each time.
  forum_ = new QCheckBox(w);
  forum_->setObjectName("forum");
  forumEntry_ = new QLineEdit(w);
  forumEntry_->setObjectName("forumEntry");
  forumEntry_->setToolTip(q("Enter name of CompuServe Forum"));
  forumLookup_ = button("forumLookup", "...", "Look up Forum name");
  QWidget* const rows[2][3] = {{mail_, mailEntry_, mailLookup_}, {forum_, forumEntry_, forumLookup_}};
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column) grid->addWidget(rows[row][column], row, column);
}

void ImportMeny::methodControls(QWidget* w, QGridLayout* grid) {
  auto* box = new QGroupBox(q(" Preferred selection method "), w);
  auto* v = new QVBoxLayout(box);
  const char* texts[] = {" Directory Tree Selection ", " Directory Selection ", " File selection "};
  const char* tips[] = {nullptr, "Import all WinCIM/DOSCIM/CSNav files in selected directory",
                        "Select import file(s)"};
  // The index is the method's number: the handler passes it to setMethod() and refresh() picks the
  // button by ImportMethod. Reordering the texts would therefore change what a choice means.
  for (int i = 0; i < 3; ++i) {
    methods_[i] = new QRadioButton(q(texts[i]), box);
    methods_[i]->setObjectName(("method" + std::to_string(i)).c_str());
    if (tips[i]) methods_[i]->setToolTip(q(tips[i]));
    v->addWidget(methods_[i]);
  }
  grid->addWidget(box, 0, 0, 1, 3);
  grid->setRowStretch(1, 1);
}

// Both entries are read-only because their contents come from the wizard through refresh(); the
// user changes them by way of the select button. The prompts, the second entry's tip and the
// button's tip are left unset here for the same reason.
void ImportMeny::filesControls(QWidget* w, QGridLayout* grid) {
  directoryPrompt_ = new QLabel(w);
  directory_ = new QLineEdit(w);
  directory_->setObjectName("directory");
  directory_->setReadOnly(true);
  directory_->setToolTip(q("Name of import file(s) directory"));
  filePrompt_ = new QLabel(w);
  second_ = new QLineEdit(w);
  second_->setObjectName("second");
  second_->setReadOnly(true);
  select_ = button("select", "&Select", nullptr);
  setReadOnlyLook(directory_);
  setReadOnlyLook(second_);
  grid->addWidget(directoryPrompt_, 0, 0, 1, 3);
  grid->addWidget(directory_, 1, 0, 1, 3);
  grid->addWidget(filePrompt_, 2, 0, 1, 3);
  grid->addWidget(second_, 3, 0, 1, 3);
  grid->addWidget(select_, 4, 2);
  grid->setRowStretch(5, 1);
}

void ImportMeny::optionsControls(QWidget* w, QGridLayout* grid) {
  reimport_ = new QCheckBox(q(" Allow reimport"), w);
  reimport_->setObjectName("reimport");
  reimport_->setToolTip(q("Update existing messages"));
  topic_ = new QCheckBox(q(" Attach a topic to all imported mail messages"), w);
  topic_->setObjectName("topic");
  topic_->setToolTip(q("Attach a topic"));
  topicEntry_ = new QLineEdit(w);
  topicEntry_->setObjectName("topicEntry");
  topicEntry_->setToolTip(q("Selected topic"));
  topicLookup_ = button("topicLookup", "...", "Lookup topic");
  grid->addWidget(reimport_, 0, 0, 1, 3);
  grid->addWidget(topic_, 1, 0, 1, 3);
  grid->addWidget(new QLabel(q(" Topic "), w), 2, 0);
  grid->addWidget(topicEntry_, 2, 1);
  grid->addWidget(topicLookup_, 2, 2);
  grid->setRowStretch(3, 1);
}

// A slot that does nothing while refresh() sets the controls and otherwise
// runs as a handler of the window.
std::function<void()> ImportMeny::busy(std::function<void()> f) {
  return [this, f = std::move(f)] {
    // Tested when the signal arrives, not when the slot is made. The guard below is a named object
    // so that it lasts until f() has returned.
    if (refreshing_) return;
    Busy b(this);
    f();
  };
}

void ImportMeny::connectPages() {
  connectButtons();
  connectChoices();
  // Enter in an entry looks up what it holds, as its "..." does.
  connect(mailEntry_, &QLineEdit::returnPressed, this, busy([this] { lookUpMail(); }));
  connect(forumEntry_, &QLineEdit::returnPressed, this, busy([this] { lookUpForum(); }));
  connect(topicEntry_, &QLineEdit::returnPressed, this, busy([this] { lookUpTopic(0); }));
}

// What each button does, with where the focus goes after it.
void ImportMeny::connectButtons() {
  // The pointers are copied into this table as it is built, so every button must exist by now.
  // Each action is copied into its slot, so the table itself may go when the function ends.
  const std::pair<QPushButton*, std::function<void()>> clicks[] = {
      {cancel_, [this] { wizard_.closeRequest(); }},
      {next_[PageWelcome],
       [this] {
         wizard_.welcomeNext();
         next_[PageType]->setFocus();
       }},
      {next_[PageType], [this] { wizard_.typeNext(); }},
      {back_[PageType], [this] { wizard_.typeBack(); }},
      {mailLookup_, [this] { lookUpMail(); }},
      {forumLookup_, [this] { lookUpForum(); }},
      {next_[PageKinds], [this] { onKindsNext(); }},
      {back_[PageKinds], [this] { wizard_.kindsBack(); }},
      {next_[PageMethod],
       [this] {
         wizard_.methodNext();
         select_->setFocus();
       }},
      {back_[PageMethod], [this] { wizard_.methodBack(); }},
      {select_,
       [this] {
         if (wizard_.select()) next_[PageFiles]->setFocus();
       }},
      {next_[PageFiles], [this] { (wizard_.filesNext() ? start_ : select_)->setFocus(); }},
      {back_[PageFiles], [this] { wizard_.filesBack(); }},
      {topicLookup_, [this] { lookUpTopic(1); }},
      {back_[PageOptions], [this] { wizard_.optionsBack(); }},
      {start_, [this] { onStart(); }},
  };
  for (const auto& [b, action] : clicks) connect(b, &QPushButton::clicked, this, busy(action));
}

// The check boxes, the radio buttons and the type list tell the wizard.
void ImportMeny::connectChoices() {
  const std::pair<QAbstractButton*, void (ImportWizard::*)(bool)> toggles[] = {
      {mail_, &ImportWizard::setMail},          {forum_, &ImportWizard::setForum},
      {news_, &ImportWizard::setNews},          {reimport_, &ImportWizard::setReimport},
      {topic_, &ImportWizard::setTopicOn},
  };
  for (const auto& [box, set] : toggles)
    connect(box, &QAbstractButton::toggled, this, [this, set = set](bool on) {
      // Without this test, setChecked() in refresh() would come back as a choice of the user and
      // could change the wizard's state in the middle of the copy.
      if (!refreshing_) (wizard_.*set)(on);
    });
  // One button reports for both: they exclude each other in their group, so choosing the other one
  // switches this one off, which means FilterAll.
  connect(filterNone_, &QRadioButton::toggled, this, [this](bool on) {
    if (!refreshing_) wizard_.setFilter(on ? FilterCreateOnly : FilterAll);
  });
  for (int i = 0; i < 3; ++i)
    connect(methods_[i], &QRadioButton::toggled, this, [this, i](bool on) {
      // A change of method toggles two buttons, and only the one switched on counts. Going from
      // method 0 to 2, button 0 reports off and is ignored, and button 2 reports on and calls
      // setMethod(2).
      if (on && !refreshing_) wizard_.setMethod(static_cast<uint8_t>(i));
    });
  connect(types_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Clearing the list in refresh() changes the current row too, to -1; the test keeps that from
    // reaching pickType().
    if (!refreshing_) wizard_.pickType(row);
  });
  // Needs no test of refreshing_: refresh() sets the box from ImportSaveSession itself, so the
  // handler writes back the state just shown.
  connect(saveSession_, &QCheckBox::toggled, this, [](bool on) { ImportSaveSession = on ? 1 : 0; });
}

void ImportMeny::lookUpMail() {
  wizard_.lookupMail(rt::fromQt(mailEntry_->text()));
  // With no database found the focus returns to the entry for another try; otherwise it stays
  // where it is.
  if (wizard_.mailDatabase() == 0) mailEntry_->setFocus();
}

void ImportMeny::lookUpForum() {
  wizard_.lookupForum(rt::fromQt(forumEntry_->text()));
  (wizard_.forumDatabase() ? static_cast<QWidget*>(next_[PageKinds]) : forumEntry_)->setFocus();
}

// The typed topic (alwaysList 0) or the topic list (1).
void ImportMeny::lookUpTopic(uint8_t alwaysList) {
  wizard_.lookupTopic(rt::fromQt(topicEntry_->text()), alwaysList);
  // A lookup that leaves the topic option off puts the focus on its check box, where the user can
  // switch it on again.
  if (!wizard_.topicOn()) topic_->setFocus();
}

// The topic is settled before start(), so a topic that was typed without Enter still counts, and
// an option that is on without a topic stops the import here.
void ImportMeny::onStart() {
  if (wizard_.typedTopic(rt::fromQt(topicEntry_->text()))) wizard_.start();
  else topic_->setFocus();
}

void ImportMeny::onKindsNext() {
  // Hands over names typed without Enter before the definition is checked. Both texts are read
  // before the call begins, because a refresh() during the lookup of the first would overwrite the
  // second entry with the wizard's stored name.
  wizard_.typedTargets(rt::fromQt(mailEntry_->text()), rt::fromQt(forumEntry_->text()));
  if (!wizard_.kindsNext()) return;
  // The wizard may go straight to the files page and pass over the method page, so the focus
  // follows the page actually reached.
  if (wizard_.page() == PageFiles) select_->setFocus();
  else next_[PageMethod]->setFocus();
}

void ImportMeny::refresh() {
  // Stays set until the last line of this function. An early return in between would leave the
  // slots that test it deaf to the user.
  refreshing_ = true;
  const ImportWizard& w = wizard_;
  pages_->setCurrentIndex(w.page());
  instructionsBox_->setTitle(q(w.instructionsCaption()));
  instructions_->setPlainText(q(GetMenuText(w.instructions())));
  instructionsBox_->setVisible(w.promptsShown());
  saveSession_->setChecked(ImportSaveSession == 1);
  // The list is refilled when the number of types differs, so an ordinary refresh leaves its items
  // alone. The rows must keep the order of types(), because the row number is what pickType()
  // receives.
  if (types_->count() != static_cast<int>(w.types().size())) {
    types_->clear();
    for (const ImportTypeRow& r : w.types()) types_->addItem(q(r.TYPESTRING.clip()));
  }
  // Finds the row by type number, as the wizard's type is not a row index. If no row matches, the
  // current row is left as it is.
  for (int i = 0; i < static_cast<int>(w.types().size()); ++i)
    if (w.types()[i].TYPENUMBER == w.type()) types_->setCurrentRow(i);
  mail_->setChecked(ImportMailMsg == 1);
  mail_->setEnabled(w.mailBox().available);
  mail_->setVisible(w.mailBox().shown);
  mailEntry_->setVisible(w.mailBox().shown);
  mailLookup_->setVisible(w.mailBox().shown);
  mailEntry_->setText(q(w.mailName()));
  mailEntry_->setEnabled(ImportMailMsg == 1);
  mailLookup_->setEnabled(ImportMailMsg == 1);
  forum_->setText(q(w.forumCaption()));
  forum_->setChecked(ImportForumMsg == 1);
  forum_->setEnabled(w.forumBox().available);
  forumEntry_->setVisible(w.forumNamed());
  forumLookup_->setVisible(w.forumNamed());
  forumEntry_->setText(q(w.forumName()));
  forumEntry_->setEnabled(ImportForumMsg == 1);
  forumLookup_->setEnabled(ImportForumMsg == 1);
  news_->setChecked(ImportNewsgroupMsg == 1);
  news_->setEnabled(w.newsBox().available);
  // Any filter value other than FilterCreateOnly shows as importing all. Qt ignores the unchecking
  // of a group's checked button, so a change to FilterCreateOnly is carried out by the next line,
  // which checks the other button and thereby clears this one.
  filterAll_->setChecked(ImportFilter != FilterCreateOnly);
  filterNone_->setChecked(ImportFilter == FilterCreateOnly);
  filterAll_->setEnabled(w.filterAvailable());
  filterNone_->setEnabled(w.filterAvailable());
  // The test keeps a larger value from indexing past the three buttons; the previous choice then
  // stays marked.
  if (ImportMethod <= SelectFiles) methods_[ImportMethod]->setChecked(true);
  directoryPrompt_->setText(q(w.directoryPrompt()));
  filePrompt_->setText(q(w.filePrompt()));
  filePrompt_->setVisible(w.promptsShown());
  select_->setToolTip(q(w.selectTip()));
  second_->setToolTip(q(w.secondTip()));
  directory_->setText(q(w.directoryEntry()));
  second_->setText(q(w.secondEntry()));
  next_[PageFiles]->setEnabled(w.filesNextEnabled());
  start_->setEnabled(w.startEnabled());
  reimport_->setChecked(ImportReimport == 1);
  topic_->setEnabled(w.topicAvailable());
  topic_->setChecked(w.topicOn());
  topicEntry_->setEnabled(w.topicAvailable());
  topicLookup_->setEnabled(w.topicAvailable());
  topicEntry_->setText(q(w.topicName()));
  // Disabling the stack disables everything on the pages without losing the states set above,
  // which Qt brings back when the stack is enabled again. The cancel button lies outside the stack
  // and needs its own call.
  pages_->setEnabled(w.controlsEnabled());
  cancel_->setEnabled(w.controlsEnabled());
  refreshing_ = false;
}

void ImportMeny::onOpen() { wizard_.opened(); }

// A close-down request is answered in two steps: the event posted here comes back through
// onUserEvent(), which calls deferred(). Any other request goes to the wizard at once.
void ImportMeny::onCloseRequest(int number) {
  if (number == rt::ui::EvCloseDown) {
    // The import group is asked to close; look again a moment later.
    rt::ui::repostLater(EvDeferredAction, 0, windowId());
    return;
  }
  wizard_.closeRequest();
}

void ImportMeny::onUserEvent(int number, int /*control*/) {
  if (number == EvDeferredAction) wizard_.deferred();
  if (number == EvWorkerDone) {
    wizard_.workerDone();
    // Moves the focus only when the wizard is back on its first page and can be used again; on
    // another page or with the controls disabled it is left alone.
    if (wizard_.page() == PageWelcome && wizard_.controlsEnabled()) next_[PageWelcome]->setFocus();
  }
  // EvBringToFront: no action, so a second start has no visible effect.
}

uint8_t ImportMeny::selectDir(uint8_t mode, uint8_t masksOptional, const std::string& caption) {
  return SelectDir(mode, ImportDirectory, ImportMasks, masksOptional, caption);
}

bool ImportMeny::startImport() {
  // Works on a copy, so replacing the factory while the window starts does not disturb this call.
  // The result is false for an empty factory as well as for a window that did not start.
  ImportWindowFactory factory = importWindowFactory();
  return factory && rt::ui::startWindow(factory, 50000) != 0;
}

// The name must match the one postToImport() addresses; both find the import window by it.
bool ImportMeny::importRunning() { return rt::ui::TmGetId("", "", "ImportIt") != 0; }

void ImportMeny::postToImport(int event) { rt::ui::postEvent(event, 0, std::string("ImportIt")); }

void ImportMeny::postToFrame(int event) { rt::ui::postToFrame(event); }

void ImportMeny::postToSelf(int event) { rt::ui::postTo(this, event); }

bool ImportMeny::closeImportGroup() { return rt::ui::closeGroup(rt::ui::ImportGroup); }

void ImportMeny::setShown(bool shown) { outerWidget()->setVisible(shown); }

void ImportMeny::leave() {
  // An iconized window has no useful place to remember, so the slot keeps its earlier one. The
  // geometry has to be read before closeWindow() below.
  if (!isIconized()) {
    QRect du = geometryDu();
    WinSlot slot{slotValue(du.x()), slotValue(du.y()), slotValue(du.width()),
                 slotValue(du.height())};
    WindowPos(LayoutStore, kWizardSlot, &slot);
  }
  wizard_.close();
  closeWindow();
}

}  // namespace vm::import
