// The stop list (the ignore list of words never indexed, StopWords in the
// configuration directory, one list for every database): the list window's
// logic and the logic of its form that adds, changes and deletes a word.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/ui/listengine.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/wordindex_files.h"

namespace vm::words {

// The stop word form over the StopWords record buffer: request 1 adds a word
// (the buffer cleared), 2 changes and 3 deletes the word in the buffer (read
// from the list). It takes GlobalRequest and clears it; GlobalResponse is 2
// until a change is stored, then 1.
class StopWordForm {
 public:
  StopWordForm();

  uint8_t request() const { return request_; }
  std::string title() const;
  std::string okTip() const;
  bool wordEnabled() const { return request_ != RequestDelete; }
  std::string word() const { return word_; }

  // OK with the word typed: true when the form closes (response 1). A blank
  // word beeps; a failed add, a duplicate or another user's change shows its
  // box; the form then stays open.
  bool ok(const std::string& typed);
  // Esc: the form closes with response 2.
  void cancel() { GlobalResponse = response_ = 2; }
  uint8_t response() const { return response_; }

 private:
  uint8_t request_ = 0;
  uint8_t response_ = 2;
  std::string word_;
  std::string position_;
  StopWordsRecord image_{};
  ImageQueue queue_;
};

// Runs the form (the window shows it as a dialog; tests answer it).
using StopWordFormRunner = std::function<void(StopWordForm& form)>;

class StopListLogic {
 public:
  explicit StopListLogic(rt::ui::ListEngine* engine = nullptr);
  ~StopListLogic();
  StopListLogic(const StopListLogic&) = delete;
  StopListLogic& operator=(const StopListLogic&) = delete;

  // Opens StopWords and fills the list from its first word; `request` 4
  // makes the list a picker. False, after the "Word Index Busy" box, while
  // another user's indexing run holds the list.
  bool open(int32_t request);
  void close();

  rt::ui::ListEngine& list() { return *list_; }
  // " <database> Ignore List [<words>]".
  std::string caption() const;
  bool picker() const { return request_ == 4; }
  bool deleteEnabled() const { return list_->rows() > 0; }
  bool typeAhead(int32_t keyCode);

  // The buttons: each runs the form with its request on the highlighted
  // word (insert on a cleared buffer) and reloads the list; the form's
  // response (1 stored, 2 not). Change and delete need a highlighted row.
  uint8_t insert(const StopWordFormRunner& run);
  uint8_t change(const StopWordFormRunner& run);
  uint8_t remove(const StopWordFormRunner& run);

  // A row chosen in a picker: the word into the buffer, response 1.
  bool choose();
  uint8_t response() const { return response_; }

 private:
  uint8_t runForm(uint8_t request, const StopWordFormRunner& run);

  std::unique_ptr<rt::ui::ListEngine> own_;
  rt::ui::ListEngine* list_;
  int32_t request_ = 0;
  uint8_t response_ = 2;
  bool open_ = false;
  std::string locator_;
};

}  // namespace vm::words
