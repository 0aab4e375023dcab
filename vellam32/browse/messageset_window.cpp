/*
 * Shows the message-set window and runs it on a timer; the choices and the run itself live in
 * MessageSetLogic, which the widgets write to and are refilled from. The constructor takes the
 * request from GlobalRequest, opens the record files and builds the one panel the request needs,
 * so widgets of the other panels may be absent. start() checks the entries and begins the run,
 * each onTimer() gives it one tick, and the end brings the result text, events for open windows
 * and a fresh showContext(). onClosing() ends a run still going and closes the files the
 * constructor opened.
 */
#include "vellam32/browse/messageset_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/message.h"
#include "runtime/ui/registry.h"
#include "vellam32/browse/browsetools.h"
#include "vellam32/browse/browsewidgets.h"
#include "vellam32/frame/toolicons.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/export/setwalk.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/outputnames.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/topic_lookup.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/tasks/nexttask.h"

namespace v32 {
namespace {

constexpr uint8_t kPlaceSlot = 23;  // of the second window position table

const bool messageSetRegistered = registerBrowseTool("MessageSetWindow", [] { return new MessageSetWindow; });

// A status mark's colour: the keep and delete colours of the settings;
// none (the style's own) for normal.
QColor markColour(uint8_t mark) {
  if (mark == 1) return vm::configuredColor(CfgKeepColor);
  if (mark == 2) return vm::configuredColor(CfgDeleteColor);
  return {};
}
// An empty style sheet takes back a colour set earlier, so a mark reset to normal loses its
// colour.
void colourText(QWidget* widget, const QColor& colour) {
  widget->setStyleSheet(colour.isValid() ? QStringLiteral("color: %1").arg(colour.name()) : QString());
}

QRadioButton* radio(const char* text, const QString& name) {
  auto* r = new QRadioButton(QString::fromLatin1(text));
  r->setObjectName(name);
  return r;
}

}  // namespace

MessageSetWindow::MessageSetWindow() {
  (void)messageSetRegistered;
  // Counterpart of TaskOpBusyDown in onClosing(); the two must stay paired.
  NextTask(TaskOpBusyUp);
  // The request is copied before the globals are zeroed, so that the next window started does not
  // find it again.
  const int32_t request = GlobalRequest;
  GlobalRequest = 0;
  GlobalResponse = 0;
  logic_ = std::make_unique<MessageSetLogic>(request);
  const SetRequest& r = logic_->request();
  // The same files, chosen by the same test, are given back in onClosing(); a file added to one
  // list belongs in the other too.
  if (logic_->mail())
    OP_CLOSE(OpOpenShared, FnMail, FnMsgText, FnSIndex, FnCodes, FnCCR, FnForums, FnPerson);
  else
    OP_CLOSE(OpOpenShared, FnMsgNmbr, FnMsgText, FnSections, FnCodes, FnSIndex, FnThreads, FnPerson, FnForums);
  OP_CLOSE(OpOpenShared, FnMasIdx, FnWordList, FnSearch);
  setRegistration(std::string(rt::ui::FindGroup), r.name);
  setHelpTopic(r.helpTopic);
  setWindowTitle(QString::fromLatin1(r.title));
  auto* layout = new QVBoxLayout(this);
  if (r.panel == SetPanel::Export) panel_ = makeExportPanel();
  if (r.panel == SetPanel::Topic) panel_ = makeTopicPanel();
  if (r.panel == SetPanel::Status) panel_ = makeStatusPanel();
  if (r.panel == SetPanel::Logo) panel_ = makeLogoPanel();
  if (panel_) layout->addWidget(panel_);
  layout->addWidget(makeScopes());
  layout->addWidget(makeDates());
  auto* buttons = new QHBoxLayout;
  status_ = new QLabel;
  status_->setObjectName(QStringLiteral("status"));
  buttons->addWidget(status_, 1);
  start_ = new QPushButton(QStringLiteral("&Start"));
  start_->setObjectName(QStringLiteral("start"));
  abort_ = new QPushButton(QStringLiteral("Abort"));
  abort_->setObjectName(QStringLiteral("abort"));
  abort_->hide();
  buttons->addWidget(start_);
  buttons->addWidget(abort_);
  layout->addLayout(buttons);
  connect(start_, &QPushButton::clicked, this, [this] {
    Busy busy(this);
    start();
  });
  // Only sets a flag: tick() looks at it between messages, so the one being worked on is finished
  // first.
  connect(abort_, &QPushButton::clicked, this, [this] { logic_->abort(); });
  // Null for the print request, whose panel has no options. Checking a button in code sends no
  // idClicked, so the logic's action stays as it is.
  if (actions_[logic_->action()]) actions_[logic_->action()]->setChecked(true);
  showFormat();
  const QFont font = vm::configuredFont(CfgTextFont);
  for (QWidget* w : {static_cast<QWidget*>(formats_), static_cast<QWidget*>(inBox_), static_cast<QWidget*>(outBox_),
                     static_cast<QWidget*>(from_), static_cast<QWidget*>(to_)})
    if (w) w->setFont(font);
  vm::restorePlace(*this, vm::PositionTable::Second, kPlaceSlot);
}

MessageSetWindow::~MessageSetWindow() = default;

QWidget* MessageSetWindow::makeExportPanel() {
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  actions_[ActionCopy] = radio(" Copy messages to new file ", "copy");
  actions_[ActionAppend] = radio(" Append messages to existing file ", "append");
  grid->addWidget(actions_[ActionCopy], 0, 0);
  grid->addWidget(actions_[ActionAppend], 1, 0);
  auto* group = new QButtonGroup(box);
  // The button ids are the action numbers themselves, so idClicked can hand its id straight to
  // setAction().
  for (uint8_t a : {ActionCopy, ActionAppend}) group->addButton(actions_[a], a);
  connect(group, &QButtonGroup::idClicked, this, [this](int a) { logic_->setAction(static_cast<uint8_t>(a)); });
  grid->addWidget(new QLabel(QStringLiteral(" Output message format")), 0, 1);
  formats_ = new QComboBox;
  formats_->setObjectName(QStringLiteral("formats"));
  for (const auto& c : logic_->formats()) formats_->addItem(QString::fromLatin1(c.text));
  // Set before the signal is connected, so that opening the window does not count as a choice.
  formats_->setCurrentIndex(logic_->formatRow());
  grid->addWidget(formats_, 1, 1);
  // A new layout brings new proposed names, which replace any the user typed.
  connect(formats_, &QComboBox::currentIndexChanged, this, [this](int row) {
    logic_->chooseFormat(row);
    showFormat();
  });
  auto* names = new QGroupBox(QStringLiteral(" Name of file in \\TEMP directory "));
  auto* ng = new QGridLayout(names);
  inBoxPrompt_ = new QLabel(QStringLiteral("Inbox:"));
  outBoxPrompt_ = new QLabel(QStringLiteral("Outbox:"));
  inBox_ = new QLineEdit;
  inBox_->setObjectName(QStringLiteral("inbox"));
  outBox_ = new QLineEdit;
  outBox_->setObjectName(QStringLiteral("outbox"));
  for (QLineEdit* e : {inBox_, outBox_}) {
    e->setMaxLength(40);
    connect(e, &QLineEdit::editingFinished, this, [this, e] { checkName(e); });
  }
  ng->addWidget(inBoxPrompt_, 0, 0);
  ng->addWidget(inBox_, 0, 1);
  ng->addWidget(outBoxPrompt_, 1, 0);
  ng->addWidget(outBox_, 1, 1);
  grid->addWidget(names, 2, 0, 1, 2);
  auto* dos = new QGroupBox(QStringLiteral(" DOS output mode "));
  auto* dl = new QHBoxLayout(dos);
  hardCR_ = new QCheckBox(QStringLiteral("Use hard CRs"));
  hardCR_->setToolTip(QStringLiteral("Copy text lines with hard carriage returns"));
  hardCR_->setChecked(logic_->hardCR());
  wrap_ = new QLineEdit(QString::number(logic_->wrapColumn()));
  wrap_->setToolTip(QStringLiteral("Copy text lines to specified text length"));
  wrap_->setEnabled(logic_->hardCR());
  dl->addWidget(hardCR_);
  dl->addWidget(new QLabel(QStringLiteral("Text wrap ")));
  dl->addWidget(wrap_);
  dl->addWidget(new QLabel(QStringLiteral("column")));
  grid->addWidget(dos, 3, 0, 1, 2);
  connect(hardCR_, &QCheckBox::toggled, this, [this](bool on) {
    logic_->setHardCR(on);
    wrap_->setEnabled(on);
  });
  // Text that is no number becomes 0 through toInt(), and a stored 0 reads as 78 when the window
  // is next opened.
  connect(wrap_, &QLineEdit::editingFinished, this, [this] { logic_->setWrapColumn(wrap_->text().toInt()); });
  return box;
}

// The print window has no choices of its own: the program's logo stands there.
QWidget* MessageSetWindow::makeLogoPanel() {
  auto* logo = new QLabel;
  logo->setObjectName(QStringLiteral("logo"));
  logo->setPixmap(programIcon().pixmap(48, 48));
  logo->setAlignment(Qt::AlignCenter);
  return logo;
}

QWidget* MessageSetWindow::makeTopicPanel() {
  auto* box = new QWidget;
  auto* l = new QGridLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  actions_[ActionAttachTopic] = radio(" Attach topic ", "attach");
  actions_[ActionRemoveTopic] = radio(" Remove topic ", "remove");
  auto* group = new QButtonGroup(box);
  for (uint8_t a : {ActionAttachTopic, ActionRemoveTopic}) group->addButton(actions_[a], a);
  connect(group, &QButtonGroup::idClicked, this, [this](int a) { logic_->setAction(static_cast<uint8_t>(a)); });
  l->addWidget(actions_[ActionAttachTopic], 0, 0);
  l->addWidget(actions_[ActionRemoveTopic], 1, 0);
  l->addWidget(new QLabel(QStringLiteral(" Topic ")), 0, 1);
  topic_ = new QLineEdit;
  topic_->setObjectName(QStringLiteral("topic"));
  topic_->setMaxLength(40);
  auto* look = new QToolButton;
  look->setObjectName(QStringLiteral("lookup"));
  look->setText(QStringLiteral("..."));
  l->addWidget(topic_, 0, 2);
  l->addWidget(look, 0, 3);
  connect(topic_, &QLineEdit::editingFinished, this, [this] {
    // Leaving the field with its text unchanged must not look the topic up again, since a lookup
    // also refreshes an open browse.
    if (rt::fromQt(topic_->text()) != logic_->topicText) lookUpTopic(false);
  });
  connect(look, &QToolButton::clicked, this, [this] { lookUpTopic(true); });
  return box;
}

QWidget* MessageSetWindow::makeStatusPanel() {
  auto* box = new QWidget;
  auto* l = new QHBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  actions_[ActionNormal] = radio(" Normal status ", "normal");
  actions_[ActionKeep] = radio(" Keep status ", "keep");
  actions_[ActionDelete] = radio(" Delete status ", "delete");
  auto* group = new QButtonGroup(box);
  for (uint8_t a : {ActionNormal, ActionKeep, ActionDelete}) {
    group->addButton(actions_[a], a);
    l->addWidget(actions_[a]);
    // The distance from ActionNormal is the mark itself: normal 0, keep 1, delete 2, the values
    // markColour() expects.
    colourText(actions_[a], markColour(static_cast<uint8_t>(a - ActionNormal)));
  }
  connect(group, &QButtonGroup::idClicked, this, [this](int a) { logic_->setAction(static_cast<uint8_t>(a)); });
  return box;
}

QGroupBox* MessageSetWindow::makeScopes() {
  scopeGroup_ = new QGroupBox(QString::fromLatin1(logic_->request().scopeCaption));
  auto* grid = new QGridLayout(scopeGroup_);
  auto* group = new QButtonGroup(scopeGroup_);
  const QFont font = vm::configuredFont(CfgTextFont);
  int row = 0;
  for (uint8_t s = ScopeMessage; s <= ScopeSearch; ++s) {
    // Parented to the group even when the kind hides them (out of the layout).
    scopes_[s] = new QRadioButton(rt::toQt(logic_->scopeText(s)), scopeGroup_);
    scopes_[s]->setObjectName(QStringLiteral("scope%1").arg(s));
    shown_[s] = new QLabel(scopeGroup_);
    shown_[s]->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    vm::setReadOnlyLook(shown_[s]);
    shown_[s]->setFont(font);
    // Room for about 30 characters of the configured font, which is why the font is set first.
    shown_[s]->setMinimumWidth(shown_[s]->fontMetrics().averageCharWidth() * 30);
    group->addButton(scopes_[s], s);
    // The widgets are created all the same, so scopes_ and shown_ have an entry for each scope;
    // `row` is not advanced, which leaves no gap in the grid.
    if (!logic_->scopeShown(s)) {
      scopes_[s]->hide();
      shown_[s]->hide();
      continue;
    }
    grid->addWidget(scopes_[s], row, 0);
    // The search result has nothing to show beside it.
    if (s == ScopeSearch) shown_[s]->hide();
    grid->addWidget(shown_[s], row++, 1);
  }
  connect(group, &QButtonGroup::idClicked, this, [this](int s) { logic_->setScope(static_cast<uint8_t>(s)); });
  return scopeGroup_;
}

QGroupBox* MessageSetWindow::makeDates() {
  dateGroup_ = new QGroupBox(QStringLiteral(" Date range filter "));
  auto* l = new QHBoxLayout(dateGroup_);
  dateCheck_ = new QCheckBox(QStringLiteral(" Process messages in date range only"));
  dateCheck_->setObjectName(QStringLiteral("datefilter"));
  from_ = new QLineEdit;
  from_->setObjectName(QStringLiteral("from"));
  to_ = new QLineEdit;
  to_->setObjectName(QStringLiteral("to"));
  l->addWidget(dateCheck_);
  l->addWidget(new QLabel(QStringLiteral("From: ")));
  l->addWidget(from_);
  l->addWidget(new QLabel(QStringLiteral("To: ")));
  l->addWidget(to_);
  for (QLineEdit* e : {from_, to_}) e->setEnabled(false);
  // Switching off clears both dates in the logic and in the fields, so an old range does not
  // return when the filter is switched on again.
  connect(dateCheck_, &QCheckBox::toggled, this, [this](bool on) {
    logic_->setDateFilter(on);
    from_->setEnabled(on);
    to_->setEnabled(on);
    if (!on) {
      from_->clear();
      to_->clear();
    }
  });
  return dateGroup_;
}

void MessageSetWindow::showFormat() {
  if (!formats_) return;
  inBox_->setText(rt::toQt(logic_->inBox));
  outBox_->setText(rt::toQt(logic_->outBox));
  outBox_->setVisible(logic_->outBoxShown());
  outBoxPrompt_->setVisible(logic_->outBoxShown());
  inBoxPrompt_->setText(logic_->inBoxPromptShown() ? QStringLiteral("Inbox:") : QString());
}

// Called on opening, on refocus, on a changed context and after a run. readContext() must come
// first, as it settles which scopes are allowed and the marks and values shown.
void MessageSetWindow::showContext() {
  logic_->readContext();
  for (uint8_t s = ScopeMessage; s <= ScopeSearch; ++s) {
    if (!logic_->scopeShown(s)) continue;
    scopes_[s]->setEnabled(logic_->scopeEnabled(s));
    colourText(scopes_[s], markColour(logic_->mark(s).value_or(0)));
    shown_[s]->setText(rt::toQt(logic_->shown(s)));
  }
  // readContext() may have moved the scope back to the message, so the button is set from the
  // logic; setChecked() sends no idClicked back.
  scopes_[logic_->scope()]->setChecked(true);
}

// Puts an accepted name into the logic. A refused one is cleared from both the field and the
// logic, so that the export cannot pick it up, and start() gives up on the false returned.
bool MessageSetWindow::checkName(QLineEdit* entry) {
  const std::string why = vm::fileNameRefusal(rt::fromQt(entry->text()));
  if (why.empty()) {
    (entry == inBox_ ? logic_->inBox : logic_->outBox) = rt::fromQt(entry->text());
    return true;
  }
  rt::ui::beep();
  vm::refuseFileName(why);
  entry->clear();
  (entry == inBox_ ? logic_->inBox : logic_->outBox).clear();
  return false;
}

// Gives the typed text to Lkup1 and keeps topicId and topicText in step: both are set on success
// and both cleared otherwise, so that check() then reports NoTopic and a half-typed name is not
// left beside an old id. The button passes forceList, which hands Lkup1 a 1 in place of 0.
void MessageSetWindow::lookUpTopic(bool forceList) {
  uint32_t id = 0, count = 0;
  std::string name = rt::fromQt(topic_->text());
  if (Lkup1(id, 1, CodeTopic, name, count, forceList ? 1 : 0) == 1 && id != 0) {
    logic_->topicId = id;
    logic_->topicText = rt::clip(name);
  } else {
    logic_->topicId = 0;
    logic_->topicText.clear();
  }
  // setText() does not raise editingFinished, so this does not start another lookup.
  topic_->setText(rt::toQt(logic_->topicText));
  if (!browseName().empty()) rt::ui::postEvent(EvBrowseRefresh, 0, browseName());
}

void MessageSetWindow::start() {
  // A second Start during a run would reset the worker's step and the saved context.
  if (logic_->running()) return;
  // The first refused name ends the test, so the user meets one refusal at a time. inBox_ is null
  // outside the export window.
  if (inBox_ && (!checkName(inBox_) || !checkName(outBox_))) return;
  logic_->fromDate = logic_->dateFilter ? typedDate(from_->text()) : 0;
  logic_->toDate = logic_->dateFilter ? typedDate(to_->text()) : 0;
  const StartCheck c = logic_->check();
  if (c == StartCheck::DeleteDatabase) {
    const int answer = rt::ui::message(
        "Do you really want to delete all messages in this database? If you do, the entire database directory "
        "will be removed.",
        " Database marked for deletion!", rt::ui::Icon::Question, rt::ui::ButtonOk | rt::ui::ButtonCancel);
    if (answer != rt::ui::ButtonOk) return;
    // The database as a whole is handed to the frame; no run is begun and no message is recoded
    // here.
    rt::ui::postToFrame(EvDeleteDatabase);
    closeWindow();
    return;
  }
  if (c != StartCheck::Ready) {
    const CheckText t = checkText(c);
    rt::ui::message(t.text, t.caption, rt::ui::Icon::Exclamation);
    (c == StartCheck::BadFromDate ? from_ : to_)->setFocus();
    if (c == StartCheck::NoTopic) topic_->setFocus();
    return;
  }
  // The focus goes to Abort before Start and the groups lose it, so that it
  // stays in this window, also when a dialog of the run comes and goes.
  abort_->show();
  abort_->setFocus();
  start_->hide();
  for (QWidget* w : {panel_, static_cast<QWidget*>(scopeGroup_), static_cast<QWidget*>(dateGroup_)})
    if (w) w->setEnabled(false);
  status_->setText(rt::toQt(logic_->progressText()));
  // The first tick comes from the timer, not from here, so the screen can show Abort and the
  // progress text before work starts.
  logic_->begin();
  setTimer(1);
}

void MessageSetWindow::onTimer() {
  if (!logic_->running()) return;
  // One budgeted slice per call; between calls the event loop runs, which lets a click on Abort be
  // seen.
  if (!logic_->tick(vm::TickBudget())) return;
  // Stopped before the warning box, whose own event loop could otherwise keep delivering timer
  // events.
  setTimer(0);
  setIdle(!logic_->aborted());
  status_->setText(rt::toQt(logic_->resultText()));
  const std::string warning = logic_->warningText();
  if (!warning.empty()) rt::ui::message(warning, windowTitle().toStdString(), rt::ui::Icon::Exclamation);
  const uint8_t a = logic_->action();
  if (a == ActionAttachTopic || a == ActionRemoveTopic) {
    if (rt::ui::TmGetId(rt::ui::NotToolsGroup, "", "BrowseTopics")) rt::ui::postEvent(EvTopicsChanged, 0, "BrowseTopics");
    if (rt::ui::TmGetId(rt::ui::FindGroup, "", "Classify")) rt::ui::postEvent(EvTopicsChanged, 0, "Classify");
  } else if (a >= ActionNormal && !browseName().empty()) {
    rt::ui::postEvent(EvStatusRecoded, 0, browseName());
  }
  // The run may have changed marks or topics, so colours and values are read anew.
  showContext();
}

void MessageSetWindow::setIdle(bool enableGroups) {
  start_->show();
  // Start takes the focus before Abort is hidden; Qt would otherwise pass the focus on to some
  // other widget.
  start_->setFocus();
  abort_->hide();
  if (!enableGroups) return;
  for (QWidget* w : {panel_, static_cast<QWidget*>(scopeGroup_), static_cast<QWidget*>(dateGroup_)})
    if (w) w->setEnabled(true);
}

QString MessageSetWindow::statusText() const { return status_->text(); }
// A scope without a label gives an empty text, but `scope` itself must lie within the array.
QString MessageSetWindow::shownText(uint8_t scope) const { return shown_[scope] ? shown_[scope]->text() : QString(); }

// Empty when the browse for this kind is not open; callers test that before posting.
std::string MessageSetWindow::browseName() const {
  const char* name = logic_->mail() ? "BrowseMail" : "BrowseMsgNmbr";
  return rt::ui::TmGetId(rt::ui::NotToolsGroup, "", name) ? name : "";
}

void MessageSetWindow::onOpen() { showContext(); }
void MessageSetWindow::onRefocus() { showContext(); }

void MessageSetWindow::onUserEvent(int number, int) {
  // Left alone during a run, because work() takes the current message from the context read last
  // and passes it in every phase.
  if (number == EvContextChanged && !logic_->running()) showContext();
}

void MessageSetWindow::onClosing() {
  // A run still going ends with the worker's closing phase.
  if (logic_->running()) {
    // With abort set, one pass goes on to step 3 whatever the budget, so a single tick is enough.
    // It must come before the files are closed below.
    logic_->abort();
    logic_->tick(vm::TickBudget(0));
  }
  setTimer(0);
  vm::storePlace(*this, vm::PositionTable::Second, kPlaceSlot);
  if (!browseName().empty()) rt::ui::postEvent(EvMessageSetClosed, 0, browseName());
  if (logic_->mail())
    OP_CLOSE(OpCloseCounted, FnMail, FnMsgText, FnSIndex, FnCodes, FnCCR, FnForums, FnPerson);
  else
    OP_CLOSE(OpCloseCounted, FnMsgNmbr, FnMsgText, FnSections, FnCodes, FnSIndex, FnThreads, FnPerson, FnForums);
  OP_CLOSE(OpCloseCounted, FnMasIdx, FnWordList, FnSearch);
  NextTask(TaskOpBusyDown);
}

}  // namespace v32
