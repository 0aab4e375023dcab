// SearchWz: the window of the word index setup wizard, a thin widget over
// SetupWizardLogic: a tab sheet of six pages, each with its instruction box
// and its Back, Next (or Finish) and Cancel buttons; the word rules page
// holds the grid of the 256 characters and the saved rule sets. Registered
// as "SearchWz" in NotToolsGroup; it keeps its place in slot 22 of the
// second window table and does not answer the bring-to-front event.
#pragma once

#include "runtime/ui/window.h"
#include "vmfil32/wordindex/setupwizard.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTreeWidget;

namespace vm::words {

class RuleGridModel;

class SetupWizardWindow : public rt::ui::Window, private SetupWizardLogic::Host {
  Q_OBJECT
 public:
  explicit SetupWizardWindow(QWidget* parent = nullptr);
  ~SetupWizardWindow() override;

  SetupWizardLogic& logic() { return logic_; }
  QTabWidget* tabs() const { return tabs_; }
  QTableView* ruleView() const { return rules_; }
  // Clicks the grid's cell of a character code (column: RuleColumn).
  void clickRule(uint8_t code, RuleColumn column);

 protected:
  void onOpen() override;
  void onTimer() override;
  void onCloseRequest(int number) override;
  void onRefocus() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // SetupWizardLogic::Host
  void postToFrame(int event) override;
  void refresh() override;
  void focusSets() override;
  void deleting(bool on) override;
  void leave() override;

  QWidget* buildPage(SetupPage page);
  QWidget* pageControls(SetupPage page, QWidget* parent);
  QWidget* welcomeControls(QWidget* parent);
  QWidget* ruleControls(QWidget* parent);
  QGroupBox* rulesGroup(QWidget* parent);
  QGroupBox* setsGroup(QWidget* parent);
  QGroupBox* legendGroup(QWidget* parent);
  QWidget* pauseControls(QWidget* parent);
  QCheckBox* checkBox(QWidget* parent, SetupBox box, const char* text, const char* tip);
  void connectButtons();
  void refreshSets();
  void acceptPause();

  SetupWizardLogic logic_;
  bool refreshing_ = false;
  QTabWidget* tabs_ = nullptr;
  QLabel* indexed_ = nullptr;
  QCheckBox* boxes_[kSetupBoxes] = {};
  QTableView* rules_ = nullptr;
  RuleGridModel* model_ = nullptr;
  QTreeWidget* sets_ = nullptr;
  QPushButton* save_ = nullptr;
  QLabel* saveStatus_ = nullptr;
  QSpinBox* pause_ = nullptr;
  QPushButton* back_[kSetupPages] = {};
  QPushButton* next_[kSetupPages] = {};  // "&Finish" on the last page
  QPushButton* cancel_[kSetupPages] = {};
};

}  // namespace vm::words
