/*
 * Holds the constant data that makes the shared browse code act as a mail or a forum browse. For
 * each kind, an array of tab descriptions and an array of file numbers feed one BrowseKindTable,
 * whose tab() finds tab n at index n - 1. The initialisers go by position, so the values must keep
 * the order of the structs in browsekind.h, and the tabs the order of MailTab and ForumTab.
 */
#include "vellam32/browse/browsekind.h"

#include "vmfil32/store/browse_context.h"
#include "vmfil32/store/file_numbers.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/settings.h"

namespace v32 {
namespace {

constexpr TabView H = TabView::Header;
constexpr TabField NoField = TabField::None;
constexpr TabField Filter = TabField::Filter;

// The KeyWord, Topic and Search rows have no key, because setSourceForTab picks the index file's
// key itself. typeAhead() and acceptDate() use a row's key without testing it, so only a row with
// a key may set typeAhead or DateLocator. An empty {} for the step tips leaves stepTips[0] null,
// which makes stepsFilter() false: TabPartner steps its filter, TabSubject does not.
const BrowseTabDesc kMailTabDescs[kMailTabs] = {
    {"Date", "Sort by mail date", H, &MAI_DateKey, "Find Date", TabField::DateLocator,
     FilterOf::None, nullptr, nullptr, 10, false, false, {}, {}},
    {"Subject", "Sort by mail subject", H, &MAI_SubjectKey, "", NoField, FilterOf::None, nullptr,
     nullptr, 0, false, true, {}, {}},
    {"Partner", "Sort by mail partner", H, &MAI_PairKey, "Filter Partner", Filter,
     FilterOf::Partner, "Limit view to chosen mail partner", "Look up mail partner", 25, false,
     true,
     {"Previous Mail Partner", "Filter Mail Partner", "Next Mail Partner"},
     {"Previous Mail Partner", "Filter Mail Partner", "Next Mail Partner"}},
    {"Sender", "Sort by mail sender", H, &MAI_FromKey, "Filter Sender", Filter, FilterOf::Sender,
     "Limit view to chosen sender", "Look up sender", 25, false, true,
     {"Previous Sender", "Filter Sender", "Next Sender"},
     {"Previous Sender", "Filter Sender", "Next Sender"}},
    {"Receiver", "Sort by mail receiver", H, &MAI_ToKey, "Filter Receiver", Filter,
     FilterOf::Receiver, "Limit view to chosen receiver", "Look up receiver", 25, false, true,
     {"Previous Receiver", "Filter Receiver", "Next Receiver"},
     {"Previous Receiver", "Filter Receiver", "Next Receiver"}},
    {"KeyWord", "Filter by key word string", TabView::KeyWord, nullptr, "Filter KeyWord", Filter,
     FilterOf::KeyWord, "View mail messages containing this key word", "Look up keyword", 40, true,
     false, {}, {}},
    {"Topic", "Filter by topic", TabView::Topic, nullptr, "Filter Topic", Filter, FilterOf::Topic,
     "View mail messages associated with this topic", "Look up topic", 40, true, false, {}, {}},
    {"Search", "Show search result set", TabView::Search, nullptr, " ", NoField, FilterOf::None,
     nullptr, nullptr, 0, false, false, {}, {}},
};

// The date locator stands on tab 6 here, so acceptDate() moves the list only on that tab. The
// Section row must stay for newsgroups too, although their window hides the tab: without it the
// later tabs would no longer match their ForumTab numbers.
const BrowseTabDesc kForumTabDescs[kForumTabs] = {
    {"Msg&No", "Sort by message number", H, &MSG_IdKey, " Find MsgNo ", TabField::NumberLocator,
     FilterOf::None, "Enter message number to look up", nullptr, 7, false, false, {}, {}},
    {"&Thread", "Sort by message thread", H, &MSG_Threadkey, " Filter Thread ", Filter,
     FilterOf::Thread, "Limit view to chosen thread", "Look up thread", 50, false, true,
     {"Previous Thread", "Filter Thread", "Next Thread"},
     {"Previous Thread", "Filter Thread", "Next Thread"}},
    {"S&ection", "Sort by message section", H, &MSG_SECkey, " Filter Section ", Filter,
     FilterOf::Section, "Limit view to chosen section", "Look up section", 35, false, true,
     {"Previous Thread within Section", "Filter Section", "Next Thread within Section"},
     {"Previous Thread within Section", "Filter Thread", "Next Thread within Section"}},
    {"&Sender", "Sort by message sender", H, &MSG_FromKey, " Filter Sender ", Filter,
     FilterOf::Sender, "Limit view to chosen sender", "Look up sender", 25, false, true,
     {"Previous Sender", "Filter Sender", "Next Sender"},
     {"Previous Sender", "Filter Sender", "Next Sender"}},
    {"&Receiver", "Sort by message receiver", H, &MSG_ToKey, " Filter Receiver ", Filter,
     FilterOf::Receiver, "Limit view to chosen receiver", "Look up receiver", 25, false, true,
     {"Previous Receiver", "Filter Receiver", "Next Receiver"},
     {"Previous Receiver", "Filter Receiver", "Next Receiver"}},
    {"&Date", "Sort by message date", H, &MSG_DateKey, " Find Date ", TabField::DateLocator,
     FilterOf::None, nullptr, nullptr, 10, false, false, {}, {}},
    {"&KeyWord", "Filter by key word", TabView::KeyWord, nullptr, " Filter Key Word ", Filter,
     FilterOf::KeyWord, "View messages containing this key word", "Look up keyword", 40, false,
     false, {}, {}},
    {"T&opic", "Filter by topic", TabView::Topic, nullptr, " Filter Topic ", Filter,
     FilterOf::Topic, "View messages associated with this topic", "Look up topic", 40, false,
     false, {}, {}},
    {"Sear&ch", "Show search result set", TabView::Search, nullptr, " ", NoField, FilterOf::None,
     nullptr, nullptr, 0, false, false, {}, {}},
};

// Both kinds need FnMasIdx, FnSIndex and FnSearch beside their header file, as the KeyWord, Topic
// and Search views list rows from them.
const int kMailFiles[] = {FnMail,  FnMsgText, FnPerson, FnForums,  FnCCR,
                          FnCodes, FnSIndex,  FnSearch, FnMasIdx, FnWordList};
const int kForumFiles[] = {FnMsgNmbr, FnMsgText, FnForums, FnPerson, FnThreads,  FnSIndex,
                           FnCodes,   FnSections, FnMasIdx, FnWordList, FnSearch};

}  // namespace

// After "MailFind" come listControl 2, the minimum size 350 by 153, the window slots 22 and 23,
// listSlot 10, splitterSlot 2, textTop 24, textExtra 3 and textAbove 0. A field added between them
// in the struct would shift the values that follow.
const BrowseKindTable kMailBrowse = {
    kMailTabs, kMailTabDescs, TabKeyWord, TabTopic, TabSearch, CfgMailTab, 2,
    &Mail, &MAI_IdKey, MailContext,
    kMailFiles, static_cast<int>(std::size(kMailFiles)),
    "BrowseMail", "MailFind", 2, 350, 153, 22, 23, 10, 2, 24, 3, 0, "&Close",
    true, false,
};

// textAbove is 26 where mail has 0, since BrowseForumWindow puts its message row above the text.
// The two closing flags are the reverse of mail's: the Search tab stays in sight without a result,
// and choosing a tab moves the focus to the list.
const BrowseKindTable kForumBrowse = {
    kForumTabs, kForumTabDescs, ForumKeyWord, ForumTopic, ForumSearch, CfgForumTab, 1,
    &MsgNmbr, &MSG_IdKey, Context,
    kForumFiles, static_cast<int>(std::size(kForumFiles)),
    "BrowseMsgNmbr", "FindText", 3, 295, 153, 5, 6, 5, 1, 26, 0, 26, "Close",
    false, true,
};

}  // namespace v32
