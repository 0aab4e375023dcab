/*
 * Lists the topics of the active database and lets the user add, change, delete or pick one. The
 * buttons post requests to the list view, which come back through its requested signal and are
 * carried out by logic_; each stored change renews the title and the button states. A recount runs
 * at opening and again on EvTopicsChanged. The constructor opens Codes and SIndex and the
 * destructor closes them, so both stay open as long as the window object lives.
 */
#include "vellam32/frame/browsetopics.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/registry.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {
namespace {

constexpr uint8_t kPlaceSlot = 4;     // of the second window position table
constexpr uint8_t kColumnsSlot = 18;  // of the list column table

const bool browseTopicsRegistered =
    registerProgramWindow("BrowseTopics", [] { return new BrowseTopicsWindow; });

QPushButton* makeButton(const char* text, const char* name) {
  auto* b = new QPushButton(QString::fromLatin1(text));
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace

BrowseTopicsWindow::BrowseTopicsWindow() {
  (void)browseTopicsRegistered;
  GlobalRequest = 0;
  GlobalResponse = 0;
  OP_CLOSE(OpOpenShared, FnCodes, FnSIndex);
  setRegistration(std::string(rt::ui::NotToolsGroup), "BrowseTopics");
  setHelpTopic("~Classify_Messages");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("List of Topics"));
  auto* groupLayout = new QVBoxLayout(group);
  view_ = new rt::ui::ListView;
  view_->setControlNumber(2);
  view_->setListFont(vm::configuredFont(CfgListFont));
  groupLayout->addWidget(view_);
  layout->addWidget(group, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  insert_ = makeButton("&Insert", "insert");
  update_ = makeButton("&Update", "update");
  delete_ = makeButton("&Delete", "delete");
  for (QPushButton* b : {insert_, update_, delete_}) buttons->addWidget(b);
  layout->addLayout(buttons);
  logic_ = std::make_unique<vm::TopicListLogic>(view_->engine());
  setMinimumSizeDu(189, 66);
  vm::restorePlace(*this, vm::PositionTable::Second, kPlaceSlot);
  view_->applyColumnWidths(vm::listColumns(), kColumnsSlot);

  // The buttons ask the list; the list's requests do the work.
  auto ask = [this](rt::ui::ListRequest r) { rt::ui::postTo(view_, static_cast<int>(r)); };
  connect(insert_, &QPushButton::clicked, this, [ask] { ask(rt::ui::ListRequest::Insert); });
  connect(update_, &QPushButton::clicked, this, [ask] { ask(rt::ui::ListRequest::Change); });
  connect(delete_, &QPushButton::clicked, this, [ask] { ask(rt::ui::ListRequest::Delete); });
  connect(view_, &rt::ui::ListView::requested, this,
          [this](rt::ui::ListRequest r, int) { requested(r); });
  // Activating a row closes the window with response 1 in place of the preset 2. With no topic
  // selected, the window stays open.
  connect(view_, &rt::ui::ListView::rowActivated, this, [this](int) {
    if (closing() || !logic_->selected()) return;
    response_ = 1;
    closeWindow();
  });
  connect(view_, &rt::ui::ListView::keyPressed, this,
          [this](int key, Qt::KeyboardModifiers modifiers, const QString&) {
            if (key == Qt::Key_Escape) {
              onCloseRequest(rt::ui::EvCloseWindow);
              return;
            }
            logic_->typeAhead(vm::locatorKeyCode(key, modifiers));
          });
  // Connected before the first fill below, so that each filled page, that one included, sets the
  // buttons to match the rows.
  connect(view_->engine(), &rt::ui::ListEngine::pageFilled, this, [this] { enableButtons(); });
  // The list is still empty here, so recount sets only the topics and the title; fillFirst then
  // reads the first page with the new counts.
  recount();
  view_->engine()->fillFirst();
  enableButtons();
  view_->table()->setFocus();
}

BrowseTopicsWindow::~BrowseTopicsWindow() {
  // The logic is destroyed by hand while its files are still open; left to the member's own
  // destruction, it would go only after the close below.
  logic_.reset();
  OP_CLOSE(OpCloseCounted, FnCodes, FnSIndex);
}

QPushButton* BrowseTopicsWindow::button(int control) const {
  switch (control) {
    case 3: return insert_;
    case 4: return update_;
    case 5: return delete_;
    default: return nullptr;
  }
}

void BrowseTopicsWindow::recount() {
  // The title is built from the logic, so the new result has to be set before the title is asked
  // for.
  logic_->setTopics(RecountTopicIndexes());
  setWindowTitle(rt::toQt(logic_->title()));
  // Refreshing applies only to rows already shown; an empty list is left for fillFirst to load.
  if (view_->engine()->rows() > 0) view_->engine()->refresh();
}

void BrowseTopicsWindow::enableButtons() {
  // Update and Delete need a row to work on. Insert is left enabled, since it is the way to fill
  // an empty list.
  const bool rows = view_->engine()->rows() > 0;
  update_->setEnabled(rows);
  delete_->setEnabled(rows);
}

void BrowseTopicsWindow::requested(rt::ui::ListRequest request) {
  // A posted request can arrive when the window is already closing; it must not open a form then.
  if (closing()) return;
  bool stored = false;
  if (request == rt::ui::ListRequest::Insert) stored = logic_->insert();
  if (request == rt::ui::ListRequest::Change) stored = logic_->change();
  if (request == rt::ui::ListRequest::Delete) stored = logic_->remove();
  if (stored) setWindowTitle(rt::toQt(logic_->title()));
  // With no rows shown there is no page to build on, for example after the first topic went into
  // an empty list, so the list is read from its start.
  if (stored && view_->engine()->rows() == 0) view_->engine()->fillFirst();
  enableButtons();
  view_->table()->setFocus();
}

void BrowseTopicsWindow::onUserEvent(int number, int control) {
  (void)control;
  if (number == EvTopicsChanged) recount();
}

void BrowseTopicsWindow::onRefocus() { view_->engine()->refresh(); }

void BrowseTopicsWindow::onClosing() {
  // The place and widths of an iconized window are not those the user set, so nothing is stored
  // over the earlier ones.
  if (!isIconized()) {
    vm::storePlace(*this, vm::PositionTable::Second, kPlaceSlot);
    view_->storeColumnWidths(vm::listColumns(), kColumnsSlot);
  }
  // 1 when a topic was activated, otherwise 2, the value response_ starts with.
  GlobalResponse = response_;
}

}  // namespace v32
