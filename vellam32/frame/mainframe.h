// The main frame's window: the program's MDI application window with its
// menu bar, toolbar and status bar. A thin layer over FrameLogic, which
// decides what each choice and event does; this window shows the logic's
// states, opens at its stored place, runs the one-second clock of the status
// bar and saves the window positions and column widths when it closes.
#pragma once

#include <QString>
#include <cstdint>
#include <map>

#include "runtime/ui/framewindow.h"
#include "vellam32/frame/framelogic.h"

class QAction;
class QLabel;
class QMenu;
class QShortcut;
class QTimer;
class QToolBar;

namespace v32 {

class MainFrameWindow : public rt::ui::FrameWindow, public FrameHost {
  Q_OBJECT

 public:
  explicit MainFrameWindow(uint8_t startResult);
  ~MainFrameWindow() override;

  // The frame that runs now, or nullptr.
  static MainFrameWindow* current();

  // OpenFrame: opens maximized or at its stored place, starts the clock and
  // lets the logic find the active database.
  void openFrame();

  FrameLogic& logic() { return logic_; }
  QAction* itemAction(int item) const;
  QAction* buttonAction(int button) const;
  QMenu* personsMenu() const { return personsMenu_; }
  QMenu* classifyPopup() const { return classifyPopup_; }
  QToolBar* toolBar() const { return toolBar_; }
  QString dateZone() const;
  QString timeZone() const;

  // ShowStatusDateTime: status-bar zones 3 and 4.
  void ShowStatusDateTime();
  // The browses give the filter buttons (2000-2002) their message and tip;
  // every title update clears them.
  void setFilterButtonHint(int button, const QString& message, const QString& tip);

 protected:
  void onEvent(int number, int control) override;
  void changeEvent(QEvent* e) override;

 private:
  // FrameHost
  void post(int number, int control) override;
  void postLater(int number, int control) override;
  void later(std::function<void()> work) override;
  void statesChanged() override;
  void titleChanged() override;
  void personsTextsChanged() override;
  void runStandard(FrameItem item) override;
  void showHelpTopic(const std::string& topic) override;
  ChildInfo activeChildInfo() const override;
  void CloseFrame() override;

  void buildMenus();
  void buildToolBar();
  void buildWindowMenu(QMenu* menu);
  QAction* addItem(QMenu* menu, FrameItem item);
  void choose(int control);

  FrameLogic logic_;
  std::map<int, QAction*> items_;
  std::map<int, QAction*> buttons_;
  QMenu* personsMenu_ = nullptr;
  QMenu* classifyPopup_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QLabel* dateZone_ = nullptr;
  QLabel* timeZone_ = nullptr;
  QTimer* clock_ = nullptr;
  QShortcut* help_ = nullptr;
};

// The frame procedure: InitProgram, then the frame until it closes. Returns
// when the program is to end.
void MainFrame();

// The program's main block.
int ProgramStart(int argc, char** argv);

}  // namespace v32
