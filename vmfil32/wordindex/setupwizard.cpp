/*
 * Keeps the wizard's choices in memory and carries them out on request, telling its Host what to
 * show. open() loads the options and raises the busy state, the page and control calls change only
 * members, and finish() writes the options while cancel() drops them; both end in close(). The
 * word rules take their own path: saveAndReindex() checks and asks, then either applies the grid
 * at once or starts an IndexDeletion that tick() advances until deletionEnded() applies the rules
 * or leaves them. While deletion_ is set, saving, finishing and cancelling are refused.
 */
#include "vmfil32/wordindex/setupwizard.h"

#include "runtime/ui/message.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/store/wordrules.h"
#include "vmfil32/tasks/nexttask.h"

namespace vm::words {
namespace {

using rt::ui::Icon;

struct PageText {
  uint8_t menuText;  // GetMenuText
  const char* caption;
};

const PageText kPages[kSetupPages] = {
    {32, ""},
    {33, " Instructions for indexing of numbers "},
    {34, " Instructions for indexing of message headers/footers "},
    {35, " Instructions for defining words to index "},
    {36, " Instructions for building the list of non indexed words"},
    {37, " Instructions for setting search pause behaviour"},
};

// Each check box stores one option: `checkedValue` when checked, else
// `uncheckedValue`. The footer boxes ask not to index, so they store 0
// (footers not indexed) when checked.
struct BoxItem {
  WordOptionItem item;
  uint8_t checkedValue;
  uint8_t uncheckedValue;
};

// In SetupBox order, since the box number is the index here and in values_.
const BoxItem kBoxes[kSetupBoxes] = {
    {WordIndexNumbers, 1, 0},   {WordForumFooters, 0, 1},   {WordNewsFooters, 0, 2},
    {WordMailStopWords, 1, 0},  {WordForumStopWords, 1, 0}, {WordNewsStopWords, 1, 0},
};

constexpr const char* kBusyCaption = "Word Index Busy";

// Callers pass a dummy for the value an item does not use: the boxes use the byte, the search
// pause the long. The text is dropped.
bool option(uint8_t op, uint8_t item, uint8_t& byteValue, int32_t& longValue) {
  std::string text;
  return LPVars(op, item, text, byteValue, longValue) != 0;
}

}  // namespace

SetupWizardLogic::SetupWizardLogic(Host& host) : host_(host) {}

// Lowers the busy state when close() never ran; after close() busyRaised_ is false, so it is not
// lowered twice.
SetupWizardLogic::~SetupWizardLogic() {
  if (busyRaised_) NextTask(TaskOpBusyDown);
}

uint8_t SetupWizardLogic::menuText(SetupPage page) { return kPages[page].menuText; }
const char* SetupWizardLogic::caption(SetupPage page) { return kPages[page].caption; }

bool SetupWizardLogic::open() {
  bool read = true;
  int32_t unusedLong = 0;
  // The &= does not short-circuit, so each option is read even after one has failed.
  for (int b = 0; b < kSetupBoxes; ++b) read &= option(DirGet, kBoxes[b].item, values_[b], unusedLong);
  uint8_t unusedByte = 0;
  read &= option(DirGet, WordSearchPause, unusedByte, pause_);
  pauseOnEntry_ = pause_;
  if (!read) {
    rt::ui::message("Unable to read configuration file.", "Config Problem", Icon::Exclamation);
    return false;
  }
  GlobalRequest = 0;
  GlobalResponse = 0;
  const std::vector<DatabaseIndex> indexes = databaseIndexes();
  for (const DatabaseIndex& d : indexes)
    if (d.stand == IndexStand::HeldElsewhere) {
      rt::ui::message("The word index of [" + d.name + "] is being built by another user.|The " +
                          "Word Index Setup Wizard cannot be used now.",
                      kBusyCaption, Icon::Exclamation);
      return false;
    }
  indexed_ = indexedCount(indexes);
  // Raised only after the last early return, so a wizard that did not open has nothing to lower in
  // close().
  NextTask(TaskOpBusyUp);
  busyRaised_ = true;
  return true;
}

void SetupWizardLogic::close() {
  if (left_) return;
  // Set before the calls out, so that a second close(), even one made from inside them, does
  // nothing.
  left_ = true;
  if (busyRaised_) NextTask(TaskOpBusyDown);
  busyRaised_ = false;
  host_.postToFrame(EvDatabasesChanged);
  host_.leave();
}

void SetupWizardLogic::goTo(SetupPage page) {
  page_ = page;
  if (page == SetupWordRules) {
    setNames_ = RuleGrid::setNames();
    // Entering the page starts from the tables again, so grid edits not yet saved are lost when
    // the user leaves the page and returns.
    grid_.load(kCurrentRuleSet);
    setChosen_ = true;
  }
  host_.refresh();
}

void SetupWizardLogic::next() {
  if (page_ + 1 < kSetupPages) goTo(static_cast<SetupPage>(page_ + 1));
}

void SetupWizardLogic::back() {
  if (page_ > SetupWelcome) goTo(static_cast<SetupPage>(page_ - 1));
}

bool SetupWizardLogic::checked(SetupBox box) const {
  // Tests for zero rather than for the exact value: a news footer value of 0 shows as checked,
  // while 1 and 2 both show as unchecked.
  return kBoxes[box].checkedValue != 0 ? values_[box] != 0 : values_[box] == 0;
}

void SetupWizardLogic::setChecked(SetupBox box, bool on) {
  values_[box] = on ? kBoxes[box].checkedValue : kBoxes[box].uncheckedValue;
}

void SetupWizardLogic::enterSearchPause() { pauseOnEntry_ = pause_; }

bool SetupWizardLogic::acceptSearchPause(int32_t value) {
  if (value >= kLeastSearchPause) {
    pause_ = value;
    return true;
  }
  // Entered at 10000, a typed 500 gives 10000 back; entered at 800, it gives 1000.
  pause_ = pauseOnEntry_ >= kLeastSearchPause ? pauseOnEntry_ : kLeastSearchPause;
  return false;
}

void SetupWizardLogic::chooseSet(const std::string& name) {
  setChosen_ = true;
  // Choosing the set already shown does not reload it, which would throw away the edits made to
  // it.
  if (name != grid_.setName()) grid_.load(name);
  host_.refresh();
}

bool SetupWizardLogic::toggleRule(uint8_t code, RuleColumn column) {
  return grid_.toggle(code, column);
}

void SetupWizardLogic::saveAndReindex() {
  if (deletion_) return;
  if (!setChosen_) {
    host_.focusSets();
    return;
  }
  if (!grid_.differsFromTables()) {
    rt::ui::message("Nothing has changed!|No save needed.", "No Changes");
    return;
  }
  const std::vector<DatabaseIndex> indexes = databaseIndexes();
  // With a database indexed, every index there is goes; with none, none does.
  std::vector<DatabaseIndex> doomed;
  if (indexedCount(indexes) > 0)
    for (const DatabaseIndex& d : indexes)
      if (d.stand != IndexStand::Missing) doomed.push_back(d);
  // The refusals come first, so the user is not asked to confirm what cannot be done; nothing has
  // changed yet if either stops it.
  if (refusedWhileBusy(doomed) || !confirmed(doomed)) return;
  if (doomed.empty()) {
    applyRules();
    return;
  }
  // From here deletion_ being set is the sign that a removal is under way; the rules are applied
  // only when it has ended well.
  deletion_ = std::make_unique<IndexDeletion>(std::move(doomed));
  saveStatus_ = "Deleting the word indexes...";
  host_.deleting(true);
  host_.refresh();
}

bool SetupWizardLogic::refusedWhileBusy(const std::vector<DatabaseIndex>& doomed) {
  // An indexing run would go on with words split by other rules than the
  // ones its index was begun with.
  if (IndexingInProgress != 0) {
    rt::ui::message("The word index is being built right now.|The new word rules can be saved "
                    "when indexing is done.",
                    kBusyCaption, Icon::Exclamation);
    return true;
  }
  for (const DatabaseIndex& d : doomed)
    if (indexInUse(d)) {
      rt::ui::message("The word index of [" + d.name + "] is in use: a search, a message " +
                          "browse or an indexing run has it open.|The new word rules can be " +
                          "saved when it is closed.",
                      kBusyCaption, Icon::Exclamation);
      return true;
    }
  return false;
}

bool SetupWizardLogic::confirmed(const std::vector<DatabaseIndex>& doomed) const {
  using rt::ui::ButtonCancel;
  using rt::ui::ButtonYes;
  rt::ui::MessageBox save{"Save Word Definition",
                          "This will save the set: |" + grid_.setName() +
                              "|as your current word definition.|Is that what you want to do?",
                          Icon::Question, ButtonYes | ButtonCancel, ButtonCancel};
  if (rt::ui::message(save) != ButtonYes) return false;
  // The second question warns of reindexing, so it is left out when no index is to be deleted.
  if (doomed.empty()) return true;
  rt::ui::MessageBox reindex{"Save and Reindex",
                             "Are you SURE you want to save and REINDEX?|It may take hours!|"
                             "Searching will not work until you reindex.",
                             Icon::Exclamation, ButtonYes | ButtonCancel, ButtonCancel};
  return rt::ui::message(reindex) == ButtonYes;
}

void SetupWizardLogic::tick() {
  if (!deletion_) return;
  // step() returns true when the removal is over, whether it succeeded or failed; deletionEnded()
  // tells the two apart.
  if (deletion_->step()) {
    deletionEnded();
    return;
  }
  if (const DatabaseIndex* d = deletion_->current())
    saveStatus_ = "Deleting the word index of [" + d->name + "] (" +
                  std::to_string(deletion_->position()) + " of " +
                  std::to_string(deletion_->total()) + ")...";
  host_.refresh();
}

void SetupWizardLogic::deletionEnded() {
  const bool failed = deletion_->failed();
  const std::string name = failed ? deletion_->failedDatabase().name : std::string();
  const std::string error = failed ? deletion_->failure() : std::string();
  // Cleared before the host refreshes, because the window enables its controls again by asking
  // deletingIndexes().
  deletion_.reset();
  host_.deleting(false);
  if (!failed) {
    applyRules();
    return;
  }
  // Every index is whole or empty: the old rules stay, and agree with both.
  rt::ui::message("The word index of [" + name + "] could not be deleted:|" + error +
                      "|The word rules were not changed.",
                  "Not Saved", Icon::Exclamation);
  saveStatus_ = "The word rules were not changed.";
  recount();
  host_.refresh();
}

void SetupWizardLogic::applyRules() {
  // The tables change first; if the save then fails they stay changed, and the status says so.
  grid_.toTables();
  if (SaveWordRules()) {
    saveStatus_ = indexed_ > 0 ? "New word rules saved. Index every database again."
                               : "New word rules saved.";
  } else {
    rt::ui::message("Unable to save changes.", "Not Saved", Icon::Exclamation);
    saveStatus_ = "The new word rules are in use; Finish saves them again.";
  }
  // Must come after the status is chosen: indexed_ still holds the count from before the removal,
  // and counting first could lose the reminder to index again.
  recount();
  host_.refresh();
}

void SetupWizardLogic::recount() { indexed_ = indexedCount(databaseIndexes()); }

void SetupWizardLogic::finish() {
  if (deletion_) return;
  bool saved = true;
  int32_t unusedLong = 0;
  for (int b = 0; b < kSetupBoxes; ++b) saved &= option(DirSet, kBoxes[b].item, values_[b], unusedLong);
  uint8_t unusedByte = 0;
  saved &= option(DirSet, WordSearchPause, unusedByte, pause_);
  // Saved only when each set succeeded. A failure is reported, but the wizard still closes.
  saved = saved && option(DirSave, 0, unusedByte, unusedLong);
  if (!saved) rt::ui::message("Unable to save changes.", "Not Saved", Icon::Exclamation);
  close();
}

void SetupWizardLogic::cancel() {
  if (!deletion_) close();
}

}  // namespace vm::words
