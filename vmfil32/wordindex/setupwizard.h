// The word index setup wizard SearchWz ("Word Index Setup Wizard"): six
// pages in which the user sets the word index options (index numbers, the
// footers of forum and newsgroup messages, common words to the stop list,
// the search pause) and edits the word rules in a grid of the 256
// characters. Finish saves the options of every page; Cancel saves nothing.
//
// New word rules make every word index invalid, so "Save && Reindex"
// deletes the word index of every database and saves the rules in one
// action: first the indexes go (each removal is safe under the old rules as
// well), then the rules are put in memory and written to the control file,
// so that the rules stored, the rules in use and the indexes agree whatever
// the user does next. It is refused while an indexing run works or any
// database's word index is open (a search, a browse, another user).
//
// SetupWizardLogic is the logic without a screen; the window
// (setupwizard_window.h) is its Host.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vmfil32/wordindex/database_indexes.h"
#include "vmfil32/wordindex/rulegrid.h"

namespace vm::words {

enum SetupPage : uint8_t {
  SetupWelcome = 0,
  SetupNumbers = 1,
  SetupFooters = 2,
  SetupWordRules = 3,
  SetupCommonWords = 4,
  SetupSearchPause = 5,
};
inline constexpr int kSetupPages = 6;

// The check boxes of the pages.
enum SetupBox : uint8_t {
  BoxIndexNumbers,   // " Index Numbers "
  BoxForumFooters,   // " Forum messages " under " Do not index signature blocks/footers"
  BoxNewsFooters,    // " Newsgroup messages " under the same
  BoxMailCommon,     // " Mail databases " under " Automatically add common words to stop list "
  BoxForumCommon,    // " Forum databases "
  BoxNewsCommon,     // " Newsgroup databases "
};
inline constexpr int kSetupBoxes = 6;

// The least search pause the wizard accepts.
inline constexpr int32_t kLeastSearchPause = 1000;

class SetupWizardLogic {
 public:
  class Host {
   public:
    virtual ~Host() = default;
    virtual void postToFrame(int event) = 0;
    // The logic changed what the window shows.
    virtual void refresh() = 0;
    // Save && Reindex without a set chosen: the saved-sets list takes the focus.
    virtual void focusSets() = 0;
    // The removal of the indexes starts (a tick is wanted) or has ended.
    virtual void deleting(bool on) = 0;
    // The window ends: position stored, registration removed, closed.
    virtual void leave() = 0;
  };

  explicit SetupWizardLogic(Host& host);
  ~SetupWizardLogic();

  // Reads the options and looks at every database's word index. False,
  // after the box, when the options cannot be read ("Config Problem") or
  // another user's indexing run holds a word index ("Word Index Busy"):
  // the wizard does not open, and close() is all that is left to do.
  bool open();
  // Leaves (Finish, Cancel, the close box): the frame is told the databases
  // changed; the position is stored and the window closes.
  void close();

  SetupPage page() const { return page_; }
  // The page chosen by its tab or by Back and Next; the word rules page
  // loads the grid from the tables in memory.
  void goTo(SetupPage page);
  void next();
  void back();
  static uint8_t menuText(SetupPage page);  // GetMenuText 32 to 37
  static const char* caption(SetupPage page);
  int indexedDatabases() const { return indexed_; }

  bool checked(SetupBox box) const;
  void setChecked(SetupBox box, bool on);

  int32_t searchPause() const { return pause_; }
  // The field is entered, and its value accepted: a value below 1,000 is
  // refused (false) and the value it had when entered comes back, or 1,000
  // when that was lower too.
  void enterSearchPause();
  bool acceptSearchPause(int32_t value);

  // The rule grid and the saved sets (names() lists them, "Current
  // Selection" first); chooseSet() loads another set than the one shown.
  const RuleGrid& grid() const { return grid_; }
  const std::vector<std::string>& setNames() const { return setNames_; }
  void chooseSet(const std::string& name);
  // No set chosen in the list (the window's list lost its selection).
  void clearSetChoice() { setChosen_ = false; }
  bool setChosen() const { return setChosen_; }
  bool toggleRule(uint8_t code, RuleColumn column);

  // "Save && Reindex": see the file's comment. Returns at once; when the
  // indexes are being removed, tick() carries it on.
  void saveAndReindex();
  bool deletingIndexes() const { return deletion_ != nullptr; }
  // The removal step of a timer tick.
  void tick();
  // What the word rules page shows under its button: the removal under
  // way, or what the last Save && Reindex did.
  const std::string& saveStatus() const { return saveStatus_; }

  // "&Finish": sets and saves the options, then leaves ("Not Saved" when
  // they could not be saved). Refused while the indexes are being removed.
  void finish();
  // "&Cancel" and the close box: leaves without saving anything (what Save
  // && Reindex did stays done). Refused while the indexes are being removed.
  void cancel();

 private:
  bool refusedWhileBusy(const std::vector<DatabaseIndex>& indexes);
  bool confirmed(const std::vector<DatabaseIndex>& indexes) const;
  void deletionEnded();
  void applyRules();
  void recount();

  Host& host_;
  SetupPage page_ = SetupWelcome;
  std::array<uint8_t, kSetupBoxes> values_{};  // the LPVars item values, by SetupBox
  int32_t pause_ = 10000;
  int32_t pauseOnEntry_ = 10000;
  int indexed_ = 0;
  RuleGrid grid_;
  std::vector<std::string> setNames_;
  bool setChosen_ = true;
  std::unique_ptr<IndexDeletion> deletion_;
  std::string saveStatus_;
  bool busyRaised_ = false;
  bool left_ = false;
};

}  // namespace vm::words
