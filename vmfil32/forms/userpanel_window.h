// UserPanel: the preferences window, a thin widget over PreferencesLogic.
// Eight tabbed pages with live previews of the colours, the fonts and the
// thread tree format, and the save button. Registered as "UserPanel" in
// NotToolsGroup; it keeps its place in slot 13 of the first window table.
#pragma once

#include <array>

#include "runtime/ui/window.h"
#include "vmfil32/forms/userpanel.h"

// Forward declarations suffice because the class holds pointers to these types; code that works
// with the result of pages() must include QTabWidget itself.
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTabWidget;
class QTextEdit;
class QTreeWidget;

namespace vm {

// The Host base is private, so outside code cannot treat the window as a Host; logic_ gets that
// view of it from the constructor.
class UserPanelWindow : public rt::ui::Window, private PreferencesLogic::Host {
  Q_OBJECT
 public:
  explicit UserPanelWindow(QWidget* parent = nullptr);
  ~UserPanelWindow() override;

  // Gives the live object: a value changed through it does not show in the widgets until refresh()
  // runs.
  PreferencesLogic& logic() { return logic_; }
  QTabWidget* pages() const { return pages_; }

 protected:
  void onCloseRequest(int number) override;
  void onRefocus() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // PreferencesLogic::Host
  bool selectDirectory(uint8_t mode, std::string& path, const std::string& caption) override;
  std::optional<int32_t> chooseColor(const std::string& title, int32_t current) override;
  std::optional<FontChoice> chooseFont(const std::string& title, const FontChoice& current) override;
  void postToFrame(int event) override;
  void refresh() override;
  void leave() override;

  // The constructor runs these page builders once, before connectFields() and refresh(), which
  // count on the widget pointers below being set.
  QWidget* defaultsPage();
  QWidget* directoriesPage();
  QWidget* colorsPage();
  QWidget* fontsPage();
  QWidget* treePage();
  QWidget* tasksPage();
  QWidget* optimizePage();
  QWidget* miscPage();
  QPushButton* button(QWidget* parent, const char* name, const char* text, const char* hint);
  QLineEdit* entry(QWidget* parent, const char* name, int length, const char* hint);
  void hint(QWidget* w, const char* text);
  // The return type is deduced from the body in the .cpp file, so uses must stand below that
  // definition there.
  template <class F>
  auto whenIdle(F f);
  void connectFields();
  void connectPages();
  void connectDefaults();
  void connectDirectories();
  void connectDialogButtons();
  void connectSwitches();
  void connectChoices();
  void showPreviews();
  void fillTree(QTreeWidget* tree);
  void fitTrees();
  void colourTabs(QTabBar* bar);
  void acceptTime(QLineEdit* field, bool end);

  PreferencesLogic logic_;
  // True while refresh() fills the widgets. A new slot on a signal that setters also raise, such
  // as toggled or valueChanged, must check it.
  bool refreshing_ = false;
  // The widget pointers here do not own: pages_, for one, is a child of the window and is deleted
  // with it by Qt.
  QTabWidget* pages_ = nullptr;
  QPushButton* save_ = nullptr;
  // " Defaults "
  QLineEdit* defaultDatabase_ = nullptr;
  QPushButton* defaultLookup_ = nullptr;
  // The entries carry the setting's number as item data, which is what gets stored; the position
  // in the list does not matter.
  QComboBox* forumTab_ = nullptr;
  QComboBox* mailDatabase_ = nullptr;
  QComboBox* mailTab_ = nullptr;
  QComboBox* importType_ = nullptr;
  QLineEdit* importPath_ = nullptr;
  QPushButton* importPathButton_ = nullptr;
  // " Directories "
  std::array<QLineEdit*, DirectoryCount> directories_{};
  std::array<QPushButton*, DirectoryCount> directoryButtons_{};
  // " Colors "
  QTabBar* sampleTabs_ = nullptr;
  QLineEdit* readOnlySample_ = nullptr;
  // Row 1 shows the colour for keep and row 2 the one for delete, counted from 0.
  QListWidget* statusSample_ = nullptr;
  std::array<QPushButton*, ColorCount> colorButtons_{};
  // " Fonts "
  QListWidget* listSample_ = nullptr;
  QTreeWidget* fontTreeSample_ = nullptr;
  // Gets the entry font through the search over all line edits in showPreviews(), not by name.
  QLineEdit* entrySample_ = nullptr;
  QTextEdit* textSample_ = nullptr;
  std::array<QPushButton*, FontCount> fontButtons_{};
  // " Thread Tree "
  QComboBox* treeFormat_ = nullptr;
  QTreeWidget* treeSample_ = nullptr;
  QRadioButton* separateTree_ = nullptr;
  // Shows the opposite of separateTree; its partner separateTree_ does the storing.
  QRadioButton* treeWithBrowse_ = nullptr;
  QCheckBox* treeFloating_ = nullptr;
  // "Tasks"
  QCheckBox* exitAfterTask_ = nullptr;
  QLineEdit* blockFrom_ = nullptr;
  QLineEdit* blockTo_ = nullptr;
  QCheckBox* tasksOff_ = nullptr;
  // " Optimize "
  std::array<QButtonGroup*, kSpeedRows> speeds_{};
  QRadioButton* showTimeYes_ = nullptr;
  QRadioButton* showTimeNo_ = nullptr;
  // " Miscellaneous "
  QDoubleSpinBox* delay_ = nullptr;
  QCheckBox* toolTips_ = nullptr;
  // Like timeFormat_ and treeFormat_, a choice here refreshes the window, as the samples depend on
  // it.
  QComboBox* dateFormat_ = nullptr;
  QComboBox* timeFormat_ = nullptr;
  QPushButton* resetWindows_ = nullptr;
  QCheckBox* openMaximized_ = nullptr;
};

}  // namespace vm
