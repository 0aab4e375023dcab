// RebuildMenyWindow: the window " Rebuild Utility ", a thin widget over
// RebuildMenu: the logo, the instructions and the buttons "Next ID",
// "Rebuild" and "Abort". Registered as "RebuildMeny" in NotToolsGroup; it
// keeps its place in slot 5 of the second window position table.
#pragma once

#include "vellam32/frame/rebuildmeny.h"
#include "vmfil32/import/starter_window.h"

class QPushButton;
class QTextEdit;

namespace v32 {

class RebuildMenyWindow : public vm::import::StarterWindow {
  Q_OBJECT
 public:
  RebuildMenyWindow();

  RebuildMenu& logic() { return logic_; }

 protected:
  void onCloseRequest(int number) override;
  void onUserEvent(int number, int control) override;

 private:
  // RebuildMenu::Host; the rest is the StarterWindow's.
  bool startWorker() override;
  void refresh() override;

  QPushButton* button(const char* name, const char* text, const char* tip);

  RebuildMenu logic_;
  QTextEdit* text_ = nullptr;
  QPushButton* nextId_ = nullptr;
  QPushButton* rebuild_ = nullptr;
  QPushButton* abort_ = nullptr;
};

}  // namespace v32
