// The four lookup windows: a modal window on the caller's thread over the
// lookup list's logic. Enter or a double click takes the selected row, Esc
// leaves without one; the mark keys mark the selected row; every other key
// goes to the type-ahead locator. The person list sorts by last name or by
// address on its two tabs.
#include <QDialog>
#include <QEvent>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/help.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/message.h"
#include "runtime/ui/units.h"
#include "vellam32/browse/lookups.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/store/wordindex_files.h"

namespace {

using v32::LookupKind;

// Joins a list view to the LookupList that decides what it shows. The logic borrows the view's
// engine, so the view is created first; at the end the logic_ member is destroyed before QDialog
// deletes its child widgets, which leaves the engine alive for the list's final clear(). The tab
// bar exists for persons only and tabs_ is null otherwise.
class LookupDialog : public QDialog {
 public:
  LookupDialog(LookupKind kind, uint32_t personId) {
    setObjectName(QStringLiteral("LookupWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    if (kind == LookupKind::Person) {
      tabs_ = new QTabBar;
      tabs_->setObjectName(QStringLiteral("sheet"));
      tabs_->addTab(QStringLiteral("By Last&Name"));
      tabs_->setTabToolTip(0, QStringLiteral("Sort by LastName"));
      tabs_->addTab(QStringLiteral("By &Address"));
      tabs_->setTabToolTip(1, QStringLiteral("Sort by Address"));
      // Taken before colourTabs() changes a tab, so that an unselected tab can get its default
      // colour back.
      firstTabColor_ = tabs_->tabTextColor(0);
      layout->addWidget(tabs_);
    }
    view_ = new rt::ui::ListView;
    view_->setControlNumber(1);
    view_->setListFont(vm::configuredFont(CfgListFont));
    layout->addWidget(view_, 1);
    // Creating the logic sets the list's columns, so it has to come before the stored column
    // widths are applied.
    logic_ = std::make_unique<v32::LookupList>(kind, view_->engine());
    const QString status = rt::toQt(logic_->statusText());
    view_->setToolTip(status);
    view_->setStatusTip(status);
    setWindowTitle(rt::toQt(logic_->caption()));
    rt::ui::setHelpKey(this, logic_->helpTopic());
    setMinimumSize(rt::ui::DialogUnits(font()).toPixels(logic_->minimumSizeDu()));
    vm::restorePlace(*this, vm::PositionTable::First, logic_->positionSlot());
    view_->applyColumnWidths(vm::listColumns(), logic_->listSlot());
    if (tabs_) {
      colourTabs(0);
      // Connected after the tabs are added, because QTabBar emits currentChanged for the first
      // one, when logic_ does not exist yet. Tab index 0 becomes sort order 1, index 1 becomes 2.
      connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
        view_->table()->setFocus();
        logic_->setSortOrder(static_cast<uint8_t>(tab + 1));
        colourTabs(tab);
      });
    }
    connect(view_, &rt::ui::ListView::rowActivated, this, [this](int) {
      // take() fails when the selected record can no longer be read; the window then stays open.
      if (logic_->take()) accept();
    });
    connect(view_, &rt::ui::ListView::keyPressed, this,
            [this](int key, Qt::KeyboardModifiers modifiers, const QString&) { keyTyped(key, modifiers); });
    logic_->open(personId);
    view_->table()->setFocus();
  }

  v32::LookupList& logic() { return *logic_; }

  // QDialog ends both accept() and reject() here, so place and widths are kept whether or not a
  // row was taken. The place of a minimized window is not stored.
  void done(int result) override {
    if (!isMinimized()) vm::storePlace(*this, vm::PositionTable::First, logic_->positionSlot());
    view_->storeColumnWidths(vm::listColumns(), logic_->listSlot());
    QDialog::done(result);
  }

 protected:
  void changeEvent(QEvent* e) override {
    // Back from another window: the list is read again where it stands.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && shown_) view_->engine()->refresh();
    // Set after the test above: the first activation finds the flag still false and skips the
    // refresh, since the constructor has just filled the list.
    shown_ = shown_ || isActiveWindow();
    QDialog::changeEvent(e);
  }

 private:
  void keyTyped(int key, Qt::KeyboardModifiers modifiers) {
    const bool shift = modifiers & Qt::ShiftModifier;
    if (key == Qt::Key_Escape) return reject();
    // Shift+D, Shift+K and Shift+N are ordinary letters in the word list and go to its locator. In
    // the other lists they are used up as mark keys, even where mark() then refuses.
    if (logic_->kind() != LookupKind::Word) {
      int mark = -1;
      if (key == Qt::Key_Delete || (shift && key == Qt::Key_D)) mark = 2;
      if (shift && key == Qt::Key_K) mark = 1;
      if (shift && key == Qt::Key_N) mark = 0;
      if (mark >= 0) {
        logic_->mark(static_cast<uint8_t>(mark));  // nothing where the list has no marks
        return;
      }
    }
    logic_->typeAhead(vm::locatorKeyCode(key, modifiers));
  }

  void colourTabs(int selected) {
    const QColor current = vm::configuredColor(CfgTabColor);
    for (int i = 0; i < tabs_->count(); ++i)
      tabs_->setTabTextColor(i, i == selected ? current : firstTabColor_);
  }

  QTabBar* tabs_ = nullptr;
  rt::ui::ListView* view_ = nullptr;
  QColor firstTabColor_;
  std::unique_ptr<v32::LookupList> logic_;
  bool shown_ = false;
};

// Opens the window, fills the caller's fields from the row taken and
// clears the file's buffer where the list leaves it.
uint8_t runLookup(LookupKind kind, uint32_t personId, const std::function<void()>& fill) {
  // Both globals are reset before the window opens; GlobalResponse gets the window's answer only
  // at the very end, after the dialog is gone and the buffers are cleared.
  GlobalRequest = 0;
  GlobalResponse = 0;
  uint8_t result = 0, response = 2;
  {
    LookupDialog dialog(kind, personId);
    {
      rt::ui::ModalScope modal;
      dialog.exec();
    }
    result = dialog.logic().result();
    response = dialog.logic().response();
    // Must run before the buffers are cleared below, because take() left the chosen record there
    // and the fill functions read it from there.
    if (result == 1) fill();
  }
  if (kind == LookupKind::Section) Sections.clear();
  if (kind == LookupKind::Word) WordList.clear();
  if (kind == LookupKind::Person) Person.clear();
  GlobalResponse = response;
  return result;
}

}  // namespace

uint8_t LookupSection(uint32_t& id, int32_t size, std::string& field, int32_t& count) {
  // The lambda refers to the caller's variables and runs before runLookup returns, and only for a
  // row taken, so the window itself changes nothing when it is cancelled.
  return runLookup(LookupKind::Section, 0, [&] { v32::fillSectionFields(id, size, field, count); });
}

uint8_t LookupThread(uint32_t& id, int32_t size, std::string& field, int32_t& count) {
  return runLookup(LookupKind::Thread, 0, [&] { v32::fillThreadFields(id, size, field, count); });
}

uint8_t LookupWord(uint32_t& id, int32_t size, std::string& field, int32_t& count) {
  return runLookup(LookupKind::Word, 0, [&] { v32::fillWordFields(id, size, field, count); });
}

uint8_t LookupPerson(uint32_t& id, int32_t lastSize, std::string& last, int32_t firstSize,
                     uint32_t& received, uint32_t& sent, std::string& first) {
  // The id goes in by value to place the list at that person, and the fill may then overwrite the
  // caller's copy.
  return runLookup(LookupKind::Person, id, [&] {
    v32::fillPersonFields(id, lastSize, last, received, sent, first, firstSize);
  });
}
