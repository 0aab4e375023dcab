// What tells the two kinds of message browse apart, as data: the mail
// browse (BrowseMail) and the forum and newsgroup browse (BrowseMsgNmbr).
// One table per kind gives its tabs (caption, tip, the file and key its view
// lists, the prompt, the locator or filter field, the hints of the frame's
// filter buttons), the files it keeps open, the tab that comes first, and the
// window's slots, sizes and names. The browse logic, the browse window and
// the standard search read these tables; nothing else says per kind what
// they say.
#pragma once

#include <cstdint>

namespace rt {
class Key;
class RecordFile;
}

namespace v32 {

enum MailTab : uint8_t {
  TabDate = 1,
  TabSubject,
  TabPartner,
  TabSender,
  TabReceiver,
  TabKeyWord,
  TabTopic,
  TabSearch,
};
inline constexpr int kMailTabs = 8;

enum ForumTab : uint8_t {
  ForumMsgNo = 1,
  ForumThread,
  ForumSection,
  ForumSender,
  ForumReceiver,
  ForumDate,
  ForumKeyWord,
  ForumTopic,
  ForumSearch,
};
inline constexpr int kForumTabs = 9;
inline constexpr int kMostTabs = kForumTabs;

// The file a tab's view lists: the message headers by a key, or the rows of
// an index file that lead to them.
enum class TabView : uint8_t { Header, KeyWord, Topic, Search };

// The field of a tab on the bottom row.
enum class TabField : uint8_t {
  None,
  DateLocator,    // a date: the list moves to that day
  NumberLocator,  // a message number: the list moves to it
  Filter,         // a name that limits the view, with a lookup button
};

// What a filter field of a tab filters by.
enum class FilterOf : uint8_t { None, Partner, Sender, Receiver, Thread, Section, KeyWord, Topic };

struct BrowseTabDesc {
  const char* caption = nullptr;
  const char* tip = nullptr;
  TabView view = TabView::Header;
  const rt::Key* key = nullptr;  // of the header file, for a header view
  const char* prompt = nullptr;  // of the bottom row's field
  TabField field = TabField::None;
  FilterOf filter = FilterOf::None;
  const char* fieldTip = nullptr;
  const char* buttonTip = nullptr;  // the lookup button's; nullptr: none
  int fieldLength = 0;
  bool windowFont = false;  // the field takes the window's font instead of the entry font
  bool typeAhead = false;   // keys typed in the list seek by the tab's key
  // The frame's previous, filter and next buttons on a tab that steps its
  // filter (nullptr: the tab has no steps): tips and status texts.
  const char* stepTips[3] = {};
  const char* stepTexts[3] = {};
};

struct BrowseKindTable {
  int tabCount;
  const BrowseTabDesc* tabs;  // tabs[0] is tab 1
  uint8_t keyWordTab, topicTab, searchTab;
  uint8_t openingItem;      // the settings item of the tab the browse opens on
  int32_t proSearchKind;    // the professional search's database kind
  rt::RecordFile* headers;  // the message headers the views list
  const rt::Key* idKey;     // their key by message identifier
  // The browse context of the kind: stores or fetches `length` bytes of a group.
  void (*context)(uint8_t op, int32_t length, void* group);
  const int* files;         // the files the browse keeps open, in the order they open
  int fileCount;
  // The window.
  const char* registeredName;
  const char* findTool;     // the standard search window it starts
  int listControl;          // the list's control number
  int minWidth, minHeight;  // dialog units
  int smallScreenSlot, largeScreenSlot;  // window positions by screen resolution
  int listSlot, splitterSlot;
  int textTop, textExtra;   // of the stored text area (storeBrowsePlacement)
  int textAbove;            // what stands above the text in the lower pane, dialog units
  const char* closeCaption;
  bool searchTabHidden;     // the Search tab is shown only while it has a result
  bool tabFocusesList;      // choosing a tab gives the focus to the list

  const BrowseTabDesc& tab(uint8_t n) const { return tabs[n - 1]; }
  bool validTab(uint8_t n) const { return n >= 1 && n <= tabCount; }
  bool stepsFilter(uint8_t n) const { return validTab(n) && tab(n).stepTips[0] != nullptr; }
  bool highlights(uint8_t n) const { return n == keyWordTab || n == searchTab; }
};

extern const BrowseKindTable kMailBrowse;
extern const BrowseKindTable kForumBrowse;

}  // namespace v32
