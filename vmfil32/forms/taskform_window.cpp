/*
 * Puts a TaskForm on the screen as a dialog of four pages. What the user enters goes to the form
 * at once, and refresh() then shows what the form made of it, since one change can switch off or
 * clear other fields. The procedure list is drawn separately by showProcedures(). UpdateTask runs
 * form and dialog on its own stack and keeps the dialog in shownForm meanwhile, through which the
 * procedures browse finds it and hands over a procedure. ok() leaves the saving to
 * TaskForm::complete() and closes the dialog when that reports Done.
 */
#include "vmfil32/forms/taskform_window.h"

#include <QCheckBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <utility>

#include "runtime/text/cp1252.h"
#include "runtime/ui/help.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picture.h"
#include "runtime/ui/procedure.h"
#include "vmfil32/forms/batchdrag.h"
#include "vmfil32/forms/formdialog_window.h"
#include "vmfil32/forms/taskform.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/menu_texts.h"
#include "vmfil32/store/pictures.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/tasks/tasklogview.h"

namespace {

constexpr uint8_t kPlaceSlot = 7;  // of the second position table
// Indexed by page, so the order must follow the tabs. The constructor hands the same four numbers
// to the base class.
constexpr uint8_t kTabTexts[] = {16, 17, 18, 19};
// The index is the one used in DAYS, with Sunday as 0. The names serve as object names, captions
// and part of the tips.
constexpr const char* kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// The procedure list: a drop target for procedures dragged from the procedures browse.
class ProcedureList : public QTableWidget {
 public:
  // Called with the procedure's ID after a drop; an unset function is skipped.
  std::function<void(uint32_t)> dropped;
  ProcedureList() : QTableWidget(0, 1) {
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
  }

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (vm::batchOfMimeData(e->mimeData()) != 0) e->acceptProposedAction();
  }
  // Judges the drag as dragEnterEvent does. Left to the base class, the table would apply its own
  // rules for items and could refuse the procedure.
  void dragMoveEvent(QDragMoveEvent* e) override {
    if (vm::batchOfMimeData(e->mimeData()) != 0) e->acceptProposedAction();
  }
  void dropEvent(QDropEvent* e) override {
    const uint32_t id = vm::batchOfMimeData(e->mimeData());
    if (id == 0) return;
    // The base class is not called, so the table inserts nothing by itself; the new row appears
    // when the form has taken the procedure and showProcedures() runs.
    e->acceptProposedAction();
    if (dropped) dropped(id);
  }
};

// Keeps a reference to the form, which therefore has to outlive the dialog. Row numbers of list_
// are those of form_.procedures().
class TaskDialog : public vm::TabbedFormDialog {
 public:
  explicit TaskDialog(vm::TaskForm& form);
  // A procedure from the procedures browse.
  void offer(uint32_t batchId);

 protected:
  void ok() override;
  void pageChosen(int page) override {
    // A tab widget reports -1 when no page is current, so the number is checked before it is used
    // as an index.
    if (page >= 0 && page < 4) showText(kTabTexts[page]);
  }

 private:
  QWidget* basics();
  QWidget* repeat();
  QWidget* procedures();
  QWidget* cleanUp();
  QLineEdit* entry(const char* name, const char* tip, int chars);
  QCheckBox* box(QWidget* parent, const char* name, const char* text, const char* tip = nullptr);
  void refresh();
  void showProcedures();
  void dateEdited();
  void timeEdited();

  vm::TaskForm& form_;
  std::string datePicture_, timePicture_;
  QLineEdit *description_ = nullptr, *nextDate_ = nullptr, *nextTime_ = nullptr;
  QLabel* lastRan_ = nullptr;
  QCheckBox *deactivated_ = nullptr, *allOff_ = nullptr, *runOnExit_ = nullptr;
  QGroupBox *daily_ = nullptr, *monthly_ = nullptr;
  QLabel *dailyAt_ = nullptr, *monthlyAt_ = nullptr;
  QCheckBox* days_[7] = {};
  QSpinBox* monthDays_[5] = {};
  ProcedureList* list_ = nullptr;
  QCheckBox* steps_[4] = {};
};

TaskDialog::TaskDialog(vm::TaskForm& form)
    : TabbedFormDialog("P12$QUICKWINDOW", rt::toQt(form.title()), "~Setting_up_a_task",
                       rt::toQt(form.okTip()), {16, 17, 18, 19}),
      form_(form) {
  std::string description;
  // Both pictures are needed before basics() runs, which formats the next date and time with them.
  SetDate(description, datePicture_);
  SetTime(description, timePicture_);
  // The order is fixed: offer() turns to page 2, ok() to page 0, and kTabTexts is read by the same
  // numbers.
  tabs_->addTab(basics(), QStringLiteral("Basics"));
  tabs_->addTab(repeat(), QStringLiteral(" Repeat schedule "));
  tabs_->addTab(procedures(), QStringLiteral(" Import procedures "));
  tabs_->addTab(cleanUp(), QStringLiteral(" Cleanup procedures "));
  showText(kTabTexts[0]);
  // For a deletion the pages are shown but cannot be changed; just the pages are disabled, not the
  // dialog around them.
  for (QWidget* page : {tabs_->widget(0), tabs_->widget(1), tabs_->widget(2), tabs_->widget(3)})
    page->setEnabled(form_.editable());
  // Must follow the building of all the pages, because it sets widgets on the first two.
  refresh();
  showProcedures();
}

QLineEdit* TaskDialog::entry(const char* name, const char* tip, int chars) {
  auto* e = new QLineEdit;
  e->setObjectName(QString::fromLatin1(name));
  e->setFont(vm::configuredFont(CfgEntryFont));
  if (tip) e->setToolTip(QString::fromLatin1(tip));
  // Leaves two average characters to spare: an entry for 8 is at least 10 wide.
  e->setMinimumWidth(e->fontMetrics().averageCharWidth() * (chars + 2));
  return e;
}

QCheckBox* TaskDialog::box(QWidget* parent, const char* name, const char* text, const char* tip) {
  auto* b = new QCheckBox(rt::toQt(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  if (tip) b->setToolTip(QString::fromLatin1(tip));
  return b;
}

QWidget* TaskDialog::basics() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  description_ = entry("description", nullptr, 50);
  description_->setMaxLength(50);
  description_->setText(rt::toQt(form_.task().DESCRIPTION.clip()));
  grid->addWidget(new QLabel(QStringLiteral(" Task description ")), 0, 0);
  grid->addWidget(description_, 0, 1, 1, 3);
  deactivated_ = box(page, "deactivated", " Deactivate this task ");
  allOff_ = box(page, "allOff", " Deactivate all tasks ");
  runOnExit_ = box(page, "runOnExit", " Run task when exiting the Task Manager ");
  grid->addWidget(deactivated_, 1, 1, 1, 3);
  grid->addWidget(allOff_, 2, 1, 1, 3);
  grid->addWidget(runOnExit_, 3, 1, 1, 3);
  nextDate_ = entry("nextDate", "Next date the task should run", 12);
  nextTime_ = entry("nextTime", "Next time the task should run", 8);
  grid->addWidget(new QLabel(QStringLiteral("Run next date and time:")), 4, 0);
  grid->addWidget(nextDate_, 4, 1);
  grid->addWidget(nextTime_, 4, 2);
  lastRan_ = new QLabel;
  lastRan_->setObjectName(QStringLiteral("lastRan"));
  grid->addWidget(new QLabel(QStringLiteral(" Last ran date and time: ")), 5, 0);
  grid->addWidget(lastRan_, 5, 1, 1, 3);
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(6, 1);
  connect(description_, &QLineEdit::textEdited, this,
          [this](const QString& t) { form_.setDescription(rt::fromQt(t)); });
  // Listens to clicked, which setChecked does not emit, so refresh() can set the boxes without
  // calling the form again. The refresh matters here because the form may turn the user's choice
  // down and the box must then go back.
  connect(deactivated_, &QCheckBox::clicked, this, [this](bool on) {
    form_.setDeactivated(on);
    refresh();
  });
  connect(allOff_, &QCheckBox::clicked, this, [this](bool on) {
    form_.setAllOff(on);
    refresh();
  });
  connect(runOnExit_, &QCheckBox::clicked, this, [this](bool on) {
    form_.setRunOnExit(on);
    refresh();
  });
  // Comes when the user presses Enter or leaves the entry, so a half-typed date is not judged.
  connect(nextDate_, &QLineEdit::editingFinished, this, [this] { dateEdited(); });
  connect(nextTime_, &QLineEdit::editingFinished, this, [this] { timeEdited(); });
  nextDate_->setText(rt::ui::formatDate(form_.task().RUNNEXTDATE, datePicture_));
  nextTime_->setText(rt::toQt(vm::tasks::storedTimeText(form_.task().RUNNEXTTIME, timePicture_)));
  return page;
}

QWidget* TaskDialog::repeat() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  daily_ = new QGroupBox(page);
  auto* dailyLayout = new QGridLayout(daily_);
  dailyAt_ = new QLabel;
  dailyLayout->addWidget(new QLabel(QStringLiteral("Repeat daily at ")), 0, 0);
  dailyLayout->addWidget(dailyAt_, 0, 1);
  for (int d = 0; d < 7; ++d) {
    const std::string tip = std::string("Repeat task each ") + kWeekdays[d];
    days_[d] = box(daily_, kWeekdays[d], kWeekdays[d], tip.c_str());
    // Four days to a row under the heading: Friday, 5, lands in row 2, column 1.
    dailyLayout->addWidget(days_[d], 1 + d / 4, d % 4);
    connect(days_[d], &QCheckBox::clicked, this, [this, d](bool on) {
      form_.setWeekday(d, on);
      // Shows that the form has cleared the month days when a weekday was ticked.
      refresh();
    });
  }
  monthly_ = new QGroupBox(page);
  auto* monthlyLayout = new QGridLayout(monthly_);
  monthlyAt_ = new QLabel;
  monthlyLayout->addWidget(new QLabel(QStringLiteral("Repeat monthly at ")), 0, 0);
  monthlyLayout->addWidget(monthlyAt_, 0, 1);
  for (int i = 0; i < 5; ++i) {
    monthDays_[i] = new QSpinBox(monthly_);
    monthDays_[i]->setObjectName(QStringLiteral("monthDay%1").arg(i + 1));
    monthDays_[i]->setRange(0, 31);
    // This text replaces the lowest value, so an entry of 0, no day, looks blank.
    monthDays_[i]->setSpecialValueText(QStringLiteral(" "));
    monthDays_[i]->setToolTip(QStringLiteral("Repeat task on this day each month"));
    monthlyLayout->addWidget(new QLabel(QStringLiteral("Day of month")), 1, i);
    monthlyLayout->addWidget(monthDays_[i], 2, i);
    connect(monthDays_[i], &QSpinBox::valueChanged, this, [this, i](int day) {
      // Unlike clicked, valueChanged also comes from changes made by the program. A value the form
      // already holds is not an edit and must not clear the weekdays.
      if (form_.task().MONTHDAYS[i] == day) return;
      form_.setMonthDay(i, day);
      refresh();
    });
  }
  layout->addWidget(daily_);
  layout->addWidget(monthly_);
  layout->addStretch();
  return page;
}

QWidget* TaskDialog::procedures() {
  auto* page = new QGroupBox(QStringLiteral(" Import procedures that run in this task "));
  auto* layout = new QVBoxLayout(page);
  list_ = new ProcedureList;
  list_->setObjectName(QStringLiteral("procedures"));
  list_->setParent(page);
  list_->setHorizontalHeaderLabels({QStringLiteral("Description")});
  list_->setToolTip(QStringLiteral("List of predefined import procedures"));
  list_->setFont(vm::configuredFont(CfgListFont));
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->verticalHeader()->hide();
  list_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  // Room for the header and eight rows.
  list_->setMinimumHeight(list_->horizontalHeader()->sizeHint().height() +
                          8 * list_->verticalHeader()->defaultSectionSize());
  list_->dropped = [this](uint32_t id) {
    // The form refuses a procedure that is already listed or cannot be read, and then the list
    // stays as it is.
    if (form_.dropProcedure(id)) showProcedures();
  };
  layout->addWidget(list_, 1);
  // The order matters: the connections below find their buttons by position in this table.
  struct Button {
    const char* name;
    const char* text;
    const char* tip;
  } const buttons[] = {
      {"insertProcedure", "&Insert", "Define a new import procedure"},
      {"updateProcedure", "&Update", "Update the highlighted import procedure"},
      {"selectProcedure", "&Select", "Select a predefined import procedure"},
      {"removeProcedure", "&Remove", "Remove the highlighted procedure"},
  };
  auto* row = new QHBoxLayout;
  row->addStretch();
  QPushButton* made[4] = {};
  for (int i = 0; i < 4; ++i) {
    made[i] = vm::jobButton(page, QString::fromLatin1(buttons[i].name), buttons[i].text, buttons[i].tip);
    row->addWidget(made[i]);
  }
  layout->addLayout(row);
  connect(made[0], &QPushButton::clicked, this, [this] {
    if (form_.insertProcedure()) showProcedures();
  });
  connect(made[1], &QPushButton::clicked, this, [this] {
    // currentRow() is -1 when no row is current; the form checks the range here and for the
    // removal below.
    if (form_.updateProcedure(list_->currentRow())) showProcedures();
  });
  // Nothing is added at this point. The chosen procedures come later, through a drop on the list
  // or through offer().
  connect(made[2], &QPushButton::clicked, this, [this] { form_.selectProcedures(); });
  connect(made[3], &QPushButton::clicked, this, [this] {
    form_.removeProcedure(list_->currentRow());
    showProcedures();
  });
  return page;
}

QWidget* TaskDialog::cleanUp() {
  auto* page = new QGroupBox(QStringLiteral(" Procedures to run after import on each affected database"));
  auto* layout = new QVBoxLayout(page);
  struct Step {
    vm::CleanUpBox box;
    const char* name;
    const char* text;
  } const steps[] = {
      {vm::CleanUpBox::Duplicates, "doDupElim", " Merge duplicate persons "},
      {vm::CleanUpBox::Purge, "doPurge", " Purge deleted messages "},
      {vm::CleanUpBox::Count, "doCount", " Count messages, persons etc "},
      {vm::CleanUpBox::Index, "doIndex", " Index words "},
  };
  for (int i = 0; i < 4; ++i) {
    steps_[i] = box(page, steps[i].name, steps[i].text);
    steps_[i]->setChecked(form_.cleanUp(steps[i].box));
    layout->addWidget(steps_[i]);
    // A copy for the lambda, since the table of steps is gone by the time a box is clicked.
    const vm::CleanUpBox which = steps[i].box;
    connect(steps_[i], &QCheckBox::clicked, this, [this, which](bool on) { form_.setCleanUp(which, on); });
  }
  layout->addStretch();
  return page;
}

void TaskDialog::dateEdited() {
  const int32_t date = vm::parseDateText(rt::fromQt(nextDate_->text()), datePicture_);
  // A text that is no date leaves the form's date as it was and puts the focus back. A blank text
  // is valid and gives 0, which takes the next run away and disables the repeat groups.
  if (date < 0) {
    rt::ui::beep();
    nextDate_->setFocus();
    return;
  }
  form_.setNextDate(date);
  refresh();
}

void TaskDialog::timeEdited() {
  // Works as dateEdited does: -1 is refused with a beep, while 0 is stored as no time.
  const int32_t time = vm::parseTimeText(rt::fromQt(nextTime_->text()));
  if (time < 0) {
    rt::ui::beep();
    nextTime_->setFocus();
    return;
  }
  form_.setNextTime(time);
  refresh();
}

// Shows what the form holds.
void TaskDialog::refresh() {
  const TasksRecord& t = form_.task();
  deactivated_->setChecked(form_.deactivated());
  allOff_->setChecked(form_.allOff());
  runOnExit_->setChecked(form_.runOnExit());
  // Both groups show the time of the next run, as the repeat has no time of its own.
  const QString at = rt::toQt(vm::tasks::storedTimeText(t.RUNNEXTTIME, timePicture_));
  dailyAt_->setText(at);
  monthlyAt_->setText(at);
  daily_->setEnabled(form_.repeatEnabled());
  monthly_->setEnabled(form_.repeatEnabled());
  for (int d = 0; d < 7; ++d) days_[d]->setChecked(t.DAYS[d] != 0);
  for (int i = 0; i < 5; ++i) {
    // Setting the value would emit valueChanged and so come back to the form as if the user had
    // edited the day.
    const QSignalBlocker block(monthDays_[i]);
    monthDays_[i]->setValue(t.MONTHDAYS[i]);
  }
  QString last = rt::ui::formatDate(t.LASTRUNDATE, datePicture_);
  if (t.LASTRUNTIME) last += QStringLiteral("  ") + rt::toQt(vm::tasks::storedTimeText(t.LASTRUNTIME, timePicture_));
  lastRan_->setText(last);
}

void TaskDialog::offer(uint32_t batchId) {
  // Turns to the procedures page first, so the user sees the list even when the procedure was in
  // it already.
  tabs_->setCurrentIndex(2);
  if (form_.dropProcedure(batchId)) showProcedures();
}

void TaskDialog::showProcedures() {
  const auto& rows = form_.procedures();
  // Drops surplus rows after a removal. The table owns its items, and setItem deletes the one it
  // replaces.
  list_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    list_->setItem(r, 0, new QTableWidgetItem(rt::toQt(rows[static_cast<size_t>(r)].DESCRIPTION)));
}

void TaskDialog::ok() {
  if (form_.editable()) {
    // The entries are read once more, so a text that no signal has reported yet is saved too.
    form_.setDescription(rt::fromQt(description_->text()));
    dateEdited();
    timeEdited();
  }
  switch (form_.complete()) {
    case vm::TaskForm::Outcome::Done: accept(); return;
    case vm::TaskForm::Outcome::NeedsTime:
      // The page has to be shown before the entry on it can take the focus.
      tabs_->setCurrentIndex(0);
      nextTime_->setFocus();
      return;
    case vm::TaskForm::Outcome::Refused:
      // A refused change may have replaced the form's task with the one stored meanwhile, so the
      // description and the rest are shown again.
      description_->setText(rt::toQt(form_.task().DESCRIPTION.clip()));
      refresh();
      showProcedures();
      return;
  }
}

// Points to a dialog on the stack of UpdateTask, so it is valid just while that dialog runs, and
// null when none does.
TaskDialog* shownForm = nullptr;  // the task form on the screen

}  // namespace

void UpdateTask() {
  vm::runForm([](int32_t request) {
    // Declared before the dialog and so destroyed after it, as the dialog refers to the form.
    vm::TaskForm form(request);
    TaskDialog dialog(form);
    // Remembers the form shown before, if there is one, and puts it back afterwards, so a nested
    // call does not lose the outer form.
    TaskDialog* outer = std::exchange(shownForm, &dialog);
    const bool stored = vm::runOwnedDialog(dialog, vm::PositionTable::Second, kPlaceSlot);
    shownForm = outer;
    return stored;
  });
}

namespace vm {

QWidget* openTaskForm() { return shownForm; }

bool offerProcedureToTaskForm(uint32_t batchId) {
  if (!shownForm) return false;
  shownForm->offer(batchId);
  // True says that a form was there to be asked, not that it added the procedure.
  return true;
}

}  // namespace vm
