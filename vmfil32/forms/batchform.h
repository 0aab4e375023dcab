// The import procedure form (UpdateBatch): adds, changes or deletes one
// predefined import procedure, a stored import definition that scheduled
// tasks run unattended: its description and import file type, the message
// kinds with their target databases, the file selection method, the
// directory with the masks or the chosen files, and the options. A
// procedure, its file list and (when it is deleted) the task links to it
// are written in one transaction, so a refusal or a failed write leaves
// all of them as they were. BatchForm is the logic without a screen;
// UpdateBatch shows it as a modal form on the caller's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/text/str.h"
#include "vmfil32/import/filelists.h"
#include "vmfil32/import/filetypes.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/task_files.h"

namespace vm {

class BatchForm {
 public:
  // The directory selection dialog (SelectDir): 1 when the user chose.
  using DirectoryDialog = std::function<uint8_t(uint8_t mode, rt::Str<254>& directory,
                                                rt::Str<254>& masks, const std::string& caption)>;

  // request 1 add (the record cleared, files chosen one by one), 2 change
  // or 3 delete (BAT holds the procedure as read). Opens its files.
  explicit BatchForm(int32_t request, DirectoryDialog dialog = {});
  ~BatchForm();
  BatchForm(const BatchForm&) = delete;
  BatchForm& operator=(const BatchForm&) = delete;

  int32_t request() const { return request_; }
  std::string title() const;
  std::string okTip() const;
  bool editable() const { return request_ != RequestDelete; }

  const BatchesRecord& batch() const { return batch_; }
  const ImportTypeList& types() const { return types_; }  // by name
  std::string typeName() const;
  // ---- "Msg types" ----
  bool mailAvailable() const;
  bool forumAvailable() const;
  bool newsAvailable() const;
  // A forum database is chosen only for the sources that do not name their forums.
  bool forumChoosable() const;
  std::string forumCaption() const;
  bool filterAll() const { return batch_.MSGFILTER != FilterCreateOnly; }
  const std::string& mailName() const { return mailName_; }
  const std::string& forumName() const { return forumName_; }
  bool anyMailDatabase() const { return anyMail_; }
  // ---- "Method" and "File spec" ----
  bool methodFixed() const;
  uint8_t instructionsOfFiles() const;  // 23, 25 or 27 by the method
  std::string directoryPrompt() const;
  std::string masksPrompt() const;
  std::string masks() const { return masks_.clip(); }
  const std::vector<import::FileSizeRow>& files() const { return files_; }
  // ---- "Options" ----
  bool topicAvailable() const { return batch_.MAILMSG == 1 && batch_.MAILBOX != 0; }
  const std::string& topicName() const { return topicName_; }

  // ---- what the user does ----
  void setDescription(const std::string& text);
  // False, after its box, when the type imports only mail and there is no
  // mail database: the type stays as it was.
  bool setType(uint8_t type);
  void setMail(bool on);
  void setForum(bool on);
  void setNews(bool on);
  void setFilterAll(bool all);
  // The typed name of a database, or its lookup button pressed.
  void lookupMail(const std::string& typed);
  void lookupForum(const std::string& typed);
  void setMethod(uint8_t method);
  // "Directory lookup": true when the user chose.
  bool directoryLookup();
  void setReimport(bool on);
  // The topic typed (alwaysList 0) or its lookup pressed (1), looked up in
  // the mail database; the active database is as before afterwards.
  void lookupTopic(const std::string& typed, uint8_t alwaysList);

  enum class Outcome {
    Refused,      // not stored (after its box): the form stays open
    NeedsFiles,   // the files are not chosen: the focus goes to "Directory lookup"
    Done,         // stored
  };
  // "OK".
  Outcome complete();

 private:
  void loadFiles();
  void applyTypeRules(bool defaults);
  void checkDatabases();
  void showTopic();
  bool store();
  bool storeFiles();
  bool eraseFiles();

  int32_t request_;
  DirectoryDialog dialog_;
  BatchesRecord batch_{};
  BatchesRecord image_{};
  ImageQueue queue_;
  std::string position_;
  ImportTypeList types_;
  std::string mailName_, forumName_, topicName_;
  rt::Str<254> masks_;
  std::string fileNames_;  // the chosen files, ";" between them
  std::vector<import::FileSizeRow> files_;
  bool anyMail_ = false;
  bool filesChosen_ = false;
};

}  // namespace vm
