#include "vellam32/frame/frameitems.h"

#include <iterator>

#include "vellam32/frame/activedb.h"
#include "vellam32/frame/dispatcher.h"
#include "vmfil32/store/record_kinds.h"

namespace v32 {
namespace {

using A = ItemAction;

const ItemDesc kItems[] = {
    {ItemChangeDatabase, "&Change Active Database", "Change to another database", A::Deferred,
     CmdChangeDatabase, CloseForChangeDatabase, true, nullptr},
    {ItemImportWizard, "&Import Wizard", "Import Messages", A::Deferred, CmdImportWizard,
     CloseForImport, true, nullptr},
    {ItemPreferences, "&Preferences", "User definable settings", A::Deferred, CmdPreferences,
     CloseForPreferences, true, nullptr},
    {ItemMergeDatabases, "Merge &Databases", "Merge two databases", A::Deferred,
     CmdMergeDatabases, CloseForMerge, true, nullptr},
    {ItemRebuildUtility, "&Rebuild Utility", "Rebuild the database list and check next ID number",
     A::Deferred, CmdRebuildUtility, CloseForRebuild, true, nullptr},
    {ItemMailDatabaseSetup, "&Mail Database Setup", "Set up a Mail Database", A::Deferred,
     CmdMailDatabaseSetup, CloseForMailSetup, true, nullptr},
    {ItemTaskManager, "&Task Manager", "Automating the import process", A::Submenu, 0, 0, false,
     nullptr},
    {ItemDefineImportProcedures, "Define Import Procedures", "Define import procedures",
     A::Deferred, CmdDefineImportProcedures, CloseForImportProcedures, true, nullptr},
    {ItemScheduleTasks, "Schedule Tasks", "Set up scheduled tasks", A::Deferred,
     CmdScheduleTasks, CloseForScheduleTasks, true, nullptr},
    {ItemShowTaskLog, "Show Task Log", "Show task log", A::Command, CmdShowTaskLog, 0, false,
     nullptr},
    {ItemWordIndexSetup, "Word Index &SetUp Wizard", "Wizard to set up Word Indexing preferences",
     A::Deferred, CmdWordIndexSetup, CloseForWordIndexSetup, true, nullptr},
    {ItemPrintSetup, "Print &Setup ...", "Setup printer", A::Standard, 0, 0, false, nullptr},
    {ItemExit, "E&xit Vellamor", "Exit Vellamor", A::Exit, 0, CloseForExit, false, nullptr},
    {ItemBrowsePersons, "&Browse Mail Partners", "Show mail partners browse list", A::Command,
     CmdBrowsePersons, 0, false, nullptr},
    {ItemMergePersons, "&Merge Duplicate Mail Partners",
     "Show Merge Duplicate Mail Partners starting window", A::Command, CmdMergePersons, 0, true,
     nullptr},
    {ItemExportAddressBook, "&Export Address Book ", "Export Address Book", A::Command,
     CmdExportAddressBook, 0, false, nullptr},
    {ItemBrowseMessages, "&Browse Messages", "Show Messages browse list", A::Command,
     CmdBrowseMessages, 0, false, nullptr},
    {ItemCountMessages, "&Count Messages", "Show Count Messages starting window", A::Command,
     CmdCountMessages, 0, true, nullptr},
    {ItemPurgeMessages, "Purge &Deleted Messages", "Show Purge Deleted Messages starting window",
     A::Deferred, CmdPurgeMessages, CloseForPurge, true, nullptr},
    {ItemStandardSearch, "&Standard Search", "Standard search", A::Command, CmdStandardSearch, 0,
     false, nullptr},
    {ItemProfessionalSearch, "&Professional Search", "Professional search", A::Command,
     CmdProfessionalSearch, 0, false, nullptr},
    {ItemClassifyMessages, "Classify &Messages", "", A::Submenu, 0, 0, false, nullptr},
    {ItemTopics, "Topics", "Edit Message Topics list", A::Command, CmdTopics, 0, false, nullptr},
    {ItemAttachTopics, "Attach Topics", "Associate messages with Topics", A::Command,
     CmdAttachTopics, 0, false, nullptr},
    {ItemClassifySets, "Classify Message Sets", "Classify sets of messages", A::Command,
     CmdClassifySets, 0, false, nullptr},
    {ItemMessageStatus, "Message Stat&us", "Set message status codes", A::Command,
     CmdMessageStatus, 0, false, nullptr},
    {ItemExportMessages, "&Export Messages", "Export messages", A::Command, CmdExportMessages, 0,
     false, nullptr},
    {ItemPrintMessages, "P&rint Messages", "Print messages", A::Command, CmdPrintMessages, 0,
     false, nullptr},
    {ItemCopyToClipboard, "C&opy to Clip-board", "Copy to clip-board", A::Command,
     CmdCopyMessage, 0, false, nullptr},
    {ItemShowThreadTree, "Show T&hread Tree", "Show thread tree", A::Command, CmdShowThread, 0,
     false, nullptr},
    {ItemIndexedWords, "&Indexed Words", "List of indexed Words", A::Command, CmdIndexedWords, 0,
     false, nullptr},
    {ItemNonIndexedWords, "&Non Indexed Words", "List of non indexed Words", A::Command,
     CmdNonIndexedWords, 0, false, nullptr},
    {ItemBuildWordIndex, "&Build Word Index", "Show Build Word Index starting window",
     A::Deferred, CmdBuildWordIndex, CloseForBuildWordIndex, true, nullptr},
    {ItemWordIndexStatus, "&Word Index Status", "Toggle Auto Indexing", A::Command,
     CmdWordIndexStatus, 0, false, nullptr},
    {ItemHelpContents, "&Contents", "View the Contents of the Help File", A::Standard, 0, 0,
     false, nullptr},
    {ItemHelpSearch, "&Search for Help On...", "Search for Help on a Subject", A::Standard, 0, 0,
     false, nullptr},
    {ItemHelpOnHelp, "How to &Use Help", "How to Use Windows Help", A::Standard, 0, 0, false,
     nullptr},
    {ItemWhatsNew, "What is new?", "What is new in version 3.9?", A::HelpTopic, 0, 0, true,
     "~What_s_new_in_Vellamor_3.9_"},
    {ItemSupport, "Su&pport", "Where to find support on Vellamor", A::HelpTopic, 0, 0, true,
     "~Support_and_future_updates"},
    {ItemAbout, "&About..", "About this program", A::Command, CmdAbout, 0, false, nullptr},
};

const ButtonSpec kButtons[] = {
    {ButtonImport, ItemImportWizard, "IMPORT", "Import messages", "Import Messages"},
    {ButtonChangeDatabase, ItemChangeDatabase, "TIDNING", "Change active database",
     "Change to another database"},
    {ButtonPreferences, ItemPreferences, "SETUP", "User defineable settings",
     "User definable settings"},
    {ButtonScheduleTasks, ItemScheduleTasks, "TASK", "Schedule tasks", "Set up scheduled tasks"},
    {ButtonBrowsePersons, ItemBrowsePersons, "PERS2", "Browse mail partners",
     "Show mail partners browse list"},
    {ButtonMergePersons, ItemMergePersons, "DUPL", "Merge duplicate mail partners",
     "Merge duplicate mail partners"},
    {ButtonExportAddressBook, ItemExportAddressBook, "EXPADR", "Export Address Book",
     "Export Address Book"},
    {ButtonCount, ItemCountMessages, "COUNT", "Count messages",
     "Show Count Messages starting window"},
    {ButtonPurge, ItemPurgeMessages, "TRASH1", "Purge Deleted Messages",
     "Show Purge Deleted Messages starting window"},
    {ButtonClassify, ItemNone, "ATTACH", "Classify messages", "Classify messages"},
    {ButtonExportMessages, ItemExportMessages, "EXPMSG", "Export messages", "Export messages"},
    {ButtonPrint, ItemPrintMessages, "SKRIV7", "Print messages", "Print messages"},
    {ButtonCopy, ItemCopyToClipboard, "COPY", "Copy to clip-board", "Copy to clip-board"},
    {ButtonIndexedWords, ItemIndexedWords, "KONTROLL", "Indexed Words", "List of indexed Words"},
    {ButtonBuildWordIndex, ItemBuildWordIndex, "ADMIN", "Build Word Index",
     "Show Build Word Index starting window"},
    {ButtonStandardSearch, ItemStandardSearch, "SEARCH2", "Standard search", "Standard search"},
    {ButtonProfessionalSearch, ItemProfessionalSearch, "SEARCH3", "Pro search",
     "Professional search"},
    {ButtonExit, ItemExit, "EXIT1", "Exit Vellamor", "Exit Vellamor"},
    {ButtonFirstPage, ItemNone, "FIRSTPAGE", "First Page", "First Page"},
    {ButtonPriorPage, ItemNone, "PRIORPAGE", "Prior Page", "Prior Page"},
    {ButtonPriorRecord, ItemNone, "PRIORRECORD", "Prior Record", "Prior Record"},
    {ButtonNextRecord, ItemNone, "NEXTRECORD", "Next Record", "Next Record"},
    {ButtonNextPage, ItemNone, "NEXTPAGE", "Next Page", "Next Page"},
    {ButtonLastPage, ItemNone, "LASTPAGE", "Last Page", "Last Page"},
    // The browses set the messages and tips of the filter buttons.
    {ButtonFilterPrevious, ItemNone, "FILTERPREVIOUS", "", ""},
    {ButtonFilterLocate, ItemNone, "FILTERLOCATE", "", ""},
    {ButtonFilterNext, ItemNone, "FILTERNEXT", "", ""},
};

const PersonsTexts kMailPersons{"Mail &Partners",
                                "&Browse Mail Partners",
                                "Show mail partners browse list",
                                "&Merge Duplicate Mail Partners",
                                "Show Merge Duplicate Mail Partners starting window",
                                "Show mail partners browse list",
                                "Browse mail partners",
                                "Merge duplicate mail partners"};
const PersonsTexts kForumPersons{"Forum Mem&bers",
                                 "&Browse Forum Members",
                                 "Show Forum Members browse list",
                                 "&Merge Duplicate Forum Members",
                                 "Show Merge Duplicate Forum Members starting window",
                                 "Show Forum members browse list",
                                 "Browse Forum members",
                                 "Merge duplicate Forum members"};
const PersonsTexts kNewsPersons{"Newsgroup &Participants",
                                "&Browse Newsgroup Participants",
                                "Show Newsgroup Participants browse list",
                                "&Merge Duplicate Newsgroup Participants",
                                "Show Merge Duplicate Newsgroup Participants starting window",
                                "Show Newsgroup participants browse list",
                                "Browse Newsgroup participants",
                                "Merge duplicate Newsgroup participants"};

}  // namespace

const ItemDesc* itemDesc(int item) {
  for (const ItemDesc& s : kItems)
    if (s.item == item) return &s;
  return nullptr;
}

const ButtonSpec* buttonSpecs(int& count) {
  count = static_cast<int>(std::size(kButtons));
  return kButtons;
}

const ButtonSpec* buttonSpec(int button) {
  for (const ButtonSpec& s : kButtons)
    if (s.button == button) return &s;
  return nullptr;
}

const PersonsTexts& personsTexts(uint8_t kind) {
  switch (kind) {
    case KindForum: return kForumPersons;
    case KindNewsgroup: return kNewsPersons;
    default: return kMailPersons;
  }
}

}  // namespace v32
