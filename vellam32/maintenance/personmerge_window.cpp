/*
 * Gathers persons dropped on a list and merges them over timer ticks, so that the window keeps
 * answering meanwhile. A drop, Keep and Remove change the PersonMerge object, and showRows() then
 * rebuilds the list and the button states from it. Merge starts the timer, and onTimer() calls
 * step() until its state is no longer Running. A finished merge notifies the persons browse and
 * closes the window; any other end leaves it open, unless a close request came in meanwhile and
 * set closeWhenStopped_.
 */
#include "vellam32/maintenance/personmerge_window.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/message.h"
#include "runtime/ui/registry.h"
#include "runtime/ui/units.h"
#include "vellam32/frame/userevents.h"
#include "vellam32/maintenance/persondrag.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {
namespace {

using vm::maintenance::PersonMerge;

constexpr uint8_t kPlaceSlot = 18;  // of the second window position table
constexpr int kTickHundredths = 1;
constexpr int kColumnWidths[] = {30, 90, 90};  // dialog units

// The list takes drops of a person.
class DropList : public QTreeWidget {
 public:
  explicit DropList(MergePersonsWindow* window) : window_(window) {
    setAcceptDrops(true);
    setDropIndicatorShown(false);
  }

 protected:
  // The tree widget's own handlers judge a drag by the MIME types of its item model, so both enter
  // and move are overridden; otherwise a drag taken on entering could be refused on the next move.
  void dragEnterEvent(QDragEnterEvent* e) override { accept(e); }
  void dragMoveEvent(QDragMoveEvent* e) override { accept(e); }
  void dropEvent(QDropEvent* e) override {
    const uint32_t id = draggedPerson(e->mimeData());
    // An id of 0 means that the drag carries no person.
    if (id == 0) return e->ignore();
    e->acceptProposedAction();
    window_->dropped(id);
  }

 private:
  static void accept(QDragMoveEvent* e) {
    if (draggedPerson(e->mimeData()) != 0)
      e->acceptProposedAction();
    else
      e->ignore();
  }
  // Not owned: the layouts make the list a descendant of this window, which deletes it.
  MergePersonsWindow* window_;
};

}  // namespace

MergePersonsWindow::MergePersonsWindow() {
  GlobalRequest = 0;
  GlobalResponse = 0;
  setRegistration(std::string(rt::ui::NotToolsGroup), "MergePersons");
  setWindowTitle(QStringLiteral(" Merge duplicate persons"));
  logic_ = std::make_unique<PersonMerge>();
  setHelpTopic(logic_->helpTopic());
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral(" Duplicate persons that should be merged "));
  auto* groupLayout = new QVBoxLayout(group);
  list_ = new DropList(this);
  list_->setObjectName(QStringLiteral("mergelist"));
  list_->setToolTip(QStringLiteral("List of duplicate persons"));
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({QStringLiteral("Status"), QStringLiteral("Name"), QStringLiteral("Address")});
  list_->setFont(vm::configuredFont(CfgListFont));
  // Dialog units depend on the font, so the list font has to be set before the column widths are
  // computed.
  const rt::ui::DialogUnits du(list_->font());
  for (int c = 0; c < 3; ++c) list_->header()->resizeSection(c, du.toPixelsX(kColumnWidths[c]));
  groupLayout->addWidget(list_);
  layout->addWidget(group, 1);
  bar_ = new QProgressBar;
  bar_->setObjectName(QStringLiteral("progress"));
  bar_->hide();
  layout->addWidget(bar_);
  auto* buttons = new QHBoxLayout;
  keep_ = vm::jobButton(this, QStringLiteral("keep"), "&Keep", "Keep highlighted person");
  remove_ = vm::jobButton(this, QStringLiteral("remove"), "&Remove", "Remove highlighted person fron merge");
  merge_ = vm::jobButton(this, QStringLiteral("merge"), "&Merge", "Merge selected persons");
  abort_ = vm::jobButton(this, QStringLiteral("abort"), "&Abort", "Stop merging");
  abort_->hide();
  buttons->addStretch();
  for (QPushButton* b : {keep_, remove_, merge_, abort_}) buttons->addWidget(b);
  layout->addLayout(buttons);
  setMinimumSizeDu(230, 120);
  vm::restorePlace(*this, vm::PositionTable::Second, kPlaceSlot);

  connect(keep_, &QPushButton::clicked, this, [this] {
    logic_->keep(static_cast<std::size_t>(selectedRow()));
    showRows();
  });
  connect(remove_, &QPushButton::clicked, this, [this] {
    if (selectedRow() >= 0) logic_->remove(static_cast<std::size_t>(selectedRow()));
    showRows();
  });
  connect(merge_, &QPushButton::clicked, this, [this] {
    Busy busy(this);
    merge();
  });
  connect(abort_, &QPushButton::clicked, this, [this] {
    Busy busy(this);
    // The timer is left running: list and buttons change back when a later step() in onTimer()
    // returns something other than Running.
    logic_->abort();
  });
  showRows();
}

MergePersonsWindow::~MergePersonsWindow() = default;

QPushButton* MergePersonsWindow::button(int control) const {
  // Any number other than 5 or 6 gives the Merge button.
  return control == 5 ? keep_ : control == 6 ? remove_ : merge_;
}

int MergePersonsWindow::selectedRow() const {
  const QTreeWidgetItem* item = list_->currentItem();
  return item ? list_->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

void MergePersonsWindow::dropped(uint32_t personId) {
  // When add() returns false the list is left as it is, without a redraw.
  if (logic_->add(personId)) showRows();
}

void MergePersonsWindow::showRows() {
  // Read before clear(), which drops the current item. With the last of three rows (2) removed,
  // two remain and min(2, 1) selects row 1; with row 1 removed, the person that followed it is
  // selected. No selection counts as row 0.
  const int selected = std::max(0, selectedRow());
  list_->clear();
  const QColor keepColor = vm::configuredColor(CfgKeepColor);
  const QColor mergeColor = vm::configuredColor(CfgDeleteColor);
  for (const vm::maintenance::MergeRow& r : logic_->rows()) {
    auto* item = new QTreeWidgetItem(
        {r.keep ? QStringLiteral("Keep") : QStringLiteral("Merge"), rt::toQt(r.name), rt::toQt(r.address)});
    for (int c = 0; c < 3; ++c) item->setForeground(c, r.keep ? keepColor : mergeColor);
    list_->addTopLevelItem(item);
  }
  if (list_->topLevelItemCount() > 0)
    list_->setCurrentItem(list_->topLevelItem(std::min(selected, list_->topLevelItemCount() - 1)));
  enableButtons();
}

void MergePersonsWindow::enableButtons() {
  const bool running = logic_->running();
  keep_->setEnabled(logic_->canKeep());
  remove_->setEnabled(logic_->canKeep());
  merge_->setEnabled(logic_->canMerge());
  abort_->setVisible(running);
  bar_->setVisible(running);
  // No person can be dropped in while step() works through the merge.
  list_->setAcceptDrops(!running);
}

void MergePersonsWindow::merge() {
  if (!logic_->begin()) return;
  // The bar takes an int, so a larger 64-bit total is capped. A total of 0 gives the range 0 to 0,
  // which Qt shows as a busy indicator.
  bar_->setRange(0, static_cast<int>(std::min<int64_t>(logic_->total(), INT32_MAX)));
  enableButtons();
  setTimer(kTickHundredths);
}

void MergePersonsWindow::onTimer() {
  const PersonMerge::State state = logic_->step(vm::TickBudget());
  if (state == PersonMerge::State::Running) return progress();
  setTimer(0);
  showRows();
  if (state == PersonMerge::State::Merged) {
    // TmGetId() gives 0 when no persons browse runs, and then no event is posted.
    if (const int browse = rt::ui::TmGetId("", "", "BrowsePerson")) rt::ui::postEvent(EvPersonsChanged, 0, browse);
    closeWindow();
    return;
  }
  if (closeWhenStopped_) closeWindow();
}

void MergePersonsWindow::progress() {
  // Qt ignores a value above the maximum, so without the cap the bar could stop short of full: 105
  // done of 100 is shown as 100.
  bar_->setValue(static_cast<int>(std::min(logic_->done(), logic_->total())));
}

// Closing while it merges: the person in hand is rolled back and the
// keeper counted before the window goes.
void MergePersonsWindow::onCloseRequest(int) {
  if (closing()) return;
  if (!logic_->running()) return closeWindow();
  // The window cannot go yet, since the timer still has to drive the merge to its end; onTimer()
  // reads this flag once step() stops returning Running.
  closeWhenStopped_ = true;
  logic_->abort();
}

void MergePersonsWindow::onClosing() {
  // An iconized window leaves the place stored earlier untouched.
  if (!isIconized()) vm::storePlace(*this, vm::PositionTable::Second, kPlaceSlot);
  GlobalResponse = 2;
}

void showMergeWindow() {
  // One merge window at a time: a second call raises the running one, with the persons already in
  // its list.
  if (const int id = rt::ui::TmGetId("", "", "MergePersons")) {
    rt::ui::postEvent(rt::ui::EvBringToFront, 0, id);
    return;
  }
  rt::ui::startWindow([] { return new MergePersonsWindow; }, 30000);
}

}  // namespace v32
