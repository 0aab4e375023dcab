/*
 * Holds the fixed descriptions of the frame's menu items and toolbar buttons, and the wording that
 * changes with the kind of database. A button row can name a menu item, and the item's row then
 * gives the action and the command number that RunMenuCommand understands, so a button and its
 * menu item share one definition of what happens. The texts for mail partners, forum members and
 * newsgroup participants sit in separate sets, chosen by kind. All tables are constant and live as
 * long as the program, so callers may keep the pointers and references they get.
 */
#include "vellam32/frame/frameitems.h"

#include <iterator>

#include "vellam32/frame/activedb.h"
#include "vellam32/frame/dispatcher.h"
#include "vmfil32/store/record_kinds.h"

namespace v32 {
namespace {

using A = ItemAction;

// One row per menu item, found by its item value, so the order of rows doesn't affect itemDesc().
// The action decides which other fields count: Deferred rows carry a command, a closeRequest and
// due, Command rows a command, HelpTopic rows a topic, while Submenu and Standard rows carry texts
// only. Exit has a closeRequest but no command. Fields left out take their defaults, and
// designated initializers must follow the order of declaration in ItemDesc. Example:
// ItemPurgeMessages is Deferred with CmdPurgeMessages (12) and CloseForPurge, whereas
// ItemCountMessages is a plain Command with CmdCountMessages (11), although both commands open the
// window PurgeMess.
const ItemDesc kItems[] = {
    {.item = ItemChangeDatabase, .text = "&Change Active Database",
     .message = "Change to another database", .action = A::Deferred, .command = CmdChangeDatabase,
     .closeRequest = CloseForChangeDatabase, .due = true},
    {.item = ItemImportWizard, .text = "&Import Wizard", .message = "Import Messages",
     .action = A::Deferred, .command = CmdImportWizard, .closeRequest = CloseForImport,
     .due = true},
    {.item = ItemPreferences, .text = "&Preferences", .message = "User definable settings",
     .action = A::Deferred, .command = CmdPreferences, .closeRequest = CloseForPreferences,
     .due = true},
    {.item = ItemMergeDatabases, .text = "Merge &Databases", .message = "Merge two databases",
     .action = A::Deferred, .command = CmdMergeDatabases, .closeRequest = CloseForMerge,
     .due = true},
    {.item = ItemRebuildUtility, .text = "&Rebuild Utility",
     .message = "Rebuild the database list and check next ID number", .action = A::Deferred,
     .command = CmdRebuildUtility, .closeRequest = CloseForRebuild, .due = true},
    {.item = ItemMailDatabaseSetup, .text = "&Mail Database Setup",
     .message = "Set up a Mail Database", .action = A::Deferred, .command = CmdMailDatabaseSetup,
     .closeRequest = CloseForMailSetup, .due = true},
    {.item = ItemTaskManager, .text = "&Task Manager", .message = "Automating the import process",
     .action = A::Submenu},
    {.item = ItemDefineImportProcedures, .text = "Define Import Procedures",
     .message = "Define import procedures", .action = A::Deferred,
     .command = CmdDefineImportProcedures, .closeRequest = CloseForImportProcedures, .due = true},
    {.item = ItemScheduleTasks, .text = "Schedule Tasks", .message = "Set up scheduled tasks",
     .action = A::Deferred, .command = CmdScheduleTasks, .closeRequest = CloseForScheduleTasks,
     .due = true},
    {.item = ItemShowTaskLog, .text = "Show Task Log", .message = "Show task log",
     .action = A::Command, .command = CmdShowTaskLog},
    {.item = ItemWordIndexSetup, .text = "Word Index &SetUp Wizard",
     .message = "Wizard to set up Word Indexing preferences", .action = A::Deferred,
     .command = CmdWordIndexSetup, .closeRequest = CloseForWordIndexSetup, .due = true},
    {.item = ItemPrintSetup, .text = "Print &Setup ...", .message = "Setup printer",
     .action = A::Standard},
    {.item = ItemExit, .text = "E&xit Vellamor", .message = "Exit Vellamor", .action = A::Exit,
     .closeRequest = CloseForExit},
    {.item = ItemBrowsePersons, .text = "&Browse Mail Partners",
     .message = "Show mail partners browse list", .action = A::Command,
     .command = CmdBrowsePersons},
    {.item = ItemMergePersons, .text = "&Merge Duplicate Mail Partners",
     .message = "Show Merge Duplicate Mail Partners starting window", .action = A::Command,
     .command = CmdMergePersons, .due = true},
    {.item = ItemExportAddressBook, .text = "&Export Address Book ",
     .message = "Export Address Book", .action = A::Command, .command = CmdExportAddressBook},
    {.item = ItemBrowseMessages, .text = "&Browse Messages", .message = "Show Messages browse list",
     .action = A::Command, .command = CmdBrowseMessages},
    {.item = ItemCountMessages, .text = "&Count Messages",
     .message = "Show Count Messages starting window", .action = A::Command,
     .command = CmdCountMessages, .due = true},
    {.item = ItemPurgeMessages, .text = "Purge &Deleted Messages",
     .message = "Show Purge Deleted Messages starting window", .action = A::Deferred,
     .command = CmdPurgeMessages, .closeRequest = CloseForPurge, .due = true},
    {.item = ItemStandardSearch, .text = "&Standard Search", .message = "Standard search",
     .action = A::Command, .command = CmdStandardSearch},
    {.item = ItemProfessionalSearch, .text = "&Professional Search",
     .message = "Professional search", .action = A::Command, .command = CmdProfessionalSearch},
    {.item = ItemClassifyMessages, .text = "Classify &Messages", .message = "",
     .action = A::Submenu},
    {.item = ItemTopics, .text = "Topics", .message = "Edit Message Topics list",
     .action = A::Command, .command = CmdTopics},
    {.item = ItemAttachTopics, .text = "Attach Topics", .message = "Associate messages with Topics",
     .action = A::Command, .command = CmdAttachTopics},
    {.item = ItemClassifySets, .text = "Classify Message Sets",
     .message = "Classify sets of messages", .action = A::Command, .command = CmdClassifySets},
    {.item = ItemMessageStatus, .text = "Message Stat&us", .message = "Set message status codes",
     .action = A::Command, .command = CmdMessageStatus},
    {.item = ItemExportMessages, .text = "&Export Messages", .message = "Export messages",
     .action = A::Command, .command = CmdExportMessages},
    {.item = ItemPrintMessages, .text = "P&rint Messages", .message = "Print messages",
     .action = A::Command, .command = CmdPrintMessages},
    {.item = ItemCopyToClipboard, .text = "C&opy to Clip-board", .message = "Copy to clip-board",
     .action = A::Command, .command = CmdCopyMessage},
    {.item = ItemShowThreadTree, .text = "Show T&hread Tree", .message = "Show thread tree",
     .action = A::Command, .command = CmdShowThread},
    {.item = ItemIndexedWords, .text = "&Indexed Words", .message = "List of indexed Words",
     .action = A::Command, .command = CmdIndexedWords},
    {.item = ItemNonIndexedWords, .text = "&Non Indexed Words",
     .message = "List of non indexed Words", .action = A::Command, .command = CmdNonIndexedWords},
    {.item = ItemBuildWordIndex, .text = "&Build Word Index",
     .message = "Show Build Word Index starting window", .action = A::Deferred,
     .command = CmdBuildWordIndex, .closeRequest = CloseForBuildWordIndex, .due = true},
    {.item = ItemWordIndexStatus, .text = "&Word Index Status", .message = "Toggle Auto Indexing",
     .action = A::Command, .command = CmdWordIndexStatus},
    {.item = ItemHelpContents, .text = "&Contents", .message = "View the Contents of the Help File",
     .action = A::Standard},
    {.item = ItemHelpSearch, .text = "&Search for Help On...",
     .message = "Search for Help on a Subject", .action = A::Standard},
    {.item = ItemHelpOnHelp, .text = "How to &Use Help", .message = "How to Use Windows Help",
     .action = A::Standard},
    {.item = ItemWhatsNew, .text = "What is new?", .message = "What is new in version 3.9?",
     .action = A::HelpTopic, .due = true, .topic = "~What_s_new_in_Vellamor_3.9_"},
    {.item = ItemSupport, .text = "Su&pport", .message = "Where to find support on Vellamor",
     .action = A::HelpTopic, .due = true, .topic = "~Support_and_future_updates"},
    {.item = ItemAbout, .text = "&About..", .message = "About this program", .action = A::Command,
     .command = CmdAbout},
};

// One row per toolbar button: the button, its menu item, the picture name, the tip and the
// message. The values are given by position, so exchanging the last two strings would still
// compile and only show the wrong text in each place. ButtonCount, for example, leads to
// ItemCountMessages and from there to CmdCountMessages. ItemNone marks buttons without a menu item
// to follow: Classify, the six page and record buttons and the three filter buttons. What these do
// can't be found through kItems. buttonSpecs() hands the rows out in this order, so moving a row
// changes what a caller walking the table sees.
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

// These texts repeat the ones that kItems and kButtons hold for the two persons items and their
// buttons, so the tables start out in the mail wording. A change to a mail text here has to be
// made there as well, or the wording would differ before and after a switch of kind. The merge
// button has a single text because its row in kButtons uses the same words for tip and message.
const PersonsTexts kMailPersons{
    .menu = "Mail &Partners",
    .browseItem = "&Browse Mail Partners",
    .browseMessage = "Show mail partners browse list",
    .mergeItem = "&Merge Duplicate Mail Partners",
    .mergeMessage = "Show Merge Duplicate Mail Partners starting window",
    .browseButtonMessage = "Show mail partners browse list",
    .browseButtonTip = "Browse mail partners",
    .mergeButtonText = "Merge duplicate mail partners"};
// The item texts keep B for browse and M for merge as access keys in all three sets, so those keys
// work alike for every kind. The menu title differs: here the key is B, in the other two sets P.
const PersonsTexts kForumPersons{
    .menu = "Forum Mem&bers",
    .browseItem = "&Browse Forum Members",
    .browseMessage = "Show Forum Members browse list",
    .mergeItem = "&Merge Duplicate Forum Members",
    .mergeMessage = "Show Merge Duplicate Forum Members starting window",
    .browseButtonMessage = "Show Forum members browse list",
    .browseButtonTip = "Browse Forum members",
    .mergeButtonText = "Merge duplicate Forum members"};
// Fills the same eight fields as the other two sets. A field left out here would take its default
// instead of falling back to the mail wording.
const PersonsTexts kNewsPersons{
    .menu = "Newsgroup &Participants",
    .browseItem = "&Browse Newsgroup Participants",
    .browseMessage = "Show Newsgroup Participants browse list",
    .mergeItem = "&Merge Duplicate Newsgroup Participants",
    .mergeMessage = "Show Merge Duplicate Newsgroup Participants starting window",
    .browseButtonMessage = "Show Newsgroup participants browse list",
    .browseButtonTip = "Browse Newsgroup participants",
    .mergeButtonText = "Merge duplicate Newsgroup participants"};

}  // namespace

// Walks the table and returns the first match, so a second row for the same item would never be
// found. ItemNone has no row, which means that looking up the item of a button such as
// ButtonFirstPage gives null; callers have to test the result before they read an action or
// command from it.
const ItemDesc* itemDesc(int item) {
  for (const ItemDesc& s : kItems)
    if (s.item == item) return &s;
  return nullptr;
}

// Gives the whole table to a caller that goes through all buttons. The array carries no end
// marker, so count is the only bound.
const ButtonSpec* buttonSpecs(int& count) {
  // Taken from the array itself, 27 with the present rows, so adding a button needs no second
  // change here.
  count = static_cast<int>(std::size(kButtons));
  return kButtons;
}

// Finds a single button by its value, not by its place in the table, and returns null for a value
// without a row. The filter buttons are found too, but with empty texts.
const ButtonSpec* buttonSpec(int button) {
  for (const ButtonSpec& s : kButtons)
    if (s.button == button) return &s;
  return nullptr;
}

// Takes the same kind values that messagesBrowseName() tests in Mem.ForumType, and returns a
// reference to one of the three constant sets, so there is no null to test for.
const PersonsTexts& personsTexts(uint8_t kind) {
  switch (kind) {
    case KindForum: return kForumPersons;
    case KindNewsgroup: return kNewsPersons;
    // Covers KindMail and also any value that is no known kind, for example while no database is
    // active. messagesBrowseName() returns an empty name in that case, but the menu still needs
    // some wording.
    default: return kMailPersons;
  }
}

}  // namespace v32
