// ShowAliasWindow: the window " Show Alias Address Strings", registered as
// "ShowAlias" in NotToolsGroup, a thin window over AliasSwap: the person's
// current address, the list of its alias addresses, Swap and Save. It
// keeps its place in slot 19 of the second window position table.
#pragma once

#include <memory>

#include "runtime/ui/window.h"
#include "vellam32/maintenance/aliases.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace v32 {

class ShowAliasWindow : public rt::ui::Window {
 public:
  ShowAliasWindow();
  ~ShowAliasWindow() override;

  vm::maintenance::AliasSwap& logic() { return *logic_; }
  QLineEdit* currentField() const { return current_; }
  QListWidget* list() const { return list_; }
  QPushButton* swapButton() const { return swap_; }
  QPushButton* saveButton() const { return save_; }

 protected:
  void onClosing() override;

 private:
  void display();

  std::unique_ptr<vm::maintenance::AliasSwap> logic_;
  QGroupBox* person_ = nullptr;
  QLineEdit* current_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* swap_ = nullptr;
  QPushButton* save_ = nullptr;
};

// Show Alias of the persons browse for the person in PER (PLINK open):
// an alias window that runs, for whichever person, comes to the front as
// it is; otherwise the window starts with the person's alias addresses.
// False (after a beep) when the person has none besides its own.
bool showAliasWindow();

}  // namespace v32
