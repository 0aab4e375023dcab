/*
 * Lets the user pick a topic from a list, or add one, and hands the choice back to the topic
 * lookup. The dialog joins a list view to the topic list logic: keys move the list, and activating
 * a row reads that topic into COD and closes the dialog. CodeList then copies the choice from COD,
 * so nothing may read another topic in between.
 */
#include "vmfil32/forms/topic_list_window.h"
#include "vmfil32/forms/topic_list.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "runtime/records/error.h"
#include "runtime/text/cp1252.h"
#include "runtime/ui/help.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/message.h"
#include "runtime/ui/units.h"
#include "vmfil32/forms/topic_form.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/topic_lookup.h"
#include "vmfil32/store/windowsettings.h"

// ---- the topic list window ---------------------------------------------------

namespace {

constexpr uint8_t kPlaceSlot = 4;     // of the first window position table
constexpr uint8_t kColumnsSlot = 18;  // of the list column table

class CodeListDialog : public QDialog {
 public:
  CodeListDialog(const std::string& name, bool noInsert) {
    setObjectName(QStringLiteral("P8$QUICKWINDOW"));
    rt::ui::setHelpKey(this, "Message_classification");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    view_ = new rt::ui::ListView;
    view_->setControlNumber(1);
    view_->setListFont(vm::configuredFont(CfgListFont));
    view_->setToolTip(QStringLiteral(" List of Topics"));
    view_->setStatusTip(QStringLiteral(" List of Topics"));
    layout->addWidget(view_, 1);
    insert_ = new QPushButton(QStringLiteral("&Insert"));
    insert_->setObjectName(QStringLiteral("insert"));
    // Hidden rather than left out, so the code below can connect it in both cases.
    insert_->setVisible(!noInsert);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(insert_);
    layout->addLayout(buttons);
    // Needs view_ to exist, as the logic works on the view's engine.
    logic_ = std::make_unique<vm::TopicListLogic>(view_->engine());
    setWindowTitle(rt::toQt(logic_->title()));
    setMinimumSize(rt::ui::DialogUnits(font()).toPixels(QSize(189, 66)));
    vm::restorePlace(*this, vm::PositionTable::First, kPlaceSlot);
    view_->applyColumnWidths(vm::listColumns(), kColumnsSlot);
    connect(insert_, &QPushButton::clicked, this, [this] {
      // The title carries the number of topics, which changes only when a topic was stored.
      if (logic_->insert()) setWindowTitle(rt::toQt(logic_->title()));
      view_->table()->setFocus();
    });
    connect(view_, &rt::ui::ListView::rowActivated, this, [this](int) {
      // If the topic can no longer be read, the dialog stays open for another choice.
      if (logic_->take()) accept();
    });
    connect(view_, &rt::ui::ListView::keyPressed, this,
            [this](int key, Qt::KeyboardModifiers modifiers, const QString&) {
              // Handled here because the key arrives through the list view's signal; the other
              // keys go to the locator.
              if (key == Qt::Key_Escape) return reject();
              logic_->typeAhead(vm::locatorKeyCode(key, modifiers));
            });
    // Shows the page at the name the caller already has, so that the user starts near it.
    logic_->openAt(name);
    view_->table()->setFocus();
  }

  vm::TopicListLogic& logic() { return *logic_; }

  // accept() and reject() both end here, so the place and the column widths are kept after a
  // cancel too. A minimized window keeps its earlier place, as its present one is of no use for
  // the next opening.
  void done(int result) override {
    if (!isMinimized()) vm::storePlace(*this, vm::PositionTable::First, kPlaceSlot);
    view_->storeColumnWidths(vm::listColumns(), kColumnsSlot);
    QDialog::done(result);
  }

 private:
  rt::ui::ListView* view_ = nullptr;
  QPushButton* insert_ = nullptr;
  // Destroyed before the QDialog base deletes view_, so the engine is still there when the logic
  // clears its list.
  std::unique_ptr<vm::TopicListLogic> logic_;
};

// Runs during static initialization and gives the lookup its list, so the lookup need not know
// this window. Names come back cut at 40.
[[maybe_unused]] const bool topicListInstalled = [] {
  vm::setTopicList([](uint32_t& id, std::string& name, uint32_t& count, uint8_t noInsert,
                       const std::string& typed) {
    return CodeList(id, CodeTopic, 40, name, noInsert, count, typed);
  });
  return true;
}();

}  // namespace

// Returns 1 when a topic was chosen. On 0 the caller's id, name and count are left untouched.
uint8_t CodeList(uint32_t& id, uint8_t kind, int32_t length, std::string& name, uint8_t noInsert,
                 uint32_t& count, const std::string& typed) {
  (void)kind;  // topics are the only class that has a list
  uint8_t result = 0;
  CodeListDialog dialog(name, noInsert != 0);
  // name decides where the list opens, while typed is only the start of a topic added with Insert.
  dialog.logic().proposeName(typed);
  {
    rt::ui::ModalScope modal;
    result = dialog.exec() == QDialog::Accepted ? 1 : 0;
  }
  if (result == 1) {
    // COD holds the topic that take() read just before the dialog was accepted.
    std::string chosen = COD.INDEX.clip();
    // A negative length means no cut. With length 10, "Annual reports" comes back as "Annual rep".
    if (length >= 0 && chosen.size() > static_cast<size_t>(length))
      chosen.resize(static_cast<size_t>(length));
    name = chosen;
    id = COD.ID;
    count = COD.COUNT;
  }
  return result;
}
