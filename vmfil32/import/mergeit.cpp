/*
 * Builds the progress window of a merge and passes its start, timer and close calls on to the
 * merge engine. The engine answers through the host methods, which refresh the panel, post events
 * to the dialog and close the window once the job has ended. Both directions share the one engine
 * held by the window.
 */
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

MergeIt::MergeIt(QWidget* parent) : PanelWindow(Start::OnOpenOrFocus, parent), engine_(*this) {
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
  makePanel(box, grid, 0, " Converting from: ", " Converting to: ", [this] { engine_.abort(); });
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(logo, 0, Qt::AlignTop);
  layout->addWidget(box, 1);
  vm::restorePlace(*this, vm::PositionTable::Second, kPlaceSlot);
  panel().abortButton()->setFocus();
}

MergeIt::~MergeIt() { engine_.close(); }

void MergeIt::startJob() {
  if (engine_.open()) engine_.start();
}

void MergeIt::tickJob() { engine_.tick(); }

void MergeIt::closeJob(int number) {
  // Any number but EvCloseDown is only passed to the engine as a request, and the window stays
  // open here.
  if (number != rt::ui::EvCloseDown) {
    engine_.closeRequest();
    return;
  }
  // The timer stops before the engine is closed, so that no later tick steps a closed engine.
  runTimer(false);
  vm::storePlace(*this, vm::PositionTable::Second, kPlaceSlot);
  engine_.close();
  closeWindow();
}

void MergeIt::deferredJob() { engine_.closeRequest(); }

// The event is addressed by name, so this string must match the one MergeMenyWindow registers
// under.
void MergeIt::postToDialog(int event) { rt::ui::postEvent(event, 0, std::string("MergeMeny")); }

void MergeIt::showCounters() { panel().showCounters(); }

void MergeIt::showMerging() { panel().showStoring(" Merging from: ", " Merging to: "); }

void MergeIt::jobEnded() { closeWindow(); }

}  // namespace vm::import
