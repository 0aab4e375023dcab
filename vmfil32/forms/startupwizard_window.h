// StartUpWizard: the window of the start-up wizard, a thin widget over
// StartUpWizardLogic: four pages turned by their buttons, with the
// instruction box below them. Registered as "StartUpWizard" in
// NotToolsGroup; it keeps its place in slot 17 of the first window table.
#pragma once

#include "runtime/ui/window.h"
#include "vmfil32/forms/startupwizard.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;

namespace vm {

class StartUpWizardWindow : public rt::ui::Window, private StartUpWizardLogic::Host {
  Q_OBJECT
 public:
  explicit StartUpWizardWindow(QWidget* parent = nullptr);

  StartUpWizardLogic& logic() { return logic_; }

 protected:
  void onCloseRequest(int number) override;
  void onRefocus() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // StartUpWizardLogic::Host
  bool selectDirectory(std::string& path, const std::string& caption) override;
  bool addMailDatabase(uint32_t& nextDir, uint32_t& id, std::string& name) override;
  void postToFrame(int event) override;
  void refresh() override;
  void leave() override;

  QWidget* buildPage(int page);
  QPushButton* button(QWidget* parent, const QString& name, const char* text, const char* tip);
  void connectPages();
  void acceptType();
  void acceptMailName();
  void mailNext();

  StartUpWizardLogic logic_;
  bool refreshing_ = false;
  QStackedWidget* pages_ = nullptr;
  QGroupBox* instructionsBox_ = nullptr;
  QTextEdit* instructions_ = nullptr;
  QComboBox* type_ = nullptr;
  QLineEdit* path_ = nullptr;
  QPushButton* pathButton_ = nullptr;
  QLineEdit* mailName_ = nullptr;
  QPushButton* next_[3] = {};  // "&Next" of pages 0 to 2
  QPushButton* back_[4] = {};  // "&Back" of pages 1 to 3
  QPushButton* cancel_ = nullptr;
  QPushButton* start_ = nullptr;
};

}  // namespace vm
