// The topic form (UpdateTopic): adds, renames or deletes one topic of the
// active database. Deleting a topic takes its attachments (SIndex rows) with
// it in one transaction, so no message keeps a link to a topic that is gone.
// TopicForm is the logic without a screen; UpdateTopic shows it as a modal
// form on the caller's thread.
#pragma once

#include <cstdint>
#include <string>

#include "vmfil32/store/globals.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/topic_files.h"

namespace vm {

class TopicForm {
 public:
  // request 1 add (COD cleared, TYPE 2), 2 change or 3 delete (COD holds
  // the topic as read). Opens Control and SIndex; Codes is the caller's.
  explicit TopicForm(int32_t request);
  ~TopicForm();
  TopicForm(const TopicForm&) = delete;
  TopicForm& operator=(const TopicForm&) = delete;

  int32_t request() const { return request_; }
  std::string title() const;   // " Add New Topic", " Update Topic", " Delete Topic"
  std::string okHint() const;  // " Accept new Topic", ...
  bool nameEditable() const { return request_ != RequestDelete; }
  // The name the form shows: the topic's, or the stored one after another
  // user changed the topic meanwhile.
  std::string name() const { return edited_.INDEX.clip(); }

  enum class Outcome {
    Incomplete,  // an empty name (after a beep): back to the name field
    Refused,     // not stored (after its box): back to the name field
    Abandoned,   // an attachment could not be deleted: the form closes unsaved
    Done,        // stored; Classify has heard of it
  };
  // OK with the name typed (ignored for a delete).
  Outcome complete(const std::string& typed);

 private:
  bool add();
  bool change();
  Outcome remove();

  int32_t request_;
  CodesRecord edited_{};  // the form's record: COD is shared by the lists behind the form
  CodesRecord image_{};
  ImageQueue queue_;
  std::string position_;
};

}  // namespace vm
