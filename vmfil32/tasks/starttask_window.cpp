/*
 * Shows StartTaskLogic in widgets and passes the user's input back to it. A chosen option, a new
 * number of hours, OK, Abort and each timer tick go to a method of the logic, and refresh() then
 * copies its title and hours to the controls and closes the window once the state is Closed. The
 * window holds no copy of the option or the countdown. The timer runs only when the logic found a
 * due task on opening, and closing stops it before the logic is closed.
 */
#include "vmfil32/tasks/starttask_window.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "runtime/text/cp1252.h"
#include "runtime/text/datetime.h"
#include "runtime/ui/picture.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/tasks/taskclock.h"

namespace vm::tasks {
namespace {

constexpr uint8_t kWindowSlot = 9;  // of the second position table

// The initializer registers the factory as a side effect while static objects are set up; the
// constructor mentions the value only so that it counts as used.
const bool kRegistered = vm::registerSemaWindow(SemaStartTask, [] { return new StartTaskWindow; });

constexpr const char* kInstructions =
    "It is time to start task processing! \nYou cannot do other work in Vellamor during task "
    "processing. If you do not want to run the task now, select an appropriate option and "
    "click on the OK button. \n\nOtherwise task processing will commence within a minute with "
    "the task below and all open windows will close.";

struct OptionText {
  uint8_t option;
  const char* text;
};
// In the order shown. OptionRunNow and OptionPostpone must stay in the table: optionsGroup()
// checks the button of the first, and creates hours_ and hoursLabel_, which refresh() uses without
// a null check, only for the second.
constexpr OptionText kOptions[] = {
    {OptionRunNow, " Run now "},          {OptionPostpone, " Postpone"},
    {OptionSkip, " Skip this time"},      {OptionDeactivateTask, " Deactivate task"},
    {OptionTasksOff, " Deactivate task manager"},
};

// Gives empty text for a stored 0, which means no time. A stored 4500001 is 4500000 hundredths
// after midnight and shows as 12:30:00; a stored 1 shows as 00:00:00.
QString clockText(int32_t stored) {
  if (stored <= 0) return {};
  const rt::Hms t = rt::clockParts(clockOfStored(stored));
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return QString::fromLatin1(text);
}

}  // namespace

StartTaskWindow::StartTaskWindow() {
  (void)kRegistered;
  setObjectName(QStringLiteral("StartTask"));
  setRegistration("NotToolsGroup", "StartTask");
  setStackSize(50000);
  setHelpTopic("~Using_the_Task_Manager");
  setWindowTitle(rt::toQt(logic_.title()));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(instructionsGroup());
  layout->addWidget(taskRow());
  layout->addWidget(optionsGroup());
  layout->addLayout(buttonRow());
  // Last, because it connects to buttons and a spin box that the builders above create.
  connectControls();
}

QWidget* StartTaskWindow::instructionsGroup() {
  auto* instructions = new QGroupBox(QStringLiteral(" Instructions "), this);
  auto* text = new QLabel(rt::toQt(kInstructions), instructions);
  text->setWordWrap(true);
  text->setMinimumWidth(text->fontMetrics().averageCharWidth() * 60);
  (new QVBoxLayout(instructions))->addWidget(text);
  return instructions;
}

// The one row of the task that is due, as high as that row.
QWidget* StartTaskWindow::taskRow() {
  list_ = new QTableWidget(1, 3, this);
  list_->setObjectName(QStringLiteral("list"));
  list_->setHorizontalHeaderLabels(
      {QStringLiteral("Task"), QStringLiteral("Next date"), QStringLiteral("Next time")});
  list_->setFont(configuredFont(CfgListFont));
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->verticalHeader()->hide();
  list_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Header, one row and the frame at top and bottom: with both scroll bars off, anything lower
  // would cut the row off.
  list_->setFixedHeight(list_->horizontalHeader()->sizeHint().height() +
                        list_->verticalHeader()->defaultSectionSize() + 2 * list_->frameWidth());
  return list_;
}

// The processing options, one radio button each; the postponement's hours
// beside its own.
QWidget* StartTaskWindow::optionsGroup() {
  auto* group = new QGroupBox(QStringLiteral(" Processing options "), this);
  auto* choices = new QVBoxLayout(group);
  options_ = new QButtonGroup(this);
  for (const OptionText& o : kOptions) {
    auto* button = new QRadioButton(QString::fromLatin1(o.text), group);
    button->setObjectName(QStringLiteral("option%1").arg(o.option));
    // The option code is the button's id, so idClicked delivers a value that choose() takes as it
    // is.
    options_->addButton(button, o.option);
    if (o.option != OptionPostpone) {
      choices->addWidget(button);
      continue;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(button);
    hours_ = new QSpinBox(group);
    hours_->setObjectName(QStringLiteral("hours"));
    hours_->setRange(1, 24);
    hours_->setSingleStep(1);
    hours_->setEnabled(false);
    hoursLabel_ = new QLabel(QStringLiteral("hour(s)"), group);
    hoursLabel_->setEnabled(false);
    row->addWidget(hours_);
    row->addWidget(hoursLabel_);
    row->addStretch();
    choices->addLayout(row);
  }
  // Checking a button in code raises no idClicked, so the logic hears nothing of it; this must
  // match the initial value of its option_.
  options_->button(OptionRunNow)->setChecked(true);
  return group;
}

QHBoxLayout* StartTaskWindow::buttonRow() {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("ok"));
  ok_->setDefault(true);
  abort_ = new QPushButton(QStringLiteral("Abort"), this);
  abort_->setObjectName(QStringLiteral("abort"));
  buttons->addWidget(ok_);
  buttons->addWidget(abort_);
  return buttons;
}

void StartTaskWindow::connectControls() {
  connect(options_, &QButtonGroup::idClicked, this, [this](int option) {
    logic_.choose(static_cast<uint8_t>(option));
    refresh();
    // After refresh(), which enables the spin box: a disabled widget does not take the focus.
    if (logic_.hoursEnabled()) hours_->setFocus();
  });
  connect(hours_, &QSpinBox::valueChanged, this, [this](int hours) {
    if (hours == logic_.hours()) return;
    logic_.setHours(hours);
    refresh();
  });
  connect(ok_, &QPushButton::clicked, this, [this] {
    logic_.ok();
    refresh();
  });
  connect(abort_, &QPushButton::clicked, this, [this] {
    logic_.abort();
    refresh();
  });
}

StartTaskWindow::~StartTaskWindow() = default;

void StartTaskWindow::onOpen() {
  // Set before the logic opens, so that the position is stored even when refresh() closes the
  // window at once.
  opened_ = true;
  restorePlace(*this, PositionTable::Second, kWindowSlot);
  if (logic_.open()) {
    fillList();
    // Ticks only prompt the logic to look at the clock; the time left is not counted in ticks, so
    // a late one does not lengthen the countdown.
    setTimer(10);
  }
  refresh();
}

void StartTaskWindow::fillList() {
  const QString texts[] = {rt::toQt(logic_.description()),
                           rt::ui::formatDate(logic_.rowDate(), std::string()),
                           clockText(logic_.rowTime())};
  for (int c = 0; c < 3; ++c) list_->setItem(0, c, new QTableWidgetItem(texts[c]));
  list_->selectRow(0);
}

void StartTaskWindow::onTimer() {
  logic_.tick();
  refresh();
}

// Shows what the logic holds, and closes the window once it is done.
void StartTaskWindow::refresh() {
  setWindowTitle(rt::toQt(logic_.title()));
  hours_->setEnabled(logic_.hoursEnabled());
  hoursLabel_->setEnabled(logic_.hoursEnabled());
  // 0 means no postponement and lies below the box's range of 1 to 24, so the box then keeps its
  // last number, disabled.
  if (logic_.hours() != 0 && hours_->value() != logic_.hours()) {
    // Keeps the logic's own number from coming back through valueChanged as if the user had
    // entered it.
    const QSignalBlocker block(hours_);
    hours_->setValue(logic_.hours());
  }
  // The closing() test keeps a refresh during closing from asking for it again.
  if (logic_.state() == StartTaskLogic::State::Closed && !closing()) closeWindow();
}

void StartTaskWindow::onClosing() {
  // First, so that no further tick is due while the logic closes.
  setTimer(0);
  if (opened_) storePlace(*this, PositionTable::Second, kWindowSlot);
  logic_.close();
}

}  // namespace vm::tasks
