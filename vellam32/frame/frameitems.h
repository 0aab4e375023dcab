// The frame's menu items and toolbar buttons: their control numbers, texts,
// status-bar messages, tool tips and what choosing them does. The frame's
// logic and its window both read these tables.
#pragma once

#include <cstdint>

namespace v32 {

// Menu items (and the two submenus that can be disabled as items).
enum FrameItem : int {
  ItemNone = 0,
  // "&File"
  ItemChangeDatabase = 101,
  ItemImportWizard,
  ItemPreferences,
  ItemMergeDatabases,
  ItemRebuildUtility,
  ItemMailDatabaseSetup,
  ItemTaskManager,  // the submenu
  ItemDefineImportProcedures,
  ItemScheduleTasks,
  ItemShowTaskLog,
  ItemWordIndexSetup,
  ItemPrintSetup,
  ItemExit,
  // the persons menu (texts by database kind)
  ItemBrowsePersons,
  ItemMergePersons,
  ItemExportAddressBook,
  // "&Messages"
  ItemBrowseMessages,
  ItemCountMessages,
  ItemPurgeMessages,
  ItemStandardSearch,
  ItemProfessionalSearch,
  ItemClassifyMessages,  // the submenu
  ItemTopics,
  ItemAttachTopics,
  ItemClassifySets,
  ItemMessageStatus,
  ItemExportMessages,
  ItemPrintMessages,
  ItemCopyToClipboard,
  ItemShowThreadTree,
  // "&Indexing"
  ItemIndexedWords,
  ItemNonIndexedWords,
  ItemBuildWordIndex,
  ItemWordIndexStatus,
  // "&Help"
  ItemHelpContents,
  ItemHelpSearch,
  ItemHelpOnHelp,
  ItemWhatsNew,
  ItemSupport,
  ItemAbout,
  ItemLast = ItemAbout,
};

// Toolbar buttons. The frame acts on 1001-1018 as on their menu twins; the
// record navigation and filter buttons (2000-2012) belong to the browses.
enum FrameButton : int {
  ButtonImport = 1001,
  ButtonChangeDatabase,
  ButtonPreferences,
  ButtonScheduleTasks,
  ButtonBrowsePersons,
  ButtonMergePersons,
  ButtonExportAddressBook,
  ButtonCount,
  ButtonPurge,
  ButtonClassify,  // a pop-up menu of Topics, Attach Topics, Classify Message sets
  ButtonExportMessages,
  ButtonPrint,
  ButtonCopy,
  ButtonIndexedWords,
  ButtonBuildWordIndex,
  ButtonStandardSearch,
  ButtonProfessionalSearch,
  ButtonExit,
  ButtonFilterPrevious = 2000,  // previous person of the filter
  ButtonFilterLocate = 2001,
  ButtonFilterNext = 2002,
  ButtonLastPage = 2004,
  ButtonFirstPage = 2005,
  ButtonNextPage = 2006,
  ButtonPriorPage = 2007,
  ButtonNextRecord = 2008,
  ButtonPriorRecord = 2009,
};

// The controls whose Accepted the frame hands to the active MDI child.
constexpr bool isBrowseButton(int control) { return control >= 2000 && control <= 2012; }

enum class ItemAction {
  Command,    // runs `command` of the dispatcher at once
  Deferred,   // closes the database windows (closeRequest), then runs `command`
  Exit,       // the deferred exit
  Standard,   // a standard action of the runtime (print set-up, help)
  HelpTopic,  // opens `topic`
  Submenu,
};

struct ItemDesc {
  FrameItem item;
  const char* text;
  const char* message;  // the status-bar message
  ItemAction action;
  int32_t command = 0;
  uint8_t closeRequest = 0;
  bool due = false;             // does nothing while a scheduled task is due (Mem.DoTask 1)
  const char* topic = nullptr;  // HelpTopic
};

struct ButtonSpec {
  FrameButton button;
  FrameItem twin;       // the item it acts as; ItemNone for 2000-2012
  const char* icon;     // the icon's name (toolicons.h)
  const char* tip;
  const char* message;  // the status-bar message
};

// The description of an item; nullptr for a number that is none.
const ItemDesc* itemDesc(int item);
// The buttons in toolbar order.
const ButtonSpec* buttonSpecs(int& count);
const ButtonSpec* buttonSpec(int button);

// The persons menu texts of a database kind (mail for any unknown kind).
struct PersonsTexts {
  const char* menu;
  const char* browseItem;
  const char* browseMessage;
  const char* mergeItem;
  const char* mergeMessage;
  const char* browseButtonMessage;
  const char* browseButtonTip;
  const char* mergeButtonText;  // message and tip
};
const PersonsTexts& personsTexts(uint8_t kind);

}  // namespace v32
