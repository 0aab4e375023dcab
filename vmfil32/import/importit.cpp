/*
 * Runs an import in its own window: the window's job calls start, tick and close the engine, and
 * the engine calls back through its Host side to refresh the counters, post events to the wizard
 * and end the job. On EvCloseDown the window goes only once the engine's closeDown agrees; other
 * close requests are just handed to the engine.
 */
#include "vmfil32/import/importit.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/registry.h"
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

// Keeps the value within what the 16-bit slot can hold, so the cast cannot wrap: 3000 is stored as
// 2000, -40 as -1.
int16_t slotValue(int v) { return static_cast<int16_t>(std::clamp(v, -1, 2000)); }

}  // namespace

ImportIt::ImportIt(ReaderFactory readers, QWidget* parent)
    : PanelWindow(Start::OnOpenOrFocus, parent), engine_(*this, std::move(readers)) {
  engine_.setStoring(std::make_unique<StoringPass>());
  setRegistration("ImportGroup", "ImportIt");
  engine_.setBatchResult(StoreBatchResult);  // the result of a scheduled run's import
  setAnswersBringToFront(false);
  setHelpTopic("~Importing_Mail_and_Messages");
  setWindowTitle(rt::toQt(Mem.DoTask != TaskIdle ? "Scheduled import" : " Import Wizard"));

  auto* grid = new QGridLayout;
  heading_ = new QLabel(rt::toQt(ImportTypeName.clip() + " Import Processing"), this);
  grid->addWidget(heading_, 0, 0, 1, 2);
  makePanel(this, grid, 1, " Converting from: ", " Converting to: ", [this] { engine_.abort(); });
  setLayout(grid);

  vm::restorePlace(*this, vm::PositionTable::First, kImportSlot);

  // Opened only after makePanel, since the engine's calls to showCounters use the panel.
  engine_.open();
  panel().abortButton()->setFocus();
}

// After leave() this closes the engine a second time, so ImportEngine::close must bear being
// repeated.
ImportIt::~ImportIt() { engine_.close(); }

void ImportIt::startJob() { engine_.start(); }

void ImportIt::tickJob() { engine_.tick(); }

void ImportIt::closeJob(int number) {
  if (number == rt::ui::EvCloseDown) {
    if (!engine_.closeDown()) return;
    // An iconized window keeps the place stored before.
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

void ImportIt::deferredJob() { engine_.closeRequest(); }

void ImportIt::leave() {
  engine_.close();
  rt::ui::Window::closeWindow();
}

void ImportIt::postToWizard(int event) { rt::ui::postEvent(event, 0, std::string("ImportMeny")); }

void ImportIt::showCounters() {
  panel().showCounters();
  // The labels change once, at the first refresh that finds the engine storing.
  if (!storingShown_ && engine_.state() == StateStoring) {
    storingShown_ = true;
    panel().showStoring(" Importing from: ", " Importing to: ");
  }
}

void ImportIt::jobEnded() { closeWindow(); }

}  // namespace vm::import
