// The Import Wizard (window ImportMeny), the only way into an import.
// Interactively it leads the user through six pages (welcome, source type,
// message kinds and target databases, selection method, directory and
// files, options), checks the definition, may store it as an import
// procedure for the task manager, fills the import request and starts the
// import window, hiding itself until the import reports back. In a
// scheduled run it shows no page: it takes the held import procedure,
// checks that its databases still exist, fills the request from it and
// starts the import at once.
//
// ImportWizard is the logic, without a screen; the window is its Host.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vmfil32/import/filetypes.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/task_files.h"

// The definition check: at least one kind, a mail database when mail is
// imported, a forum database for the capture types with a named target
// when forum messages are. False after its box.
bool CheckImpDef(int32_t type, uint32_t mailDatabase, uint32_t forumDatabase);

// Stores the wizard's request as an import procedure (when
// ImportSaveSession is 1): a Batches row and its FileList rows. On success
// ImportBatchId is the new procedure; when either cannot be stored nothing
// stays (a row whose files could not be stored is removed again),
// ImportBatchId and ImportSaveSession are 0, and the import still starts.
void SaveWizardSession(int32_t type, uint32_t mailDatabase, uint32_t forumDatabase);

// Called by the search engine; does nothing.
void SearchHook(const std::string& text);

namespace vm::import {

// A database of `kind` for a typed name: the one of that name (in any
// letter case), else the choice of the database lookup opened on the text
// (ForumLup); `name` takes its name. 0, with `name` empty, when none.
uint32_t lookUpTarget(uint8_t kind, const std::string& typed, uint32_t id, std::string& name);

enum WizardPage : uint8_t {
  PageWelcome = 0,
  PageType = 1,
  PageKinds = 2,
  PageMethod = 3,
  PageFiles = 4,
  PageOptions = 5,
};

// A check box of the kinds page as the type allows it.
struct KindBox {
  bool available = false;
  bool shown = true;
};

class ImportWizard {
 public:
  // What the wizard asks of its window.
  class Host {
   public:
    virtual ~Host() = default;
    // The directory selection dialog on ImportDirectory and ImportMasks.
    virtual uint8_t selectDir(uint8_t mode, uint8_t masksOptional, const std::string& caption) = 0;
    // Starts the import window; false when it could not be started.
    virtual bool startImport() = 0;
    // Whether the import window is registered now.
    virtual bool importRunning() = 0;
    virtual void postToImport(int event) = 0;
    virtual void postToFrame(int event) = 0;
    virtual void postToSelf(int event) = 0;
    // Whether windows of ImportGroup are registered; when so, asks them to close.
    virtual bool closeImportGroup() = 0;
    virtual void setShown(bool shown) = 0;
    // The logic changed what the window shows.
    virtual void refresh() = 0;
    // The window leaves its event loop: position stored, registration removed.
    virtual void leave() = 0;
  };
  // The import procedure that the task engine holds for the running step.
  using HeldBatch = std::function<bool(BatchesRecord& out)>;
  // Looks a typed topic up among the topics of the active database (Lkup1).
  using TopicLookup = std::function<uint8_t(uint32_t& id, std::string& name, uint8_t alwaysList)>;

  explicit ImportWizard(Host& host);
  ~ImportWizard();
  ImportWizard(const ImportWizard&) = delete;
  ImportWizard& operator=(const ImportWizard&) = delete;

  void setHeldBatch(HeldBatch h) { heldBatch_ = std::move(h); }
  void setTopicLookup(TopicLookup t) { topicLookup_ = std::move(t); }

  // The open event: in a scheduled run the unattended start, else nothing.
  void opened();

  // ---- what the window shows ----
  WizardPage page() const { return page_; }
  uint8_t instructions() const { return instructions_; }
  // Every explanatory text that instructions() names on some page.
  static constexpr uint8_t kInstructionTexts[] = {0, 1, 2, 21, 3, 26, 5, 4, 6};
  const std::string& instructionsCaption() const { return caption_; }
  const ImportTypeList& types() const { return types_; }
  int32_t type() const { return type_; }
  std::string typeName() const;
  KindBox mailBox() const { return mail_; }
  KindBox forumBox() const { return forum_; }
  KindBox newsBox() const { return news_; }
  bool forumNamed() const { return namedTargetType(type_); }
  const char* forumCaption() const;
  bool filterAvailable() const { return filterAvailable_; }
  const std::string& mailName() const { return mailName_; }
  const std::string& forumName() const { return forumName_; }
  uint32_t mailDatabase() const { return mailId_; }
  uint32_t forumDatabase() const { return forumId_; }
  const std::string& directoryPrompt() const { return directoryPrompt_; }
  const std::string& filePrompt() const { return filePrompt_; }
  const std::string& selectTip() const { return selectTip_; }
  const std::string& secondTip() const { return secondTip_; }
  const std::string& directoryEntry() const { return directoryEntry_; }
  const std::string& secondEntry() const { return secondEntry_; }
  bool filesNextEnabled() const { return filesChosen_; }
  bool startEnabled() const { return startEnabled_; }
  bool topicAvailable() const { return ImportMailMsg == 1 && mailId_ != 0; }
  bool topicOn() const { return topicOn_; }
  const std::string& topicName() const { return topicName_; }
  bool controlsEnabled() const { return controlsEnabled_; }
  // The instructions box and the file prompt: hidden after an import that
  // ended early, shown again as soon as the user turns to the next page.
  bool promptsShown() const { return promptsShown_; }

  // ---- what the user does ----
  void welcomeNext();
  void pickType(int row);  // a row of types()
  void typeNext();
  void typeBack();
  void setMail(bool on);
  void setForum(bool on);
  void setNews(bool on);
  void setFilter(uint8_t filter);
  // The mail or forum entry accepted, or its lookup pressed.
  void lookupMail(const std::string& typed);
  void lookupForum(const std::string& typed);
  // The entries' texts as the user leaves the page: text that is not the
  // entry's target yet is looked up as Enter in the entry does (a whole
  // name decides at once, other text opens the selection list on it).
  void typedTargets(const std::string& mail, const std::string& forum);
  // False when the definition check refused (the focus stays).
  bool kindsNext();
  void kindsBack();
  void setMethod(uint8_t method);
  void methodNext();
  void methodBack();
  // "&Select": true when the dialog chose.
  bool select();
  // False when nothing is selected yet: the focus goes back to "&Select".
  bool filesNext();
  void filesBack();
  void setReimport(bool on);
  void setTopicOn(bool on);
  // The topic typed (alwaysList 0) or its lookup button pressed (1).
  void lookupTopic(const std::string& typed, uint8_t alwaysList = 0);
  // The topic entry's text as the user starts: with the topic option on,
  // text that is not the chosen topic is looked up as Enter does (nothing
  // typed opens the list). False, after a box that says so, when the option
  // was on and no topic came of it: the import does not start.
  bool typedTopic(const std::string& typed);
  void optionsBack();
  // "S&tart": false when the definition check refused.
  bool start();

  // ---- events ----
  // CloseWindow (513): from "Cancel", the close box and the import window at its end.
  void closeRequest();
  // EvDeferredAction (1280).
  void deferred();
  // EvWorkerDone (1313).
  void workerDone();
  // The close routine; runs once.
  void close();

 private:
  void applyKindsDefaults();
  // A kind that is off loses its database; mail also its topic.
  void dropMail();
  void dropForum();
  void dropTopic();
  void setMailTarget(uint32_t id, const std::string& name);
  void setForumTarget(uint32_t id, const std::string& name);
  void defaultMailDatabase();
  void fillTypes();
  void unattendedStart();
  void endTaskStep();
  void launch();
  std::string forumNameOf(uint32_t id, uint8_t& found);

  Host& host_;
  HeldBatch heldBatch_;
  TopicLookup topicLookup_;
  WizardPage page_ = PageWelcome;
  uint8_t instructions_ = 0;
  std::string caption_;
  ImportTypeList types_;
  int32_t type_ = kDefaultImportType;
  KindBox mail_, forum_, news_;
  bool filterAvailable_ = true;
  std::string mailName_, forumName_;
  uint32_t mailId_ = 0, forumId_ = 0;
  std::string directoryPrompt_, filePrompt_, selectTip_, secondTip_;
  std::string directoryEntry_, secondEntry_;
  bool filesChosen_ = false;
  bool startEnabled_ = false;
  bool topicOn_ = false;
  std::string topicName_;
  bool controlsEnabled_ = true;
  bool promptsShown_ = true;
  bool forumsOpen_ = false;
  bool closed_ = false;
};


}  // namespace vm::import
