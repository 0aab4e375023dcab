// The message-set window (MessageSetWindow) beside a message browse: by its
// request it exports, prints, classifies or re-marks every message related
// to the browse's current one, with a date filter, progress and Abort. It
// registers as ExportProc, PrintProc, ClassifyProc or StatusProc in
// FindGroup; a thin window over MessageSetLogic, its run driven by its timer.
// Closing it during a run ends the worker's run first (files closed, locks
// released, printed pages sent).
#pragma once

#include <memory>

#include "runtime/ui/window.h"
#include "vellam32/browse/messageset.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace v32 {

class MessageSetWindow : public rt::ui::Window {
 public:
  MessageSetWindow();
  ~MessageSetWindow() override;

  MessageSetLogic& logic() { return *logic_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* abortButton() const { return abort_; }
  QRadioButton* scopeButton(uint8_t scope) const { return scopes_[scope]; }
  QRadioButton* actionButton(uint8_t action) const { return actions_[action]; }
  QComboBox* formatList() const { return formats_; }
  QLineEdit* inBoxEntry() const { return inBox_; }
  QLineEdit* outBoxEntry() const { return outBox_; }
  QLineEdit* topicEntry() const { return topic_; }
  QCheckBox* dateCheck() const { return dateCheck_; }
  QLineEdit* fromEntry() const { return from_; }
  QLineEdit* toEntry() const { return to_; }
  QString statusText() const;
  // The value shown beside a scope.
  QString shownText(uint8_t scope) const;

 protected:
  void onOpen() override;
  void onRefocus() override;
  void onTimer() override;
  void onUserEvent(int number, int control) override;
  void onClosing() override;

 private:
  QWidget* makeExportPanel();
  QWidget* makeLogoPanel();
  QWidget* makeTopicPanel();
  QWidget* makeStatusPanel();
  QGroupBox* makeScopes();
  QGroupBox* makeDates();
  void showFormat();
  void showContext();
  bool checkName(QLineEdit* entry);
  void lookUpTopic(bool forceList);
  void start();
  void setIdle(bool enableGroups);
  std::string browseName() const;

  std::unique_ptr<MessageSetLogic> logic_;
  QRadioButton* scopes_[10] = {};
  QLabel* shown_[10] = {};
  QRadioButton* actions_[9] = {};
  QComboBox* formats_ = nullptr;
  QLabel* inBoxPrompt_ = nullptr;
  QLabel* outBoxPrompt_ = nullptr;
  QLineEdit* inBox_ = nullptr;
  QLineEdit* outBox_ = nullptr;
  QCheckBox* hardCR_ = nullptr;
  QLineEdit* wrap_ = nullptr;
  QLineEdit* topic_ = nullptr;
  QCheckBox* dateCheck_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QWidget* panel_ = nullptr;
  QGroupBox* scopeGroup_ = nullptr;
  QGroupBox* dateGroup_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* abort_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace v32
