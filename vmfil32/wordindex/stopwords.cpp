/*
 * Adds, changes and deletes ignore words through one shared record buffer, STO, and pages through
 * them in a list. The list reads the highlighted record into STO and sets GlobalRequest before it
 * builds the form, whose constructor takes both over. A form that stores a word leaves it in STO,
 * and the list repositions from there. Typing, forms and choosing do nothing until open() has
 * succeeded.
 */
#include "vmfil32/wordindex/stopwords.h"

#include <algorithm>

#include "runtime/records/error.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/wordindex/indexuse.h"

namespace vm::words {
namespace {

constexpr size_t kWordLength = 40;

// The word as the indexer keeps it: upper case, without trailing blanks, at
// most 40 characters.
std::string stopWord(const std::string& typed) {
  // Clipping comes last because the cut can leave a blank at the end: 39 letters, a blank and more
  // text are cut to 40 characters, then clipped to 39.
  std::string word = rt::toUpper(typed);
  if (word.size() > kWordLength) word.resize(kWordLength);
  return rt::clip(word);
}

}  // namespace

// ---- the form -------------------------------------------------------------

StopWordForm::StopWordForm() {
  request_ = static_cast<uint8_t>(GlobalRequest);
  GlobalRequest = 0;
  GlobalResponse = 2;
  if (request_ == RequestInsert) StopWords.clear();
  word_ = STO.THEWORD.clip();
  // This first call, with 1 and no position, gives the position string for the record in STO; ok()
  // hands it back with 0, along with the same image_ and queue_.
  position_ = SaveRec(&STO, sizeof STO, &image_, sizeof image_, queue_, StopWords, UpdPut, 1, "",
                      request_);
}

std::string StopWordForm::title() const {
  switch (request_) {
    case RequestInsert: return " Add New Non Index Word";
    case RequestChange: return " Update Non Index Word";
    case RequestDelete: return " Delete Non Index Word";
    default: return {};
  }
}

std::string StopWordForm::okTip() const {
  switch (request_) {
    case RequestInsert: return " Accept New Non Index Word";
    case RequestChange: return " Accept update of Non Index Word";
    case RequestDelete: return " Confirm deletion of Non Index Word";
    default: return "Accept changes";
  }
}

bool StopWordForm::ok(const std::string& typed) {
  // A deletion ignores the typed text and goes by the word loaded from the record.
  const std::string word = request_ == RequestDelete ? word_ : stopWord(typed);
  if (word.empty()) {
    rt::ui::beep();
    return false;
  }
  switch (request_) {
    case RequestInsert:
      StopWords.clear();
      STO.THEWORD = word;
      if (!UppDat(StopWords, UpdAdd, UpdRelease)) return false;
      break;
    case RequestChange:
    case RequestDelete: {
      if (request_ == RequestChange) STO.THEWORD = word;
      const uint8_t action = request_ == RequestChange ? UpdPut : UpdDelete;
      const std::string result = SaveRec(&STO, sizeof STO, &image_, sizeof image_, queue_,
                                         StopWords, action, 0, position_, request_);
      // Only "OK" counts as stored; another result keeps the form open and its response at 2.
      if (result != "OK") {
        // Changed by another user meanwhile: the form shows the stored word.
        if (result.empty()) word_ = STO.THEWORD.clip();
        return false;
      }
      break;
    }
    default: return false;
  }
  word_ = word;
  GlobalResponse = response_ = 1;
  return true;
}

// ---- the list -------------------------------------------------------------

StopListLogic::StopListLogic(rt::ui::ListEngine* engine)
    : own_(engine ? nullptr : std::make_unique<rt::ui::ListEngine>()),
      list_(engine ? engine : own_.get()) {
  list_->setColumns({rt::ui::ListColumn{QStringLiteral(" Non Index Words"), 160,
                                        rt::ui::Picture::text(40)}});
}

StopListLogic::~StopListLogic() { close(); }

bool StopListLogic::open(int32_t request) {
  if (open_) return true;
  request_ = request;
  response_ = 2;
  if (heldElsewhere(FnStopWords)) {
    rt::ui::message("The list of non index words is in use by an indexing run of another "
                    "user.|Please open it again when indexing is done.",
                    "Word Index Busy", rt::ui::Icon::Exclamation);
    return false;
  }
  // The operation code decides what OP_CLOSE does: here it opens, and close() balances it with
  // OpCloseCounted.
  OP_CLOSE(OpOpenShared, FnStopWords);
  open_ = true;
  rt::ui::ListSource source;
  source.file = &StopWords;
  source.key = &STO_BY_THEWORD;
  source.fill = [](rt::ui::ListRow& row) {
    row.cells = {STO.THEWORD.clip()};
    return rt::ui::Fill::Take;
  };
  list_->setSource(std::move(source));
  list_->fillFirst();
  return true;
}

void StopListLogic::close() {
  if (!open_) return;
  list_->clear();
  OP_CLOSE(OpCloseCounted, FnStopWords);
  open_ = false;
}

std::string StopListLogic::caption() const {
  const int64_t words = open_ ? std::max<int64_t>(StopWords.records(), 0) : 0;
  return " " + Mem.Description.clip() + " Ignore List [" + std::to_string(words) + "]";
}

bool StopListLogic::typeAhead(int32_t keyCode) {
  // locator_ keeps the search text between calls; a key for which IncrementStep returns 0 leaves
  // the list where it is.
  if (!open_ || IncrementStep(keyCode, kWordLength, locator_) == 0) return false;
  StopWords.clear();
  STO.THEWORD = locator_;
  list_->fillFromBuffer();
  return true;
}

uint8_t StopListLogic::runForm(uint8_t request, const StopWordFormRunner& run) {
  if (!open_) return 2;
  if (request != RequestInsert) {
    // Reading by position brings the record into STO, where the form's constructor looks for it;
    // if that fails, the method ends before GlobalRequest is touched.
    const rt::ui::ListRow* row = list_->selected();
    if (!row || StopWords.getPosition(row->position) != rt::NoError) return 2;
  }
  GlobalRequest = request;
  StopWordForm form;
  run(form);
  const uint8_t response = form.response();
  // After an add or change the list moves to the word in STO: adding "THE" refills it from "THE".
  // After a cancelled form STO may hold a word that was never stored, so the list is only
  // refreshed.
  if (response == 1 && request != RequestDelete)
    list_->fillFromBuffer();  // at the word stored
  else
    list_->refresh();
  return response;
}

uint8_t StopListLogic::insert(const StopWordFormRunner& run) { return runForm(RequestInsert, run); }
uint8_t StopListLogic::change(const StopWordFormRunner& run) { return runForm(RequestChange, run); }
uint8_t StopListLogic::remove(const StopWordFormRunner& run) { return runForm(RequestDelete, run); }

bool StopListLogic::choose() {
  const rt::ui::ListRow* row = list_->selected();
  if (!open_ || !picker() || !row || StopWords.getPosition(row->position) != rt::NoError)
    return false;
  // The chosen record stays in STO for whoever started the picker.
  response_ = 1;
  return true;
}

}  // namespace vm::words
