/*
 * Holds the state of a four-page wizard without a screen. The window passes in user actions, the
 * methods change members such as the page, type, path and mail name, and go() asks the Host to
 * redraw. Edits stay in the members until start() writes the settings, though a mail database is
 * created as soon as its name is accepted. start() and cancel() share left_, so the wizard ends
 * once.
 */
#include "vmfil32/forms/startupwizard.h"

#include "runtime/text/str.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/menu_texts.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/userevents.h"

namespace vm {
namespace {

struct PageTexts {
  const char* title;
  uint8_t text;  // of GetMenuText
};

// Indexed by StartUpPage, so the rows must stay in the order of that enum.
const PageTexts kPageTexts[] = {
    {"", 0},
    {" Instructions for setting import defaults ", 29},
    {" Instructions for setting up your mail database ", 41},
    {" Instructions for starting your first import ", 31},
};


// The directory number after the highest one the list holds (1 for none).
uint32_t directoryAfterLast() {
  // Stepping back from the end reads the last row in key order: a highest number of 7 gives 8.
  // Forums must already be open, which createMailDatabase() sees to.
  rt::Cursor c(Forums, &FOR_DirKey);
  c.toEnd();
  rt::Row r;
  return c.previous(r) == 0 ? forumsRecordOf(r).DIRNUMBER + 1 : 1;
}

}  // namespace

uint8_t startUpInstructionText(StartUpPage page) { return kPageTexts[page].text; }

StartUpWizardLogic::StartUpWizardLogic(Host& host) : host_(host) {
  GlobalRequest = 0;
  GlobalResponse = 0;
  std::string text;
  int32_t unused = 0;
  Konfig(KonfigGet1, CfgImportFileType, type_, text);
  Konfig(KonfigGet1, CfgImportPath, unused, path_);
  std::string name;
  ImportFileTypes(type_, name, types_);
  vm::import::sortByName(types_);
}

const char* StartUpWizardLogic::instructionsTitle() const { return kPageTexts[page_].title; }

std::string StartUpWizardLogic::instructionsText() const {
  return instructionsShown() ? GetMenuText(startUpInstructionText(page_)) : std::string();
}

std::string StartUpWizardLogic::welcomeText() { return GetMenuText(kStartUpWelcomeText); }

std::string StartUpWizardLogic::typeName() const {
  return std::string(vm::import::importTypeName(type_));
}

void StartUpWizardLogic::go(StartUpPage page) {
  page_ = page;
  host_.refresh();
}

void StartUpWizardLogic::welcomeNext() { go(StartUpDefaults); }

bool StartUpWizardLogic::chooseType(const std::string& name) {
  for (const ImportTypeRow& r : types_) {
    if (!(r.TYPESTRING == name)) continue;
    type_ = r.TYPENUMBER;
    host_.refresh();
    return true;
  }
  return false;
}

void StartUpWizardLogic::editPath(const std::string& text) { path_ = text; }

bool StartUpWizardLogic::choosePath() {
  std::string chosen = path_;
  if (!host_.selectDirectory(chosen, " Default directory for import files")) return false;
  path_ = chosen;
  host_.refresh();
  return true;
}

void StartUpWizardLogic::defaultsBack() { go(StartUpWelcome); }
void StartUpWizardLogic::defaultsNext() { go(StartUpMail); }

void StartUpWizardLogic::editMailName(const std::string& text) { mailName_ = text; }

bool StartUpWizardLogic::mailNamePending() const {
  // Comparing with createdName_ keeps a second "&Next" from making the same database twice. After
  // "Mail" was created, "Mail" is no longer pending, but "Mail2" is.
  const std::string typed = rt::clip(mailName_);
  return !typed.empty() && typed != createdName_;
}

bool StartUpWizardLogic::createMailDatabase() {
  OP_CLOSE(OpOpenShared, FnForums);
  uint32_t nextDir = directoryAfterLast();
  GlobalRequest = RequestInsert;
  uint32_t id = 0;
  std::string name = rt::clip(mailName_);
  bool created = host_.addMailDatabase(nextDir, id, name);
  OP_CLOSE(OpCloseCounted, FnForums);
  if (created) {
    created_ = true;
    mailId_ = id;
    mailName_ = name;
    // The form may hand back another name than the typed one; keeping it in both members makes
    // mailNamePending() false.
    createdName_ = name;
  } else {
    // With the name empty nothing is pending, so a further "&Next" goes on without a database.
    mailName_.clear();
  }
  host_.refresh();
  return created;
}

void StartUpWizardLogic::mailBack() { go(StartUpDefaults); }
bool StartUpWizardLogic::mailNext() {
  if (mailNamePending() && !createMailDatabase()) return false;
  go(StartUpStart);
  return true;
}
void StartUpWizardLogic::startBack() { go(StartUpMail); }

bool StartUpWizardLogic::start() {
  if (left_) return false;
  std::string path(rt::clipped(path_));
  // Only a directory that exists is stored (tested, never entered).
  if (ExistPath(1, 0, 1, path, "") == 1) {
    int32_t unused = 0;
    // The path is set before the type because a refusal must return with nothing stored.
    if (!Konfig(KonfigSet1, CfgImportPath, unused, path)) {
      go(StartUpDefaults);
      return false;
    }
  }
  std::string text;
  Konfig(KonfigSet1, CfgImportFileType, type_, text);
  int32_t value = 0;
  Konfig(KonfigSave1, 0, value, text);
  host_.postToFrame(EvTaskImport);
  left_ = true;
  host_.leave();
  return true;
}

void StartUpWizardLogic::cancel() {
  if (left_) return;
  left_ = true;
  if (created_) host_.postToFrame(EvDatabasesChanged);
  host_.leave();
}

}  // namespace vm
