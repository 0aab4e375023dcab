/*
 * Shows either browse as one window: a ListView, three buttons and a TaskBrowseLogic that works on
 * the list's own engine. What differs between the two kinds comes from a WindowTable. Buttons,
 * list requests and activated rows lead to run(), which calls the logic and then shows title and
 * button states anew; the logic reaches the record's form through GlobalRequest and
 * GlobalResponse. The procedures browse also works with an open task form: it moves out of its
 * way, hands it an activated procedure and can start a drag. onOpen and onClosing must pair, as
 * they open and close the logic.
 */
#include "vmfil32/forms/taskbrowse_window.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/registry.h"
#include "vmfil32/forms/batchform_window.h"
#include "vmfil32/forms/taskform_window.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace vm {
namespace {

// One row per browse kind. The tips stand in the order of the requests, so request 1 takes tips[0]
// and request 3 takes tips[2], as kCaptions does too.
struct WindowTable {
  const char* name;
  const char* objectName;
  const char* help;
  const char* listTip;
  const char* tips[3];
  uint8_t placeSlot;    // of the second position table
  uint8_t columnsSlot;  // of the list column store; 0 none
  void (*form)();       // the record's form, on GlobalRequest
};

const WindowTable& windowTable(TaskBrowseKind kind) {
  static const WindowTable tasks{
      .name = "BrowseTasks",
      .objectName = "BrowseTasks",
      .help = "~Setting_up_a_task",
      .listTip = "List of scheduled tasks",
      .tips = {"Add a new task", "Update highlighted task", "Delete highlighted task"},
      .placeSlot = 8,
      .columnsSlot = 19,
      .form = UpdateTask};
  static const WindowTable batches{
      .name = "BrowseBatch",
      .objectName = "BrowseBatch",
      .help = "~Predefining_an_import_procedure_for_the_Task_Manager",
      .listTip = "List of predefined import procedures",
      .tips = {"Add a new import definition", "Update highlighted import definition",
               "Delete highlighted import definition"},
      .placeSlot = 15,
      .columnsSlot = 0,
      .form = UpdateBatch};
  return kind == TaskBrowseKind::Tasks ? tasks : batches;
}

// The record's form as the browse logic calls it: true when it stored.
TaskBrowseLogic::Form formOf(void (*form)()) {
  // The request goes in through GlobalRequest and the answer comes back in GlobalResponse, so the
  // response has to be read straight after the form returns, before another form can set it.
  return [form](int32_t request) {
    GlobalRequest = request;
    form();
    return GlobalResponse == 1;
  };
}

// Registers both windows during static initialization, each under its own semaphore with a
// function that makes it. The second registration is tried after the first has succeeded.
const bool kRegistered =
    registerSemaWindow(SemaBrowseTasks, [] { return new TaskBrowseWindow(TaskBrowseKind::Tasks); }) &&
    registerSemaWindow(SemaBrowseBatch, [] { return new TaskBrowseWindow(TaskBrowseKind::Batches); });

constexpr const char* kCaptions[3] = {"&Insert", "&Update", "&Delete"};

// Where a window of size `size` at `now` lies clear of `cover` within
// `area`: beside it (right, left, below, above: the first side with room),
// else at the edge of the side with the most room. `now` when it is clear.
QPoint clearOf(const QRect& area, const QRect& cover, const QRect& now) {
  if (!now.intersects(cover)) return now.topLeft();
  const int w = now.width(), h = now.height();
  // right() and bottom() of a QRect name the last pixel inside, hence the + 1 here and below. The
  // inner max keeps the upper bound from falling under the lower one when the window is larger
  // than the area, which std::clamp does not allow.
  const int y = std::clamp(now.y(), area.top(), std::max(area.top(), area.bottom() + 1 - h));
  const int x = std::clamp(now.x(), area.left(), std::max(area.left(), area.right() + 1 - w));
  // With an area 1000 wide and 800 high from 0,0, a cover at 300,100 of 400 by 300 and a window of
  // 250 by 200 at 350,150, the right side gives x 700 and y 150. The window then ends at 949 and
  // fits, so it goes there.
  const QPoint sides[] = {{cover.right() + 1, y}, {cover.left() - w, y}, {x, cover.bottom() + 1},
                          {x, cover.top() - h}};
  for (const QPoint& p : sides)
    if (area.contains(QRect(p, now.size()))) return p;
  const int right = area.right() - cover.right(), left = cover.left() - area.left();
  return right >= left ? QPoint(std::max(area.left(), area.right() + 1 - w), y) : QPoint(area.left(), y);
}

}  // namespace

TaskBrowseWindow::TaskBrowseWindow(TaskBrowseKind kind) {
  (void)kRegistered;
  const WindowTable& t = windowTable(kind);
  setObjectName(QString::fromLatin1(t.objectName));
  setRegistration("NotToolsGroup", t.name);
  setStackSize(50000);
  setHelpTopic(t.help);
  auto* layout = new QVBoxLayout(this);
  list_ = new rt::ui::ListView(this);
  list_->setControlNumber(1);
  list_->setListFont(configuredFont(CfgListFont));
  list_->setToolTip(QString::fromLatin1(t.listTip));
  layout->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (int i = 0; i < 3; ++i) {
    buttons_[i] = new QPushButton(QString::fromLatin1(kCaptions[i]), this);
    buttons_[i]->setObjectName(QStringLiteral("button%1").arg(i + 1));
    buttons_[i]->setToolTip(QString::fromLatin1(t.tips[i]));
    buttons_[i]->setAutoDefault(false);
    buttons->addWidget(buttons_[i]);
    connect(buttons_[i], &QPushButton::clicked, this, [this, i] { run(i + 1); });
  }
  layout->addLayout(buttons);
  // The logic keeps a plain pointer to the engine, so the list has to exist first. As a member the
  // logic is also destroyed before the base class deletes the child widgets.
  logic_ = std::make_unique<TaskBrowseLogic>(kind, list_->engine(), formOf(t.form));
  // Taking off 1025 turns a list request into the numbers run() knows: 1026 becomes 1, an insert.
  connect(list_, &rt::ui::ListView::requested, this,
          [this](rt::ui::ListRequest r, int) { run(static_cast<int>(r) - 1025); });
  connect(list_, &rt::ui::ListView::rowActivated, this, [this](int) { activated(); });
  connect(list_, &rt::ui::ListView::keyPressed, this,
          [this](int key, Qt::KeyboardModifiers, const QString&) {
            if (key == Qt::Key_Escape) closeWindow();
          });
  // Mouse events of an item view arrive at its viewport, not at the table. Without this filter the
  // task browse never sets pressed_ and so starts no drag.
  if (kind == TaskBrowseKind::Batches) list_->table()->viewport()->installEventFilter(this);
}

TaskBrowseWindow::~TaskBrowseWindow() = default;

QPushButton* TaskBrowseWindow::button(int request) const {
  return request >= 1 && request <= 3 ? buttons_[request - 1] : nullptr;
}

void TaskBrowseWindow::onOpen() {
  // Tells onClosing that there is a place to store and a logic to close; a window that never got
  // this far skips both.
  opened_ = true;
  const WindowTable& t = windowTable(logic_->kind());
  restorePlace(*this, PositionTable::Second, t.placeSlot);
  if (t.columnsSlot) list_->applyColumnWidths(listColumns(), t.columnsSlot);
  logic_->open();
  showState();
  list_->table()->setFocus();
  // Comes after restorePlace, which would otherwise put the window back under the form.
  clearOfTaskForm();
}

void TaskBrowseWindow::onEvent(int number, int control) {
  rt::ui::Window::onEvent(number, control);
  if (number == rt::ui::EvBroughtForward) clearOfTaskForm();
}

// The procedures browse that a task form asks for lies beside the form,
// where the user can see it and drag from it, not under it.
void TaskBrowseWindow::clearOfTaskForm() {
  QWidget* form = logic_->kind() == TaskBrowseKind::Batches ? openTaskForm() : nullptr;
  if (!form) return;
  QWidget* outer = outerWidget();
  // The form's frame is taken in global coordinates while outer moves in those of its parent, so
  // the corner is converted before the two are compared.
  QRect cover = form->frameGeometry();
  if (QWidget* place = outer->parentWidget())
    cover.moveTopLeft(place->mapFromGlobal(cover.topLeft()));
  outer->move(clearOf(placeArea(), cover, outer->geometry()));
}

// A double click or Enter on a row: the record's form; in the procedures
// browse while a task form is open, the procedure joins that task instead.
void TaskBrowseWindow::activated() {
  if (logic_->kind() == TaskBrowseKind::Batches && openTaskForm()) {
    if (const uint32_t id = logic_->selectedId()) offerProcedureToTaskForm(id);
    return;
  }
  run(RequestChange);
}

void TaskBrowseWindow::run(int request) {
  if (closing()) return;
  Busy busy(this);  // the form runs under this window
  // Change and delete need a row to work on; an insert must also work on an empty list.
  if (request != RequestInsert && !logic_->hasRows()) return;
  switch (request) {
    case RequestInsert: logic_->insert(); break;
    case RequestChange: logic_->change(); break;
    case RequestDelete: logic_->remove(); break;
    default: return;
  }
  showState();
  list_->table()->setFocus();
}

void TaskBrowseWindow::showState() {
  setWindowTitle(rt::toQt(logic_->title()));
  buttons_[1]->setEnabled(logic_->hasRows());
  buttons_[2]->setEnabled(logic_->hasRows());
}

void TaskBrowseWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    e->accept();
    closeWindow();
    return;
  }
  rt::ui::Window::keyPressEvent(e);
}

// The procedures browse starts a drag when the mouse moves far enough with
// the button held, while the task browse is open.
bool TaskBrowseWindow::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(e);
    // Press and release are noted and passed on, so the list can still select the row under the
    // mouse before startDrag asks for the selected ID.
    pressed_ = m->button() == Qt::LeftButton;
    pressAt_ = m->position().toPoint();
  } else if (e->type() == QEvent::MouseButtonRelease) {
    pressed_ = false;
  } else if (e->type() == QEvent::MouseMove && pressed_) {
    auto* m = static_cast<QMouseEvent*>(e);
    // The distance is the sum of both directions: 6 pixels right and 4 down count as 10.
    if ((m->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
      // Cleared first because exec() in startDrag runs until the drop, and the release that ends
      // the drag need not reach this filter. A later move would otherwise start a second drag.
      pressed_ = false;
      startDrag();
      return true;
    }
  }
  return rt::ui::Window::eventFilter(watched, e);
}

void TaskBrowseWindow::startDrag() {
  const uint32_t id = logic_->selectedId();
  if (id == 0 || rt::ui::TmGetId("", "", "BrowseTasks") == 0) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(batchMimeData(id));
  drag->exec(Qt::CopyAction);
}

void TaskBrowseWindow::onClosing() {
  if (!opened_) return;
  const WindowTable& t = windowTable(logic_->kind());
  storePlace(*this, PositionTable::Second, t.placeSlot);
  if (t.columnsSlot) list_->storeColumnWidths(listColumns(), t.columnsSlot);
  logic_->close();
}

}  // namespace vm
