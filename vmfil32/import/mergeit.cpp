#include "vmfil32/import/mergeit.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/registry.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/store/windowsettings.h"

namespace vm::import {

namespace {
constexpr uint8_t kPlaceSlot = 3;  // of the second window position table, shared with MergeMeny
}

MergeIt::MergeIt(QWidget* parent) : rt::ui::Window(parent), engine_(*this) {
  setObjectName("MergeIt");
  setRegistration(std::string(rt::ui::ImportGroup), "MergeIt");
  setAnswersBringToFront(false);
  setHelpTopic("~Merging_databases");
  setWindowTitle(QStringLiteral(" Merging databases"));

  auto* logo = new QLabel(this);
  logo->setObjectName("logo");
  logo->setPixmap(QApplication::windowIcon().pixmap(48, 48));
  auto* box = new QGroupBox(QStringLiteral("Database Merging"), this);
  auto* grid = new QGridLayout(box);
  panel_ = std::make_unique<ProgressPanel>(box, grid, 0, " Converting from: ", " Converting to: ");
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(logo, 0, Qt::AlignTop);
  layout->addWidget(box, 1);
  connect(panel_->abortButton(), &QPushButton::clicked, this, [this] {
    Busy busy(this);
    engine_.abort();
  });
  vm::restorePlace(*this, vm::PositionTable::Second, kPlaceSlot);
  panel_->abortButton()->setFocus();
}

MergeIt::~MergeIt() { engine_.close(); }

void MergeIt::onOpen() {
  if (started_) return;
  started_ = true;
  if (engine_.open()) engine_.start();
}

void MergeIt::onFirstFocus() { onOpen(); }

void MergeIt::onRefocus() {
  showCounters();
  update();
}

void MergeIt::onTimer() { engine_.tick(); }

void MergeIt::onCloseRequest(int number) {
  if (number != rt::ui::EvCloseDown) {
    engine_.closeRequest();
    return;
  }
  setTimer(false);
  vm::storePlace(*this, vm::PositionTable::Second, kPlaceSlot);
  engine_.close();
  rt::ui::Window::closeWindow();
}

void MergeIt::onUserEvent(int number, int /*control*/) {
  if (number == EvDeferredAction) engine_.closeRequest();
  // EvBringToFront and every other number: no action.
}

void MergeIt::postToDialog(int event) { rt::ui::postEvent(event, 0, std::string("MergeMeny")); }

void MergeIt::postToSelf(int event) { rt::ui::postTo(this, event); }

void MergeIt::setTimer(bool on) { rt::ui::Window::setTimer(on ? 1 : 0); }

void MergeIt::showStatus(const std::string& text) { panel_->showStatus(text); }

void MergeIt::showProgress(double value, double total) { panel_->showProgress(value, total); }

void MergeIt::showCounters() { panel_->showCounters(); }

void MergeIt::showMerging() { panel_->showStoring(" Merging from: ", " Merging to: "); }

void MergeIt::closeWindow() { rt::ui::Window::closeWindow(); }

}  // namespace vm::import
