/*
 * Holds the state and rules of the import definition form. The setters work on batch_, a private
 * copy of the shared BAT record, and keep its kinds, targets and file choice consistent with the
 * file type. complete() checks the copy and writes it through store() in one transaction, together
 * with the file rows. Masks and file names pass to and from the import functions in the globals
 * ImportMasks and ImportFileNames, so these are filled or read right beside the calls.
 */
#include "vmfil32/forms/batchform.h"

#include <algorithm>
#include <cstring>

#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"
#include "vmfil32/import/filetypes.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/selectdir.h"
#include "vmfil32/import/wizard.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/idcounter.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/topic_lookup.h"

namespace vm {
namespace {

constexpr int kFrameSeconds = 5;
constexpr const char* kFileError = " File specification error!";

int32_t setting1(uint8_t item, std::string* text = nullptr) {
  int32_t v = 0;
  std::string t;
  Konfig(KonfigGet1, item, v, t);
  if (text) *text = t;
  return v;
}

// Used when the constructor gets no dialog of its own.
uint8_t selectDir(uint8_t mode, rt::Str<254>& directory, rt::Str<254>& masks,
                  const std::string& caption) {
  return SelectDir(mode, directory, masks, 0, caption);
}

bool anyDatabaseOf(uint8_t kind) {
  rt::Cursor c(Forums, &FOR_ForumKey);
  rt::Row row;
  while (c.next(row) == rt::NoError)
    if (forumsRecordOf(row).TYPE == kind) return true;
  return false;
}

// An empty name stands for id 0, a missing row and a row of another kind alike; checkDatabases
// takes it as a target that is gone.
std::string databaseName(uint32_t id, uint8_t kind) {
  ForumsRecord row;
  return id != 0 && rowById(id, row) && row.TYPE == kind ? row.DESCRIPTION.clip() : std::string();
}

// The active-database globals, put back as they were when the scope ends.
class ActiveDatabaseScope {
 public:
  ActiveDatabaseScope() : saved_(Mem) {}
  // The whole of Mem is saved, but only the fields listed here go back. Any other field keeps what
  // was written to it inside the scope.
  ~ActiveDatabaseScope() {
    Mem.ForumNumber = saved_.ForumNumber;
    Mem.ForumType = saved_.ForumType;
    Mem.Description = saved_.Description;
    Mem.Dirnamn = saved_.Dirnamn;
    Mem.ForumCheck = saved_.ForumCheck;
    Mem.PersonID = saved_.PersonID;
    Mem.WordListIndexNeedsUpdate = saved_.WordListIndexNeedsUpdate;
  }
  ActiveDatabaseScope(const ActiveDatabaseScope&) = delete;
  ActiveDatabaseScope& operator=(const ActiveDatabaseScope&) = delete;

 private:
  MemGlobals saved_;
};

// True when mail is the one kind offered; a type that offers mail beside others does not count.
bool mailOnly(int32_t type) { return import::typeKinds(type).offered == import::MailBit; }

}  // namespace

BatchForm::BatchForm(int32_t request, DirectoryDialog dialog)
    : request_(request), dialog_(dialog ? std::move(dialog) : selectDir) {
  OP_CLOSE(OpOpenShared, FnBatches, FnFileList, FnTaskImports, FnForums, FnControl);
  if (request_ == RequestInsert) {
    Batches.clear();
    BAT.SELMETHOD = SelectFiles;
  }
  // The returned position and image_ are kept, since store() must give both back to SaveRec when
  // it changes or deletes the record.
  position_ = SaveRec(&BAT, sizeof BAT, &image_, sizeof image_, queue_, Batches, UpdPut, 1, "",
                      request_);
  // From here on the form edits batch_ alone; BAT is shared and is filled again only when the form
  // is saved.
  batch_ = BAT;
  std::string name;
  ImportFileTypes(0, name, types_);
  import::sortByName(types_);
  if (request_ != RequestInsert) loadFiles();
  // Type 0 means none is set: the type in the settings is taken, and the built-in default when
  // that is 0 too. This has to come before applyTypeRules, which looks its rules up by type.
  if (batch_.FILETYPE == 0) {
    int32_t last = setting1(CfgImportFileType);
    batch_.FILETYPE = static_cast<uint8_t>(last != 0 ? last : kDefaultImportType);
  }
  if (batch_.IMPPATH.blank()) {
    std::string path;
    setting1(CfgImportPath, &path);
    batch_.IMPPATH = path;
  }
  // Comes before showTopic, which reads the topic from the mail database settled here.
  checkDatabases();
  showTopic();
  batch_.TYPE = 1;
  // Only a new definition gets the type's default kinds and method; a stored one keeps its own as
  // far as the type allows them.
  applyTypeRules(request_ == RequestInsert);
}

BatchForm::~BatchForm() {
  // Gives back the opens of the constructor, so both lists must name the same files.
  OP_CLOSE(OpCloseCounted, FnBatches, FnFileList, FnTaskImports, FnForums, FnControl);
}

std::string BatchForm::title() const {
  switch (request_) {
    case RequestChange: return " Update Import definition";
    case RequestDelete: return " Delete Import definition";
    default: return " Add New Import definition";
  }
}

std::string BatchForm::okTip() const {
  switch (request_) {
    case RequestChange: return " Accept update of Import definition";
    case RequestDelete: return " Confirm deletion of Import definition";
    default: return " Accept new Import definition";
  }
}

std::string BatchForm::typeName() const { return std::string(import::importTypeName(batch_.FILETYPE)); }

bool BatchForm::mailAvailable() const { return import::typeKinds(batch_.FILETYPE).offered & import::MailBit; }
bool BatchForm::forumAvailable() const { return import::typeKinds(batch_.FILETYPE).offered & import::ForumBit; }
bool BatchForm::newsAvailable() const { return import::typeKinds(batch_.FILETYPE).offered & import::NewsBit; }
// Where this holds, a forum database can be picked, and setMail and setForum treat the two kinds
// as alternatives.
bool BatchForm::forumChoosable() const { return import::namedTargetType(batch_.FILETYPE); }
bool BatchForm::methodFixed() const { return import::fileOnlyType(batch_.FILETYPE); }

std::string BatchForm::forumCaption() const {
  return forumChoosable() ? " Forum message import to:" : " Forum message import";
}

uint8_t BatchForm::instructionsOfFiles() const {
  switch (batch_.SELMETHOD) {
    case SelectTree: return 27;
    case SelectDirectory: return 25;
    default: return 23;
  }
}

std::string BatchForm::directoryPrompt() const {
  return batch_.SELMETHOD == SelectTree ? "Top directory for import files: "
                                        : "Directory for import files: ";
}

std::string BatchForm::masksPrompt() const {
  return " Import " + typeName() + " file(s) with extensions: ";
}

// The masks (methods 0 and 1) or the chosen files (method 2) as stored.
void BatchForm::loadFiles() {
  if (batch_.SELMETHOD == SelectFiles) {
    LoadFileList(SelectFiles, batch_.ID);
    fileNames_ = ImportFileNames.clip();
    FileSizeList(batch_.IMPPATH.clip(), files_);
    return;
  }
  // Without stored masks the defaults of the file type are put into ImportMasks, so the next line
  // has something to read in both cases.
  if (LoadFileList(batch_.SELMETHOD, batch_.ID) == 0) DefaultFileMask(batch_.FILETYPE);
  masks_ = ImportMasks.view();
}

// Targets that are no longer in the database list are dropped.
void BatchForm::checkDatabases() {
  // Example: MAILBOX is 0 and the setting names database 7, which has been deleted. MAILBOX
  // becomes 7, no name is found, the setting is set to 0 and saved, and MAILBOX ends as 0.
  if (batch_.MAILBOX == 0) batch_.MAILBOX = static_cast<uint32_t>(setting1(CfgMailDatabase));
  mailName_ = databaseName(batch_.MAILBOX, KindMail);
  if (mailName_.empty() && batch_.MAILBOX != 0) {
    if (batch_.MAILBOX == static_cast<uint32_t>(setting1(CfgMailDatabase))) {
      int32_t zero = 0;
      std::string t;
      Konfig(KonfigSet1, CfgMailDatabase, zero, t);
      Konfig(KonfigSave1, 0, zero, t);
    }
    batch_.MAILBOX = 0;
  }
  forumName_ = databaseName(batch_.DATABASE, KindForum);
  if (forumName_.empty()) batch_.DATABASE = 0;
  // Remembered for setType, which refuses a mail-only type while there is no mail database.
  anyMail_ = anyDatabaseOf(KindMail);
}

// The topic's name, read from the topics of the mail database.
void BatchForm::showTopic() {
  topicName_.clear();
  ForumsRecord row;
  if (batch_.MAILTOPIC == 0 || !rowById(batch_.MAILBOX, row)) return;
  // Must stand before setActiveDatabase, so that it saves the globals of the database that was
  // active until now.
  ActiveDatabaseScope scope;
  setActiveDatabase(row);
  // Opened only after the switch, because the topics wanted are those of the mail database; closed
  // again before the scope puts the former database back.
  OP_CLOSE(OpOpenShared, FnCodes);
  CodesRecord probe{};
  probe.TYPE = CodeTopic;
  rt::Cursor topics(Codes, &COD_ClassKey);
  topics.seek(reinterpret_cast<const char*>(&probe));
  topics.setEqualParts(1);
  topics.setWithMemos(false);
  rt::Row r;
  while (topicName_.empty() && topics.next(r) == rt::NoError) {
    CodesRecord topic{};
    // A row image shorter than the record leaves the rest zero, and a longer one is cut to the
    // record's size.
    std::memcpy(static_cast<void*>(&topic), r.image.data(), std::min(r.image.size(), sizeof topic));
    if (topic.ID == batch_.MAILTOPIC) topicName_ = topic.INDEX.clip();
  }
  OP_CLOSE(OpCloseCounted, FnCodes);
}

// The kinds, targets and method the type allows; with `defaults` also the
// kinds and the method a new definition of the type starts with.
void BatchForm::applyTypeRules(bool defaults) {
  const import::TypeKinds& k = import::typeKinds(batch_.FILETYPE);
  if (defaults) {
    batch_.MAILMSG = (k.ticked & import::MailBit) ? 1 : 0;
    batch_.FORUMMSG = (k.ticked & import::ForumBit) ? 1 : 0;
    batch_.NEWSGROUPMSG = (k.ticked & import::NewsBit) ? 1 : 0;
    batch_.SELMETHOD = k.procedureMethod;
  }
  // Runs after the defaults, so a kind that is ticked but not offered cannot remain.
  if (!(k.offered & import::MailBit)) batch_.MAILMSG = 0;
  if (!(k.offered & import::ForumBit)) batch_.FORUMMSG = 0;
  if (!(k.offered & import::NewsBit)) batch_.NEWSGROUPMSG = 0;
  if (!forumChoosable()) {
    batch_.DATABASE = 0;
    forumName_.clear();
  }
  if (!k.filter) batch_.MSGFILTER = FilterAll;
  // Last, as it overrides the method the defaults may have set.
  if (methodFixed()) batch_.SELMETHOD = SelectFiles;
}

void BatchForm::setDescription(const std::string& text) { batch_.DESCRIPTION = text; }

// False only when a mail-only type is refused, and then nothing has changed. An unknown type, the
// same type or a form that cannot be edited changes nothing either, but answers true.
bool BatchForm::setType(uint8_t type) {
  if (!editable() || type == batch_.FILETYPE || import::importTypeName(type).empty()) return true;
  if (mailOnly(type) && !anyMail_) {
    rt::ui::message("Set up mail database before import!", "No mail database available!");
    return false;
  }
  // Only the ID, TYPE and description survive a change of type. Path, targets, topic, filter and
  // files start empty, because they were chosen under the rules of the old type.
  BatchesRecord fresh{};
  fresh.ID = batch_.ID;
  fresh.TYPE = batch_.TYPE;
  fresh.DESCRIPTION = batch_.DESCRIPTION;
  fresh.FILETYPE = type;
  batch_ = fresh;
  mailName_.clear();
  forumName_.clear();
  topicName_.clear();
  masks_.clear();
  fileNames_.clear();
  files_.clear();
  filesChosen_ = false;
  applyTypeRules(true);
  if (batch_.MAILMSG == 1) checkDatabases();  // the default mail database again
  return true;
}

void BatchForm::setMail(bool on) {
  if (!editable() || !mailAvailable()) return;
  batch_.MAILMSG = on ? 1 : 0;
  // Mail and forum exclude each other here: switching mail off switches forum on, so one of them
  // remains chosen.
  if (forumChoosable()) batch_.FORUMMSG = on ? 0 : 1;
  if (!on) {
    batch_.MAILTOPIC = 0;
    topicName_.clear();
  }
}

void BatchForm::setForum(bool on) {
  if (!editable() || !forumAvailable()) return;
  batch_.FORUMMSG = on ? 1 : 0;
  // setMail sets FORUMMSG again, to the same value as above, and does not call back. For a type
  // without mail it returns at once, and the assignment above stands.
  if (forumChoosable()) setMail(!on);
}

void BatchForm::setNews(bool on) {
  if (editable() && newsAvailable()) batch_.NEWSGROUPMSG = on ? 1 : 0;
}

void BatchForm::setFilterAll(bool all) {
  if (!editable()) return;
  if (all)
    batch_.MSGFILTER = FilterAll;
  else if (import::typeKinds(batch_.FILETYPE).filter)
    batch_.MSGFILTER = FilterCreateOnly;
}

void BatchForm::lookupMail(const std::string& typed) {
  if (!editable()) return;
  std::string name;
  const uint32_t id = import::lookUpTarget(KindMail, typed, batch_.MAILBOX, name);
  // A topic belongs to its mail database, so another database, or none, drops it.
  if (id != batch_.MAILBOX) {
    batch_.MAILTOPIC = 0;
    topicName_.clear();
  }
  batch_.MAILBOX = id;
  mailName_ = name;
}

void BatchForm::lookupForum(const std::string& typed) {
  if (!editable() || !forumChoosable()) return;
  std::string name;
  batch_.DATABASE = import::lookUpTarget(KindForum, typed, batch_.DATABASE, name);
  forumName_ = name;
}

void BatchForm::setMethod(uint8_t method) {
  // Choosing the current method again returns here, which keeps the files already chosen. Values
  // above SelectFiles are no methods.
  if (!editable() || methodFixed() || method > SelectFiles || method == batch_.SELMETHOD) return;
  batch_.SELMETHOD = method;
  // the files of one method say nothing of another: they are chosen again
  masks_.clear();
  fileNames_.clear();
  files_.clear();
  filesChosen_ = false;
}

bool BatchForm::directoryLookup() {
  if (!editable()) return false;
  // The dialog starts from the default masks of the type, not from those in masks_.
  DefaultFileMask(batch_.FILETYPE);
  rt::Str<254> masks = ImportMasks;
  rt::Str<254> directory = batch_.IMPPATH.view();
  if (directory.blank()) {
    std::string path;
    setting1(CfgImportPath, &path);
    directory = path;
  }
  const uint8_t mode = methodFixed() ? uint8_t{SelectFiles} : batch_.SELMETHOD;
  // Any answer but 1 counts as no choice and also wipes the path and files chosen earlier.
  if (dialog_(mode, directory, masks, typeName() + " format file(s)") != 1) {
    batch_.IMPPATH.clear();
    masks_.clear();
    fileNames_.clear();
    files_.clear();
    filesChosen_ = false;
    return false;
  }
  // Trailing separators go, but a lone one stays: "/import//" becomes "/import", while "/" is
  // kept.
  std::string dir = directory.clip();
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  batch_.IMPPATH = dir;
  // Names and masks exclude each other: the method decides which of them is filled, and the other
  // is emptied.
  if (mode == SelectFiles) {
    fileNames_ = ImportFileNames.clip();
    FileSizeList(dir, files_);
    masks_.clear();
  } else {
    masks_ = masks;
    fileNames_.clear();
    files_.clear();
  }
  filesChosen_ = true;
  return true;
}

void BatchForm::setReimport(bool on) {
  if (editable()) batch_.ALLOWREIMP = on ? 1 : 0;
}

void BatchForm::lookupTopic(const std::string& typed, uint8_t alwaysList) {
  if (!editable() || !topicAvailable()) return;
  ForumsRecord row;
  bool found = false;
  std::string name = typed;
  uint32_t id = 0;
  // The scope ends with this block, so the former database is active again before the result is
  // stored. A missing mail database or a lookup without result clears the topic.
  if (rowById(batch_.MAILBOX, row)) {
    ActiveDatabaseScope scope;
    setActiveDatabase(row);
    uint32_t count = 0;
    found = Lkup1(id, 1, CodeTopic, name, count, alwaysList) == 1 && id != 0;
  }
  batch_.MAILTOPIC = found ? id : 0;
  topicName_ = found ? rt::clip(name) : std::string();
}

BatchForm::Outcome BatchForm::complete() {
  if (editable()) {
    // CheckImpDef is passed only the type and the targets; the ticked kinds are put into these
    // globals before the call.
    ImportMailMsg = batch_.MAILMSG;
    ImportForumMsg = batch_.FORUMMSG;
    ImportNewsgroupMsg = batch_.NEWSGROUPMSG;
    if (!CheckImpDef(batch_.FILETYPE, batch_.MAILMSG ? batch_.MAILBOX : 0, batch_.DATABASE))
      return Outcome::Refused;
    if (request_ == RequestInsert && !filesChosen_) {
      rt::ui::message("You must specify which files to import!", kFileError);
      return Outcome::NeedsFiles;
    }
    // Applies to a changed definition too, whereas the test above concerns new ones only.
    if (batch_.SELMETHOD == SelectFiles && fileNames_.empty()) {
      rt::ui::message("When using the file selection method \r\nyou must select which file(s) to import!",
                      kFileError);
      return Outcome::NeedsFiles;
    }
  }
  uint32_t id = batch_.ID;
  // Drawn before the transaction starts, so a failure here leaves nothing to roll back.
  if (request_ == RequestInsert && (id = NextNr()) == 0) return Outcome::Refused;
  // Names each file store() may write, so that the definition, its file rows and its task links
  // change together or not at all.
  rt::beginTransaction({&Batches, &FileList, &TaskImports}, kFrameSeconds);
  if (CheckTransaction() != 0) return Outcome::Refused;
  if (request_ == RequestInsert) batch_.ID = id;
  if (!store()) {
    // The writes in store() are called with UpdRollback and may have ended the transaction
    // already, hence the test.
    if (rt::inTransaction()) rt::rollbackTransaction();
    // Back to 0, so that the form still holds an unsaved definition and OK can be tried again with
    // a new ID.
    if (request_ == RequestInsert) batch_.ID = 0;
    return Outcome::Refused;
  }
  if (rt::commitTransaction() != rt::NoError) {
    CheckTransaction();  // reports the failed commit
    if (request_ == RequestInsert) batch_.ID = 0;
    return Outcome::Refused;
  }
  BAT = batch_;
  return Outcome::Done;
}

// The writes of the form, inside its transaction.
bool BatchForm::store() {
  switch (request_) {
    case RequestInsert:
      BAT = batch_;
      // The file rows carry batch_.ID, which complete() has set before this call.
      return UppDat(Batches, UpdAdd, UpdRollback) == 1 && storeFiles();
    case RequestChange: {
      // The stored file rows are replaced only when files were chosen in this session; otherwise
      // they stay untouched.
      if (filesChosen_ && (!eraseFiles() || !storeFiles())) return false;
      BAT = batch_;
      const std::string result = SaveRec(&BAT, sizeof BAT, &image_, sizeof image_, queue_,
                                         Batches, UpdPut, 0, position_, request_);
      // The result is then not "OK" either, so complete() also undoes the file rows replaced
      // above.
      if (result.empty()) batch_ = BAT;  // changed meanwhile: the stored procedure is shown now
      return result == "OK";
    }
    default: {
      // The dependent rows go first, file rows and then task links, and the definition last. A
      // failure at any step makes complete() undo them all.
      if (!eraseFiles()) return false;
      TaskImports.clear();
      TIM.BATCHID = batch_.ID;
      if (!BulkErased(TaskImports, TaskImports.eraseByKey(TIM_BATCHKEY, 1), UpdRollback))
        return false;
      BAT = batch_;
      return SaveRec(&BAT, sizeof BAT, &image_, sizeof image_, queue_, Batches, UpdDelete, 0,
                     position_, request_) == "OK";
    }
  }
}

bool BatchForm::storeFiles() {
  // addFileListRows gets only the method and the ID, so the names or masks have to be in their
  // global before the call.
  if (batch_.SELMETHOD == SelectFiles)
    ImportFileNames = fileNames_;
  else
    ImportMasks = masks_;
  return import::addFileListRows(batch_.SELMETHOD, batch_.ID);
}

bool BatchForm::eraseFiles() {
  FileList.clear();
  // The ID alone selects the rows, whatever method they were stored under.
  FLI.ID = batch_.ID;
  return BulkErased(FileList, FileList.eraseByKey(FLI_IDKEY, 1), UpdRollback) == 1;
}

}  // namespace vm
