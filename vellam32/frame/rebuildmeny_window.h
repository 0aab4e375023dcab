// RebuildMenyWindow: the window " Rebuild Utility ", a thin widget over
// RebuildMenu: the logo, the instructions and the buttons "Next ID",
// "Rebuild" and "Abort". Registered as "RebuildMeny" in NotToolsGroup; it
// keeps its place in slot 5 of the second window position table.
#pragma once

#include "runtime/ui/window.h"
#include "vellam32/frame/rebuildmeny.h"

class QPushButton;
class QTextEdit;

namespace v32 {

class RebuildMenyWindow : public rt::ui::Window, private RebuildMenu::Host {
  Q_OBJECT
 public:
  RebuildMenyWindow();

  RebuildMenu& logic() { return logic_; }

 protected:
  void onCloseRequest(int number) override;
  void onUserEvent(int number, int control) override;

 private:
  // RebuildMenu::Host
  bool workerRunning() override;
  void bringWorkerToFront() override;
  bool startWorker() override;
  void postToSelf(int event) override;
  void postToSelfLater(int event) override;
  void postToFrame(int event) override;
  bool closeWorkerGroup() override;
  void setShown(bool shown) override;
  void refresh() override;
  void leave() override;

  QPushButton* button(const char* name, const char* text, const char* tip);

  RebuildMenu logic_;
  QTextEdit* text_ = nullptr;
  QPushButton* nextId_ = nullptr;
  QPushButton* rebuild_ = nullptr;
  QPushButton* abort_ = nullptr;
};

}  // namespace v32
