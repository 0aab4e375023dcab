#include "vmfil32/import/importit.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/storing.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/tasks/nexttask.h"

namespace vm::import {

namespace {

constexpr int kImportSlot = 17;  // shared with the wizard

int16_t slotValue(int v) { return static_cast<int16_t>(std::clamp(v, -1, 2000)); }

}  // namespace

ImportIt::ImportIt(ReaderFactory readers, QWidget* parent)
    : rt::ui::Window(parent), engine_(*this, std::move(readers)) {
  engine_.setStoring(std::make_unique<StoringPass>());
  setRegistration("ImportGroup", "ImportIt");
  engine_.setBatchResult(StoreBatchResult);  // the result of a scheduled run's import
  setAnswersBringToFront(false);
  setHelpTopic("~Importing_Mail_and_Messages");
  setWindowTitle(rt::toQt(Mem.DoTask != TaskIdle ? "Scheduled import" : " Import Wizard"));

  auto* grid = new QGridLayout;
  heading_ = new QLabel(rt::toQt(ImportTypeName.clip() + " Import Processing"), this);
  grid->addWidget(heading_, 0, 0, 1, 2);
  panel_ = std::make_unique<ProgressPanel>(this, grid, 1, " Converting from: ", " Converting to: ");
  setLayout(grid);
  connect(panel_->abortButton(), &QPushButton::clicked, this, [this] {
    Busy busy(this);
    engine_.abort();
  });

  vm::restorePlace(*this, vm::PositionTable::First, kImportSlot);

  engine_.open();
  panel_->abortButton()->setFocus();
}

ImportIt::~ImportIt() { engine_.close(); }

void ImportIt::onOpen() {
  if (!started_) {
    started_ = true;
    engine_.start();
  }
}

void ImportIt::onFirstFocus() { onOpen(); }

void ImportIt::onRefocus() {
  showCounters();
  update();
}

void ImportIt::onTimer() { engine_.tick(); }

void ImportIt::onCloseRequest(int number) {
  if (number == rt::ui::EvCloseDown) {
    if (!engine_.closeDown()) return;
    if (!isIconized()) {
      QRect du = geometryDu();
      WinSlot slot{slotValue(du.x()), slotValue(du.y()), slotValue(du.width()),
                   slotValue(du.height())};
      WindowPos(LayoutStore, kImportSlot, &slot);
    }
    leave();
    return;
  }
  engine_.closeRequest();
}

void ImportIt::onUserEvent(int number, int /*control*/) {
  if (number == EvDeferredAction) engine_.closeRequest();
  // EvBringToFront and every other number: no action.
}

void ImportIt::leave() {
  engine_.close();
  rt::ui::Window::closeWindow();
}

void ImportIt::postToWizard(int event) { rt::ui::postEvent(event, 0, std::string("ImportMeny")); }

void ImportIt::postToSelf(int event) { rt::ui::postTo(this, event); }

void ImportIt::setTimer(bool on) { rt::ui::Window::setTimer(on ? 1 : 0); }

void ImportIt::showStatus(const std::string& text) { panel_->showStatus(text); }

void ImportIt::showProgress(double value, double total) { panel_->showProgress(value, total); }

void ImportIt::showCounters() {
  panel_->showCounters();
  if (!storingShown_ && engine_.state() == StateStoring) {
    storingShown_ = true;
    panel_->showStoring(" Importing from: ", " Importing to: ");
  }
}

void ImportIt::closeWindow() { rt::ui::Window::closeWindow(); }

}  // namespace vm::import
