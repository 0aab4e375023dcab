// ImportMeny: the window of the Import Wizard, a thin widget over
// ImportWizard. A tab sheet of six pages turned by the buttons only, the
// instructions box, and "Cancel". Started through SemaFore code 201.
#pragma once

#include <functional>

#include "runtime/ui/window.h"
#include "vmfil32/import/wizard.h"

class QAbstractButton;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTextEdit;

namespace vm::import {

// The window the wizard starts as its import window. The default is the
// import window ImportIt over the readers installed for the program.
using ImportWindowFactory = std::function<rt::ui::Window*()>;
void setImportWindowFactory(ImportWindowFactory factory);

class ImportMeny : public rt::ui::Window, private ImportWizard::Host {
  Q_OBJECT
 public:
  explicit ImportMeny(QWidget* parent = nullptr);
  ~ImportMeny() override;

  ImportWizard& wizard() { return wizard_; }

 protected:
  void onOpen() override;
  void onCloseRequest(int number) override;
  void onUserEvent(int number, int control) override;

 private:
  // ImportWizard::Host
  uint8_t selectDir(uint8_t mode, uint8_t masksOptional, const std::string& caption) override;
  bool startImport() override;
  bool importRunning() override;
  void postToImport(int event) override;
  void postToFrame(int event) override;
  void postToSelf(int event) override;
  bool closeImportGroup() override;
  void setShown(bool shown) override;
  void refresh() override;
  void leave() override;

  // The pages: each group of controls in a function of its own.
  QWidget* buildPage(int page);
  QHBoxLayout* pageButtons(int page);
  void welcomeControls(QWidget* page, QGridLayout* grid);
  void typeControls(QWidget* page, QGridLayout* grid);
  void kindsControls(QWidget* page, QGridLayout* grid);
  void targetControls(QWidget* page, QGridLayout* grid);
  void methodControls(QWidget* page, QGridLayout* grid);
  void filesControls(QWidget* page, QGridLayout* grid);
  void optionsControls(QWidget* page, QGridLayout* grid);
  QPushButton* button(const char* name, const char* text, const char* tip);

  // The wiring of the controls to the wizard.
  std::function<void()> busy(std::function<void()> f);
  void connectPages();
  void connectButtons();
  void connectChoices();
  void lookUpMail();
  void lookUpForum();
  void lookUpTopic(uint8_t alwaysList);
  void onKindsNext();
  void onStart();

  ImportWizard wizard_;
  bool refreshing_ = false;
  QStackedWidget* pages_ = nullptr;
  QGroupBox* instructionsBox_ = nullptr;
  QTextEdit* instructions_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QCheckBox* saveSession_ = nullptr;
  QListWidget* types_ = nullptr;
  QCheckBox* mail_ = nullptr;
  QLineEdit* mailEntry_ = nullptr;
  QPushButton* mailLookup_ = nullptr;
  QCheckBox* forum_ = nullptr;
  QLineEdit* forumEntry_ = nullptr;
  QPushButton* forumLookup_ = nullptr;
  QCheckBox* news_ = nullptr;
  QRadioButton* filterAll_ = nullptr;
  QRadioButton* filterNone_ = nullptr;
  QRadioButton* methods_[3] = {};
  QLabel* directoryPrompt_ = nullptr;
  QLineEdit* directory_ = nullptr;
  QLabel* filePrompt_ = nullptr;
  QLineEdit* second_ = nullptr;
  QPushButton* select_ = nullptr;
  QCheckBox* reimport_ = nullptr;
  QCheckBox* topic_ = nullptr;
  QLineEdit* topicEntry_ = nullptr;
  QPushButton* topicLookup_ = nullptr;
  QPushButton* next_[5] = {};  // "&Next" of pages 0 to 4
  QPushButton* back_[6] = {};  // "&Back" of pages 1 to 5
  QPushButton* start_ = nullptr;
};

}  // namespace vm::import
