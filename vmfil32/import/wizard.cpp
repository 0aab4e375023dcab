/*
 * Leads the user through the pages of an import definition and hands the finished request to the
 * import that the host starts. The request lives in shared Import* globals (kinds, method, filter,
 * directory, masks, topic), while the wizard itself holds the type, the two database ids and the
 * page state. Picking a type sets defaults from its table row, the kinds page settles the
 * databases, the files page records a selection, and start() checks, optionally saves and
 * launches. In a running task, opened() fills the same state from a stored procedure and goes to
 * launch() without any page. close() undoes what the constructor opened and counted, once.
 */
#include "vmfil32/import/wizard.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cstring>

#include "runtime/records/error.h"
#include "runtime/text/cp1252.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "runtime/ui/event.h"
#include "runtime/ui/message.h"
#include "vmfil32/import/filelists.h"
#include "vmfil32/import/ownaddr.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/idcounter.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/topic_lookup.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

// The Forums row of database `id`; false when there is none.
bool forumsRow(uint32_t id, ForumsRecord& out) {
  if (id == 0) return false;
  ForumsRecord probe{};
  probe.ID = id;
  rt::Cursor c(Forums, &FOR_ForumKey);
  c.seek(reinterpret_cast<const char*>(&probe));
  rt::Row row;
  // A row image shorter than the record would make the copy below read past its end, so it counts
  // as not found.
  if (c.next(row) != rt::NoError || row.image.size() < sizeof out) return false;
  std::memcpy(static_cast<void*>(&out), row.image.data(), sizeof out);
  // The cursor gives whichever row follows the probe, so the ID is compared again to reject a
  // neighbour when the wanted id has no row.
  return out.ID == id;
}

// The number of a setting; v starts at 0, which the callers here take as "not set".
int32_t konfigValue(uint8_t item) {
  int32_t v = 0;
  std::string t;
  Konfig(KonfigGet1, item, v, t);
  return v;
}

std::string importPath() {
  int32_t v = 0;
  std::string t;
  Konfig(KonfigGet1, CfgImportPath, v, t);
  return t;
}

}  // namespace

namespace vm::import {

// An exact name wins; otherwise ForumLup gets the typed text and the present id, and its answer
// counts only when it returns 1 and the id is not 0. Any other outcome empties the name and
// returns 0, which makes the callers clear the target they had.
uint32_t lookUpTarget(uint8_t kind, const std::string& typed, uint32_t id, std::string& name) {
  ForumsRecord row;
  if (vm::databaseNamed(typed, kind, row)) {
    name = row.DESCRIPTION.clip();
    return row.ID;
  }
  name = typed;
  if (ForumLup(id, name, 1, 1, kind) == 1 && id != 0) {
    name = rt::clip(name);
    return id;
  }
  name.clear();
  return 0;
}

}  // namespace vm::import

using namespace vm::import;

// The tests run in order and the first failure shows its message. A ticked mail kind needs a mail
// database whatever the type, but a forum database is demanded only of types with a named target,
// and newsgroup messages need no database here.
bool CheckImpDef(int32_t type, uint32_t mailDatabase, uint32_t forumDatabase) {
  if (!ImportMailMsg && !ImportForumMsg && !ImportNewsgroupMsg) {
    rt::ui::message("You must select at least one messagetype for import!",
                    " Import definition error!");
    return false;
  }
  if (ImportMailMsg && mailDatabase == 0) {
    rt::ui::message("You must set up a mail database to import to!", "No mail database available!");
    return false;
  }
  if (namedTargetType(type) && ImportForumMsg && forumDatabase == 0) {
    rt::ui::message("You must select a database to import to!", "Import setup error!");
    return false;
  }
  return true;
}

// Stores the request as a Batches row plus its file list. On success ImportBatchId is the new
// row's number; on each failure ImportBatchId and ImportSaveSession both end at 0, and start()
// still launches the import, just without a saved procedure.
void SaveWizardSession(int32_t type, uint32_t mailDatabase, uint32_t forumDatabase) {
  if (ImportSaveSession != 1) return;
  // A directory cut to the width of the procedure row would be a different
  // directory in every later run: such a procedure is not saved.
  const std::string directory = ImportDirectory.clip();
  if (directory.size() > sizeof BAT.IMPPATH) {
    rt::ui::message("The directory " + directory + " is longer than " +
                        std::to_string(sizeof BAT.IMPPATH) +
                        " characters.\r\nImport procedure can not be saved!",
                    "Import Procedure Error!");
    ImportBatchId = 0;
    ImportSaveSession = 0;
    return;
  }
  OP_CLOSE(OpOpenShared, FnControl, FnBatches, FnFileList);
  BAT = BatchesRecord{};
  BAT.ID = NextNr();
  // FnControl is closed as soon as the number is drawn; the other two files stay open to the end,
  // because both the store and its undo need them.
  OP_CLOSE(OpCloseCounted, FnControl);
  QLocale locale = QLocale::system();
  std::string when = rt::fromQt(locale.toString(QDate::currentDate(), QLocale::LongFormat) + " " +
                                locale.toString(QTime::currentTime(), QLocale::ShortFormat));
  BAT.TYPE = 1;
  BAT.DESCRIPTION = "Saved from ImportWizard  " + when;
  BAT.DATABASE = forumDatabase;
  // The type number is kept in one byte, so it must lie within 0 to 255 for unattendedStart() to
  // get the same type back.
  BAT.FILETYPE = static_cast<uint8_t>(type);
  BAT.IMPPATH = directory;
  BAT.SELMETHOD = ImportMethod;
  BAT.MAILBOX = mailDatabase;
  BAT.MAILMSG = ImportMailMsg;
  BAT.FORUMMSG = ImportForumMsg;
  BAT.NEWSGROUPMSG = ImportNewsgroupMsg;
  BAT.MSGFILTER = ImportFilter;
  BAT.ALLOWREIMP = ImportReimport;
  BAT.MAILTOPIC = static_cast<uint32_t>(ImportTopic);
  // Kept apart from BAT, because the undo below clears that record and needs the number to find
  // the row again.
  const uint32_t id = BAT.ID;
  bool stored = id != 0 && UppDat(Batches, UpdAdd, UpdRelease) == 1;
  if (stored) {
    ImportBatchId = static_cast<int32_t>(id);
    if (!SaveFileList(ImportMethod, id)) {
      // A procedure without its files is of no use to any task: it goes again.
      BAT = BatchesRecord{};
      BAT.ID = id;
      // The row is fetched by its key first, and nothing is deleted when that fails.
      if (Batches.get(BAT_IDKEY) == rt::NoError) UppDat(Batches, UpdDelete, UpdRelease);
      stored = false;
    }
  }
  // Both failures meet here. After a failed file list ImportBatchId already holds the number of
  // the withdrawn row, so it has to be zeroed again.
  if (!stored) {
    ImportBatchId = 0;
    ImportSaveSession = 0;
  }
  OP_CLOSE(OpCloseCounted, FnBatches, FnFileList);
}

void SearchHook(const std::string& /*text*/) {}

namespace vm::import {

// The type is settled before fillTypes(), DefaultFileMask() and applyKindsDefaults(), since all
// three work from type_. The two function members stand between the wizard and the task engine and
// topic look-up, so either can be replaced. The busy count and the open Forums file are given back
// in close().
ImportWizard::ImportWizard(Host& host) : host_(host) {
  heldBatch_ = [](BatchesRecord& out) {
    NextTask(TaskOpGetBatch, sizeof out, &out);
    // The caller passes a zeroed record, so one still without ID and file type means that no
    // procedure was held.
    return out.ID != 0 || out.FILETYPE != 0;
  };
  topicLookup_ = [](uint32_t& id, std::string& name, uint8_t alwaysList) {
    uint32_t count = 0;
    return Lkup1(id, 0, CodeTopic, name, count, alwaysList);
  };
  NextTask(TaskOpBusyUp);
  clearImportRequest();
  GlobalRequest = 0;
  GlobalResponse = 0;
  type_ = konfigValue(CfgImportFileType);
  if (type_ == 0) type_ = kDefaultImportType;
  ImportDirectory = importPath();
  fillTypes();
  DefaultFileMask(type_);
  applyKindsDefaults();
  OP_CLOSE(OpOpenShared, FnForums);
  forumsOpen_ = true;
}

ImportWizard::~ImportWizard() { close(); }

// Also runs after each finished import, which is why it returns to the first page and forgets
// files and forum target. The mail target stays, but typeNext() sets it anew before it is used.
void ImportWizard::fillTypes() {
  std::string name;
  ImportFileTypes(type_, name, types_);
  sortByName(types_);
  ImportFileNames.clear();
  forumName_.clear();
  forumId_ = 0;
  page_ = PageWelcome;
  instructions_ = 0;
  caption_ = " Instructions for import ";
}

std::string ImportWizard::typeName() const { return std::string(importTypeName(type_)); }

const char* ImportWizard::forumCaption() const {
  return forumNamed() ? " Forum message import to:" : " Forum message import";
}

void ImportWizard::opened() {
  if (Mem.DoTask == TaskRunning) unattendedStart();
}

// ---- pages ---------------------------------------------------------------

void ImportWizard::welcomeNext() {
  page_ = PageType;
  promptsShown_ = true;
  instructions_ = 1;
  caption_ = " Instructions for import ";
  host_.refresh();
}

// Puts the type's row into the boxes and request flags, overwriting earlier ticks. For example,
// offered 5 and ticked 1 give mail available and on, news available but off, and forum unavailable
// and off, with its database dropped; offered 4 hides the mail box.
void ImportWizard::applyKindsDefaults() {
  const TypeKinds& k = typeKinds(type_);
  auto on = [&k](KindBox& box, uint8_t& flag, uint8_t bit) {
    box.available = (k.offered & bit) != 0;
    box.shown = true;
    flag = (k.ticked & bit) ? 1 : 0;
  };
  on(mail_, ImportMailMsg, MailBit);
  on(forum_, ImportForumMsg, ForumBit);
  on(news_, ImportNewsgroupMsg, NewsBit);
  mail_.shown = k.offered != NewsBit;  // the news readers do not show mail at all
  ImportMethod = k.wizardMethod;
  filterAvailable_ = k.filter;
  // A filter chosen under an earlier type must not carry over to one that has no such choice.
  if (!filterAvailable_) ImportFilter = FilterAll;
  // A kind the type leaves off keeps its database until the page is left;
  // one the type does not offer loses it now.
  if (!mail_.available) dropMail();
  if (!forum_.available || !forumNamed()) dropForum();
  if (!topicAvailable()) dropTopic();
}

void ImportWizard::dropMail() {
  mailId_ = 0;
  mailName_.clear();
  dropTopic();
}

void ImportWizard::dropForum() {
  forumId_ = 0;
  forumName_.clear();
}

void ImportWizard::dropTopic() {
  topicOn_ = false;
  topicName_.clear();
  ImportTopic = 0;
}

// A row outside the list, such as -1 for no selection, changes nothing.
void ImportWizard::pickType(int row) {
  if (row < 0 || row >= static_cast<int>(types_.size())) return;
  type_ = types_[row].TYPENUMBER;
  DefaultFileMask(type_);
  applyKindsDefaults();
  host_.refresh();
}

// The configured database is used only if its row still exists and is a mail database. Otherwise
// the target is emptied and the setting is written back as 0, so the stale id is not tried again
// next time.
void ImportWizard::defaultMailDatabase() {
  int32_t id = konfigValue(CfgMailDatabase);
  ForumsRecord row;
  if (id != 0 && forumsRow(static_cast<uint32_t>(id), row) && row.TYPE == KindMail) {
    setMailTarget(row.ID, row.DESCRIPTION.clip());
  } else {
    setMailTarget(0, "");
    if (id != 0) {
      int32_t zero = 0;
      std::string t;
      Konfig(KonfigSet1, CfgMailDatabase, zero, t);
      Konfig(KonfigSave1, 0, zero, t);
    }
  }
}

// The default database is set before the kinds, because applyKindsDefaults() drops it again for a
// type that offers no mail. In the reverse order such a type would keep a mail target.
void ImportWizard::typeNext() {
  defaultMailDatabase();
  ImportTargetName = mailName_;
  applyKindsDefaults();
  page_ = PageKinds;
  instructions_ = forumNamed() ? 2 : 21;
  caption_ = " Instructions for import from " + typeName() + " files ";
  host_.refresh();
}

void ImportWizard::typeBack() {
  page_ = PageWelcome;
  instructions_ = 0;
  host_.refresh();
}

// For a type with a named target, mail and forum exclude each other: turning mail off turns forum
// on, and the forum database is dropped either way so that it has to be chosen afresh.
// ImportTargetKind is provisional here; start() derives it again from the flags.
void ImportWizard::setMail(bool on) {
  if (!mail_.available) return;
  ImportMailMsg = on ? 1 : 0;
  if (forumNamed()) {
    ImportForumMsg = on ? 0 : 1;
    dropForum();
    ImportTargetKind = KindMail;
  }
  if (!on) dropMail();
  host_.refresh();
}

// The mirror of setMail(). Turning forum off for a named target turns mail on with both databases
// dropped, so CheckImpDef() refuses the definition until a mail database is looked up.
void ImportWizard::setForum(bool on) {
  if (!forum_.available) return;
  ImportForumMsg = on ? 1 : 0;
  if (forumNamed()) {
    ImportMailMsg = on ? 0 : 1;
    dropMail();
    ImportTargetKind = KindForum;
  }
  if (!on) dropForum();
  host_.refresh();
}

void ImportWizard::setNews(bool on) {
  if (news_.available) ImportNewsgroupMsg = on ? 1 : 0;
  host_.refresh();
}

void ImportWizard::setFilter(uint8_t filter) {
  if (filterAvailable_) ImportFilter = filter == FilterCreateOnly ? FilterCreateOnly : FilterAll;
}

namespace {

// Whether the entry holds text other than the target's name.
bool typedOther(const std::string& typed, const std::string& name) {
  std::string t = rt::clip(typed);
  return !t.empty() && rt::toUpper(t) != rt::toUpper(name);
}

}  // namespace

// The comparison has to come before mailId_ is overwritten; setting the same id again keeps the
// topic. With id 0 the owner data is emptied as well, so that nothing of an earlier database's
// owner stays behind.
void ImportWizard::setMailTarget(uint32_t id, const std::string& name) {
  if (id != mailId_) dropTopic();  // a topic belongs to its mail database
  mailId_ = id;
  mailName_ = id ? name : std::string();
  if (id) {
    std::string a, b;
    uint8_t r = 0;
    OwnAddr(OwnAddrLoad, mailId_, a, r, b);
  } else {
    OwnerName.clear();
    OwnerAddress.clear();
    Mem.PersonID = 0;
  }
  ImportTargetName = mailName_;
}

// ImportTargetName is shared with setMailTarget(), so it holds whichever target was set last until
// start() decides by the kind that is on.
void ImportWizard::setForumTarget(uint32_t id, const std::string& name) {
  forumId_ = id;
  forumName_ = id ? name : std::string();
  ImportTargetName = forumName_;
}

void ImportWizard::lookupMail(const std::string& typed) {
  ImportTargetKind = KindMail;
  std::string name;
  uint32_t id = lookUpTarget(KindMail, typed, mailId_, name);
  setMailTarget(id, name);
  host_.refresh();
}

void ImportWizard::lookupForum(const std::string& typed) {
  ImportTargetKind = KindForum;
  std::string name;
  uint32_t id = lookUpTarget(KindForum, typed, forumId_, name);
  setForumTarget(id, name);
  host_.refresh();
}

// Takes up names that were typed but not yet looked up. An entry whose kind is off is ignored,
// whatever it holds.
void ImportWizard::typedTargets(const std::string& mail, const std::string& forum) {
  if (ImportMailMsg && typedOther(mail, mailName_)) lookupMail(mail);
  if (forumNamed() && ImportForumMsg && typedOther(forum, forumName_)) lookupForum(forum);
}

// Databases of unticked kinds are given up before the check, so start() later works with the same
// ids. A type that takes files only skips the method page, and therefore gets here the method,
// prompts and cleared selection that methodNext() would have set.
bool ImportWizard::kindsNext() {
  if (!ImportMailMsg) dropMail();
  if (!ImportForumMsg) dropForum();
  if (!CheckImpDef(type_, mailId_, forumId_)) return false;
  caption_ = " Instructions for import from " + typeName() + " files ";
  filePrompt_ = " Import messages from " + typeName() + " file(s): ";
  if (fileOnlyType(type_)) {
    ImportMethod = SelectFiles;
    directoryPrompt_ = "Directory for import files:";
    selectTip_ = "Select import file(s)";
    secondTip_ = "Selected message file names";
    page_ = PageFiles;
    instructions_ = 4;
    ImportFileNames.clear();
    filesChosen_ = false;
    startEnabled_ = false;
  } else {
    page_ = PageMethod;
    instructions_ = 3;
  }
  host_.refresh();
  return true;
}

void ImportWizard::kindsBack() {
  page_ = PageType;
  instructions_ = 1;
  host_.refresh();
}

// Types that take files only keep the method kindsNext() gave them, and a number above SelectFiles
// is refused.
void ImportWizard::setMethod(uint8_t method) {
  if (!fileOnlyType(type_) && method <= SelectFiles) ImportMethod = method;
}

void ImportWizard::methodNext() {
  // Files picked under another method do not fit this one, so filesNext() stays blocked until
  // select() succeeds again.
  ImportFileNames.clear();
  filesChosen_ = false;
  startEnabled_ = false;
  const std::string withExtensions = " Import " + typeName() + " file(s) with extensions: ";
  switch (ImportMethod) {
    case SelectTree:
      instructions_ = 26;
      directoryPrompt_ = "Top directory for import files:";
      filePrompt_ = withExtensions;
      selectTip_ = "Select top directory for import files";
      secondTip_ = "Import file extensions";
      break;
    case SelectDirectory:
      instructions_ = 5;
      directoryPrompt_ = "Directory for import files:";
      filePrompt_ = withExtensions;
      selectTip_ = "Select import file(s) directory";
      secondTip_ = "Import file extensions";
      break;
    default:
      instructions_ = 4;
      directoryPrompt_ = "Directory for import files:";
      filePrompt_ = " Import " + typeName() + " file(s): ";
      selectTip_ = "Select import file(s)";
      secondTip_ = "Selected message file names";
      break;
  }
  page_ = PageFiles;
  host_.refresh();
}

void ImportWizard::methodBack() {
  page_ = PageKinds;
  instructions_ = forumNamed() ? 2 : 21;
  host_.refresh();
}

// The host's selection works on the shared directory, names and masks. When nothing is chosen, the
// configured directory and the type's default masks are put back, and an earlier successful
// selection is void too.
bool ImportWizard::select() {
  const std::string caption = typeName() + " format file(s)";
  uint8_t chosen;
  if (fileOnlyType(type_))
    chosen = host_.selectDir(SelectFiles, 0, caption);
  else
    chosen = host_.selectDir(ImportMethod, ImportMethod == SelectFiles ? 1 : 0, caption);
  if (chosen) {
    directoryEntry_ = ImportDirectory.clip();
    // Only the displayed text is cut to 100 characters; ImportFileNames keeps the whole list for
    // the import.
    secondEntry_ = ImportMethod == SelectFiles ? ImportFileNames.clip().substr(0, 100)
                                               : ImportMasks.clip();
    filesChosen_ = true;
  } else {
    directoryEntry_.clear();
    secondEntry_.clear();
    ImportDirectory = importPath();
    DefaultFileMask(type_);
    filesChosen_ = false;
  }
  host_.refresh();
  return chosen != 0;
}

bool ImportWizard::filesNext() {
  if (!filesChosen_) return false;
  page_ = PageOptions;
  instructions_ = 6;
  startEnabled_ = true;
  host_.refresh();
  return true;
}

// Retraces the way in: a type that takes files only never saw the method page, so it returns to
// the kinds page.
void ImportWizard::filesBack() {
  directoryEntry_.clear();
  secondEntry_.clear();
  filesChosen_ = false;
  if (fileOnlyType(type_)) {
    page_ = PageKinds;
    instructions_ = forumNamed() ? 2 : 21;
  } else {
    page_ = PageMethod;
    instructions_ = 3;
  }
  host_.refresh();
}

void ImportWizard::setReimport(bool on) { ImportReimport = on ? 1 : 0; }

// Turning the option on chooses no topic yet; ImportTopic can still be 0, which typedTopic()
// catches later.
void ImportWizard::setTopicOn(bool on) {
  topicOn_ = on && topicAvailable();
  if (!topicOn_) dropTopic();
  host_.refresh();
}

// Mem is pointed at the mail database for the call, so a DIRNUMBER of 12 gives "F12", and is
// emptied afterwards whether or not a topic was found. A look-up without a result also unticks the
// option and removes the previous topic.
void ImportWizard::lookupTopic(const std::string& typed, uint8_t alwaysList) {
  if (!topicAvailable()) return;
  ForumsRecord row;
  bool found = false;
  if (forumsRow(mailId_, row) && topicLookup_) {
    // The mail database is the active one for the look-up only; the frame
    // selects its own again when the wizard closes.
    Mem.Dirnamn = "F" + std::to_string(row.DIRNUMBER);
    Mem.ForumNumber = row.ID;
    uint32_t id = 0;
    std::string name = typed;
    found = topicLookup_(id, name, alwaysList) == 1 && id != 0;
    if (found) {
      ImportTopic = static_cast<int32_t>(id);
      topicName_ = rt::clip(name);
      topicOn_ = true;
    }
    Mem.Dirnamn.clear();
    Mem.ForumNumber = 0;
  }
  if (!found) dropTopic();
  host_.refresh();
}

// True when the wizard may go on. An unchanged name passes at once, and an empty entry asks for
// the list. After a failed look-up the option is already unticked, so the next call returns true
// on its first line and the import runs without a topic, as the message says.
bool ImportWizard::typedTopic(const std::string& typed) {
  if (!topicOn_ || !topicAvailable()) return true;
  const std::string text = rt::clip(typed);
  if (ImportTopic != 0 && text == topicName_) return true;
  lookupTopic(text, text.empty() ? 1 : 0);
  if (topicOn_ && ImportTopic != 0) return true;
  rt::ui::message("No topic was chosen for the imported mail messages!|Tick the topic option and "
                  "choose a topic, or press Start to import without one.",
                  " Import definition error!");
  return false;
}

void ImportWizard::optionsBack() {
  page_ = PageFiles;
  startEnabled_ = false;
  host_.refresh();
}

void ImportWizard::launch() {
  if (const ImportType* t = importType(type_); t && t->request != 0) GlobalRequest = t->request;
  // A running import is only brought to the front; no second one is started, and the wizard's
  // window stays as it is.
  if (host_.importRunning()) {
    host_.postToImport(rt::ui::EvBringToFront);
    return;
  }
  // The wizard is disabled and hidden before the import starts, and both are reversed if the host
  // cannot start it; otherwise workerDone() brings the window back.
  controlsEnabled_ = false;
  host_.setShown(false);
  if (!host_.startImport()) {
    controlsEnabled_ = true;
    host_.setShown(true);
  }
  host_.refresh();
}

// The definition is checked again, and saving comes before launch() so that ImportBatchId is
// settled when the import begins. True means the definition was accepted, not that the import
// started.
bool ImportWizard::start() {
  if (!CheckImpDef(type_, mailId_, forumId_)) return false;
  ImportTypeName = typeName();
  if (forumNamed()) {
    // The named target is the database of the kind that is on.
    ImportTargetKind = ImportMailMsg ? KindMail : KindForum;
    ImportTargetName = ImportMailMsg ? mailName_ : forumName_;
  }
  if (ImportSaveSession == 1) SaveWizardSession(type_, mailId_, forumId_);
  std::string a, b;
  uint8_t r = 0;
  OwnAddr(OwnAddrLoad, mailId_, a, r, b);
  launch();
  return true;
}

// ---- the unattended start --------------------------------------------------

std::string ImportWizard::forumNameOf(uint32_t id, uint8_t& found) {
  ForumsRecord row;
  // The flag is needed because an empty name alone could also come from a row with a blank
  // description.
  found = forumsRow(id, row) ? 1 : 0;
  return found ? row.DESCRIPTION.clip() : std::string();
}

// TaskEnding must be set first: closeRequest() then posts no reopen to the frame, and close()
// later reports the task as aborted.
void ImportWizard::endTaskStep() {
  Mem.DoTask = TaskEnding;
  closeRequest();
}

// Fills the same globals and ids as the pages would, but takes the stored kinds instead of the
// type's defaults. Each early return goes through endTaskStep(), so the task engine is not left
// waiting on a hidden wizard.
void ImportWizard::unattendedStart() {
  host_.setShown(false);
  BatchesRecord held{};
  if (!heldBatch_ || !heldBatch_(held)) {
    endTaskStep();
    return;
  }
  ImportDirectory = held.IMPPATH.clip();
  ImportMailMsg = held.MAILMSG;
  ImportForumMsg = held.FORUMMSG;
  ImportNewsgroupMsg = held.NEWSGROUPMSG;
  ImportFilter = held.MSGFILTER;
  ImportMethod = held.SELMETHOD;
  ImportReimport = held.ALLOWREIMP;
  ImportTopic = static_cast<int32_t>(held.MAILTOPIC);
  type_ = held.FILETYPE;
  mailId_ = held.MAILBOX;
  forumId_ = held.DATABASE;
  uint8_t found = 0;
  auto missing = [this](const char* text) {
    // Shown in a task run too: the procedure needs the user's attention.
    rt::ui::fatalMessage(text, "Import procedure specification error");
    endTaskStep();
  };
  if (ImportMailMsg) {
    mailName_ = forumNameOf(held.MAILBOX, found);
    if (!found) return missing("Specified mail database no longer exists!");
  }
  // A named target is a single database: the mail one if MAILMSG is 1, otherwise the forum one.
  // The forum database is looked up only in this branch.
  if (namedTargetType(type_)) {
    if (held.MAILMSG == 1) {
      ImportTargetKind = KindMail;
      ImportTargetName = forumNameOf(held.MAILBOX, found);
      if (!found) return missing("Specified mail database no longer exists!");
    } else {
      ImportTargetKind = KindForum;
      ImportTargetName = forumNameOf(held.DATABASE, found);
      if (!found) return missing("Specified Forum database does no longer exist!");
    }
  }
  std::string a, b;
  uint8_t r = 0;
  OwnAddr(OwnAddrLoad, held.MAILBOX, a, r, b);
  if (typeName().empty()) return endTaskStep();
  // The counterpart of SaveFileList(): the files are found by the method and the procedure's
  // number.
  if (!LoadFileList(held.SELMETHOD, held.ID)) return endTaskStep();
  ImportTypeName = typeName();
  launch();
}

// ---- closing ---------------------------------------------------------------

void ImportWizard::closeRequest() {
  host_.postToSelf(EvDeferredAction);
  if (Mem.DoTask == TaskIdle) host_.postToFrame(EvReopenDatabase);
}

void ImportWizard::deferred() {
  if (host_.closeImportGroup()) {
    host_.postToSelf(rt::ui::EvCloseDown);
    return;
  }
  host_.leave();
}

// After an import started by the user, the window comes back at the first page, ready for another.
// The type and the kinds stay as they were, while the file selection has to be made again.
void ImportWizard::workerDone() {
  if (Mem.DoTask != TaskIdle) {
    // An unattended run never waits for a user: the wizard closes, and the
    // import window has already told the task engine how the import ended.
    host_.postToSelf(EvDeferredAction);
    return;
  }
  controlsEnabled_ = true;
  std::string name;
  fillTypes();
  directoryEntry_.clear();
  secondEntry_.clear();
  filesChosen_ = false;
  startEnabled_ = false;
  promptsShown_ = false;
  host_.setShown(true);
  host_.refresh();
}

// The destructor calls this too, so closed_ keeps an earlier close from being repeated; a second
// pass would lower the busy count below what the constructor added.
void ImportWizard::close() {
  if (closed_) return;
  closed_ = true;
  NextTask(TaskOpBusyDown);
  if (forumsOpen_) OP_CLOSE(OpCloseCounted, FnForums);
  forumsOpen_ = false;
  if (Mem.DoTask == TaskEnding) host_.postToFrame(EvTaskAborted);
}

}  // namespace vm::import
