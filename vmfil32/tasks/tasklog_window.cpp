/*
 * Shows the task log in three linked parts: a field to choose a task, the list of its runs and the
 * details of the highlighted run. Choices and highlights go to TaskLogLogic, after which the
 * details are filled again from its rows. The runs are not filled in here, since the logic is
 * given the list's engine. Until onOpen() has opened the logic, opened_ keeps taskChosen() and
 * onClosing() from touching it.
 */
#include "vmfil32/tasks/tasklog_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/appearance.h"
#include "runtime/ui/listview.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace vm::tasks {
namespace {

constexpr uint8_t kWindowSlot = 17;

const bool kRegistered = vm::registerSemaWindow(SemaShowLog, [] { return new TaskLogWindow; });

// An invalid colour is not set, so the table's own colour stays. Colours for a selected row go
// into separate roles, as an item has only one foreground and one background. The caller must hand
// the item to a table, which then owns it.
QTableWidgetItem* cell(const std::string& text, const rt::ui::CellColors& colors) {
  auto* item = new QTableWidgetItem(rt::toQt(text));
  if (QColor fg = rt::ui::toQColor(colors.normalFg); fg.isValid()) item->setForeground(fg);
  if (QColor bg = rt::ui::toQColor(colors.normalBg); bg.isValid()) item->setBackground(bg);
  if (QColor fg = rt::ui::toQColor(colors.selectedFg); fg.isValid())
    item->setData(rt::ui::ListEngine::SelectedForegroundRole, fg);
  if (QColor bg = rt::ui::toQColor(colors.selectedBg); bg.isValid())
    item->setData(rt::ui::ListEngine::SelectedBackgroundRole, bg);
  return item;
}

}  // namespace

TaskLogWindow::TaskLogWindow() {
  (void)kRegistered;
  setObjectName(QStringLiteral("P11$QUICKWINDOW"));
  setRegistration("NotToolsGroup", "ShowLog");
  setStackSize(25000);
  setWindowTitle(QStringLiteral(" Task Log"));
  setMinimumSizeDu(220, 160);
  auto* layout = new QVBoxLayout;
  layout->setContentsMargins(4, 4, 4, 4);

  taskGroup_ = new QGroupBox(QStringLiteral(" Task "), this);
  auto* taskLayout = new QVBoxLayout(taskGroup_);
  tasks_ = new QComboBox(taskGroup_);
  tasks_->setEditable(true);
  // Typed text is only a search for a task and must not become an entry of the list.
  tasks_->setInsertPolicy(QComboBox::NoInsert);
  tasks_->setToolTip(QStringLiteral("Task list"));
  tasks_->setFont(configuredFont(CfgEntryFont));
  taskLayout->addWidget(tasks_);
  layout->addWidget(taskGroup_);

  runGroup_ = new QGroupBox(QStringLiteral(" Logged task runs "), this);
  auto* runLayout = new QVBoxLayout(runGroup_);
  runs_ = new rt::ui::ListView(runGroup_);
  runs_->setControlNumber(1);
  runs_->setListFont(configuredFont(CfgListFont));
  runs_->setToolTip(QStringLiteral("List of logged task runs"));
  runLayout->addWidget(runs_);
  layout->addWidget(runGroup_, 1);

  detailGroup_ = new QGroupBox(QStringLiteral(" Log details"), this);
  auto* detailLayout = new QVBoxLayout(detailGroup_);
  details_ = new QTableWidget(0, 4, detailGroup_);
  details_->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Description"),
                                       QStringLiteral("Duration"), QStringLiteral("Result")});
  details_->setToolTip(QStringLiteral("Log detail list"));
  details_->setFont(configuredFont(CfgListFont));
  details_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  details_->setSelectionBehavior(QAbstractItemView::SelectRows);
  details_->setSelectionMode(QAbstractItemView::SingleSelection);
  details_->verticalHeader()->hide();
  details_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  detailLayout->addWidget(details_);
  layout->addWidget(detailGroup_, 1);
  setLayout(layout);

  // Needs runs_ for its engine, and comes before the connections whose handlers use logic_.
  logic_ = std::make_unique<TaskLogLogic>(runs_->engine());
  connect(tasks_, &QComboBox::activated, this, [this](int) { taskChosen(tasks_->currentText()); });
  // Typed text arrives here on Enter or when the field loses the focus. One choice can raise this
  // signal as well as activated; taskChosen() drops the repetition.
  connect(tasks_->lineEdit(), &QLineEdit::editingFinished, this,
          [this] { taskChosen(tasks_->currentText()); });
  connect(runs_->engine(), &rt::ui::ListEngine::selectedRowChanged, this, [this](int) {
    logic_->runHighlighted();
    showDetails();
  });
  // Escape pressed in the list arrives by this signal; keyPressEvent() handles it when it reaches
  // the window itself.
  connect(runs_, &rt::ui::ListView::keyPressed, this,
          [this](int key, Qt::KeyboardModifiers, const QString&) {
            if (key == Qt::Key_Escape) closeWindow();
          });
}

TaskLogWindow::~TaskLogWindow() = default;

void TaskLogWindow::onOpen() {
  logic_->open();
  opened_ = true;
  restorePlace(*this, PositionTable::Second, kWindowSlot);
  {
    const QSignalBlocker block(tasks_);
    for (const TaskChoice& t : logic_->tasks()) tasks_->addItem(rt::toQt(t.description));
    // An index of -1 leaves the field without a selection when there are no tasks.
    tasks_->setCurrentIndex(logic_->tasks().empty() ? -1 : 0);
  }
  showGroups();
  showDetails();
  // A disabled group cannot take the focus, so it goes to the task field when there are no runs to
  // show.
  if (logic_->groupsEnabled())
    runs_->table()->setFocus();
  else
    tasks_->setFocus();
}

void TaskLogWindow::taskChosen(const QString& description) {
  if (!opened_ || closing()) return;
  const std::string typed = rt::fromQt(description);
  // Moving the focus to the runs ends the editing and calls this again with the same text, which
  // stops here. With no task chosen, even an equal text goes on to choose().
  const bool same = logic_->chosenTask() != 0 && typed == logic_->chosenDescription();
  if (same) return;
  // The text named no task: the field is emptied and the focus returns to it, while the groups and
  // details follow what the logic now holds.
  if (!logic_->choose(typed)) {
    const QSignalBlocker block(tasks_);
    tasks_->setCurrentIndex(-1);
    tasks_->setEditText(QString());
    showGroups();
    showDetails();
    tasks_->setFocus();
    return;
  }
  {
    // the field shows the task chosen, so that leaving it chooses nothing new
    const QSignalBlocker block(tasks_);
    const QString chosen = rt::toQt(logic_->chosenDescription());
    tasks_->setCurrentIndex(tasks_->findText(chosen, Qt::MatchExactly));
    // After the index, because setting that rewrites the text, and clears it when findText() gives
    // -1.
    tasks_->setEditText(chosen);
  }
  showGroups();
  showDetails();
  runs_->table()->setFocus();
}

void TaskLogWindow::showGroups() {
  runGroup_->setEnabled(logic_->groupsEnabled());
  detailGroup_->setEnabled(logic_->groupsEnabled());
}

void TaskLogWindow::showDetails() {
  const auto& lines = logic_->details();
  // Fewer rows than before drop the surplus ones with their items; in the rows that stay,
  // setItem() deletes the item it replaces.
  details_->setRowCount(static_cast<int>(lines.size()));
  for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
    const LogDetailRow& line = lines[static_cast<size_t>(r)];
    // Must keep the order of the column headings set in the constructor.
    const std::string* texts[] = {&line.typeDesc, &line.description, &line.duration, &line.result};
    for (int c = 0; c < 4; ++c) details_->setItem(r, c, cell(*texts[c], line.colors));
  }
}

void TaskLogWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // Accepted, so that the key does not travel on to a parent widget.
    e->accept();
    closeWindow();
    return;
  }
  rt::ui::Window::keyPressEvent(e);
}

void TaskLogWindow::onClosing() {
  // A window that never opened has no position worth storing and no opened logic to close.
  if (!opened_) return;
  storePlace(*this, PositionTable::Second, kWindowSlot);
  logic_->close();
}

}  // namespace vm::tasks
