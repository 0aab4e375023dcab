/*
 * Runs one action over a chosen set of messages or mails and holds the choices that steer it. The
 * constructor picks the request's row and the kind of the active database; readContext() then
 * fetches the browse context, on which the allowed scopes and the current message depend. check()
 * judges topic, dates and action, begin() saves the context, and tick() drives the worker through
 * its phases and then puts the context back. Lookups fill global record buffers such as PER and
 * MSG, so values needed later are copied out first.
 */
#include "vellam32/browse/messageset.h"

#include "runtime/text/datetime.h"
#include "runtime/text/str.h"
#include "vellam32/browse/browsecore.h"
#include "vellam32/browse/printset.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/export/copymsg.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/store/wordindex_files.h"

namespace v32 {
namespace {

// Export must stay the first row, because setRequest() falls back to it for an unknown request.
const SetRequest kRequests[] = {
    {.request = RequestExport, .event = EvExportSet, .name = "ExportProc",
     .title = "Export messages", .scopeCaption = " Export all messages related to the current:",
     .helpTopic = "~Export_Messages", .panel = SetPanel::Export, .firstAction = ActionCopy},
    {.request = RequestPrint, .event = EvPrintSet, .name = "PrintProc", .title = "Print Messages",
     .scopeCaption = " Print all messages related to the current:", .helpTopic = "~Print_Messages",
     .panel = SetPanel::Logo, .firstAction = ActionPrint},
    {.request = RequestClassify, .event = EvClassifySet, .name = "ClassifyProc",
     .title = "Classify Messages", .scopeCaption = " Classify all messages related to the current:",
     .helpTopic = "~Classify_Message_Sets", .panel = SetPanel::Topic,
     .firstAction = ActionAttachTopic},
    {.request = RequestStatus, .event = EvStatusSet, .name = "StatusProc",
     .title = "Set Message Status", .scopeCaption = " Recode all messages related to the current:",
     .helpTopic = "~Changing_Message_Status", .panel = SetPanel::Status,
     .firstAction = ActionNormal},
};

// Progress and result texts by action.
struct ActionTexts {
  // Inclusive range of actions that share a row: ActionCopy and ActionAppend use the same texts,
  // as do the three status actions.
  uint8_t first, last;
  const char* progress;
  const char* result;
  const char* nothing;  // the result when nothing was done
};
const ActionTexts kActionTexts[] = {
    {ActionCopy, ActionAppend, "Exporting messages ... please wait!", "Messages exported!", "No messages exported!"},
    {ActionPrint, ActionPrint, "Printing messages ... please wait!", "Messages printed!", "No messages printed!"},
    {ActionAttachTopic, ActionAttachTopic, "Attaching topics ... please wait!", "Topics attached!",
     "No topics attached!"},
    {ActionRemoveTopic, ActionRemoveTopic, "Removing topics ... please wait!", "Topics removed!",
     "No topics removed!"},
    {ActionNormal, ActionDelete, "Recoding message status ... please wait!", "Message status recoded!",
     "No message status recoded!"},
};
const ActionTexts& textsOf(uint8_t action) {
  for (const ActionTexts& t : kActionTexts)
    if (action >= t.first && action <= t.last) return t;
  return kActionTexts[0];
}

// Both ends are excluded by check(): 2 January 1965 is the first date it accepts and 31 December
// 2098 the last.
const int32_t kEarliest = rt::dayNumber(1965, 1, 1), kLatest = rt::dayNumber(2099, 1, 1);

void storeSetting(uint8_t item, int32_t value) {
  std::string text;
  Konfig(KonfigSet2, item, value, text);
}

// Moves PER to the given person, so a caller must take what it needs from PER beforehand. Gives an
// empty name for id 0 or a missing record, and the last name alone, without a leading blank, when
// there is no first name.
std::string personName(uint32_t id) {
  PER.PERSONID = id;
  if (!id || Person.get(PER_PersonKey) != 0) return {};
  return PER.FIRSTNAME.clip().empty() ? PER.LASTNAME.clip() : PER.FIRSTNAME.clip() + " " + PER.LASTNAME.clip();
}

}  // namespace

const SetRequest& setRequest(int32_t request) {
  for (const SetRequest& r : kRequests)
    if (r.request == request) return r;
  return kRequests[0];
}

const SetRequest* setRequestOfEvent(int event) {
  for (const SetRequest& r : kRequests)
    if (r.event == event) return &r;
  return nullptr;
}

std::span<const SetRequest> setRequests() { return kRequests; }

CheckText checkText(StartCheck check) {
  switch (check) {
    case StartCheck::NoTopic: return {"Selection error", "No topic selected!"};
    case StartCheck::BadFromDate:
      return {"Date range filter error", "A valid From-date must be entered to apply a date range filter."};
    case StartCheck::BadToDate:
      return {"Date range filter error", "A valid To-date must be entered to apply a date range filter."};
    case StartCheck::NegativeRange: return {"Date range filter error", "A negative date range cannot be allowed."};
    default: return {"", ""};
  }
}

// action_ is initialised through request_, so request_ must stay declared before it in the class.
MessageSetLogic::MessageSetLogic(int32_t request)
    : request_(&setRequest(request)), kind_(activeKind()), action_(request_->firstAction) {
  formats_ = vm::exporting::exportFormats(kind_);
  format_ = vm::exporting::storedExportFormat(kind_);
  hardCR_ = vm::configuredValue(CfgHardCR) == 1;
  wrap_ = vm::configuredValue(CfgWrapColumn);
  if (wrap_ <= 0) wrap_ = 78;
  // Fills in the proposed file names. When the stored format is not offered for this kind,
  // formatRow() gives 0, so the first layout is taken and, except for newsgroups, stored in its
  // place.
  chooseFormat(formatRow());
}

bool MessageSetLogic::mail() const { return kind_ == KindMail; }

int MessageSetLogic::formatRow() const {
  for (std::size_t i = 0; i < formats_.size(); ++i)
    if (formats_[i].format == format_) return static_cast<int>(i);
  return 0;
}

void MessageSetLogic::chooseFormat(int row) {
  if (row < 0 || row >= static_cast<int>(formats_.size())) return;
  // Compared before format_ is overwritten, so that choosing the same row again renews the names
  // without writing the setting.
  const bool changed = format_ != formats_[static_cast<std::size_t>(row)].format;
  format_ = formats_[static_cast<std::size_t>(row)].format;
  using namespace vm::exporting;
  outBox.clear();
  if (kind_ == KindNewsgroup) {
    inBox = "SaveMsg.TXT";
  } else if (kind_ == KindForum) {
    // The forum's description cut to eight characters: "Gardening" gives Gardenin.SAV.
    inBox = format_ == FormatOzWin ? rt::clip(Mem.Description.view().substr(0, 8)) + ".SAV" : "SaveMsg.Txt";
  } else if (format_ == FormatTapcis) {
    inBox = "SaveMail.Txt";
  } else if (format_ == FormatOzWin) {
    inBox = "CISMAIL.IN";
    outBox = "CISMAIL.OUT";
  } else {
    inBox = "InBox.MBX";
    outBox = "OutBox.MBX";
  }
  if (changed) storeFormat();
}

void MessageSetLogic::storeFormat() const {
  if (kind_ != KindNewsgroup) vm::exporting::storeExportFormat(kind_, format_);
}

bool MessageSetLogic::outBoxShown() const { return kind_ == KindMail && format_ != vm::exporting::FormatTapcis; }
bool MessageSetLogic::inBoxPromptShown() const { return outBoxShown(); }

void MessageSetLogic::setHardCR(bool on) {
  hardCR_ = on;
  storeSetting(CfgHardCR, on ? 1 : 0);
}
void MessageSetLogic::setWrapColumn(int32_t column) {
  wrap_ = column;
  storeSetting(CfgWrapColumn, column);
}

void MessageSetLogic::setDateFilter(bool on) {
  dateFilter = on;
  if (!on) fromDate = toDate = 0;
}

std::string MessageSetLogic::scopeText(uint8_t scope) const {
  static const char* const kTexts[] = {"",         " Message", " Sender", " Receiver", " Thread",
                                       " Section", " Forum",   " KeyWord", " Topic",   " Search result"};
  if (scope == ScopeThread && mail()) return " Mail Partner";
  if (scope == ScopeDatabase && mail()) return " Mail database";
  if (scope == ScopeDatabase && kind_ == KindNewsgroup) return " NewsGroup";
  return scope >= 1 && scope <= 9 ? kTexts[scope] : "";
}

bool MessageSetLogic::scopeShown(uint8_t scope) const { return !(scope == ScopeSection && kind_ != KindForum); }

bool MessageSetLogic::scopeEnabled(uint8_t scope) const {
  if (!scopeShown(scope)) return false;
  if (scope < ScopeKeyWord) return true;
  // The browse's order: after the plain ones come key word, topic, search.
  const int order = mail() ? mailCtx_.SORTORDER : ctx_.SORTORDER;
  // Sort orders up to `plain` allow neither key word, topic nor search, and the next three allow
  // one of them each: order 6 allows the key word for mail, order 7 for forums and newsgroups.
  const int plain = mail() ? 5 : 6;
  return order == plain + (scope - ScopeKeyWord) + 1;
}

uint32_t MessageSetLogic::currentMessage() const { return mail() ? mailCtx_.XMAILID : ctx_.XMSGID; }

std::string MessageSetLogic::shown(uint8_t scope) const { return scope <= 9 ? shown_[scope] : std::string(); }

std::optional<uint8_t> MessageSetLogic::mark(uint8_t scope) const {
  return scope <= 9 ? marks_[scope] : std::nullopt;
}

void MessageSetLogic::readMail() {
  MailContext(ContextFetch, mailCtx_);
  MAI.MAILID = mailCtx_.XMAILID;
  // Without the mail record the scopes stay blank and unmarked, as readContext() has just cleared
  // them.
  if (Mail.get(MAI_IdKey) != 0) return;
  const uint32_t from = MAI.FROMID, to = MAI.TOID, pair = MAI.PAIRID;
  marks_[ScopeMessage] = MAI.DUMMY;
  shown_[ScopeMessage] = MAI.SUBJECT.clip();
  shown_[ScopeSender] = personName(from);
  shown_[ScopeReceiver] = personName(to);
  shown_[ScopeThread] = personName(pair);
  PER.PERSONID = pair;
  if (pair && Person.get(PER_PersonKey) == 0) marks_[ScopeThread] = PER.DUMMY;
}

void MessageSetLogic::readMessage() {
  Context(ContextFetch, ctx_);
  MSG.MSGNUMBER = ctx_.XMSGID;
  if (MsgNmbr.get(MSG_IdKey) != 0) return;
  const uint32_t from = MSG.FROMID, to = MSG.TOID;
  marks_[ScopeMessage] = MSG.DUMMY;
  shown_[ScopeMessage] = std::to_string(MSG.MSGNUMBER);
  THR.THREADNUMBER = MSG.THREADNUMBER;
  // The message's own section serves as the fallback; when the thread is found, its section
  // replaces it below before Sections is read.
  SEC.SECSYSID = MSG.SECSYSID;
  if (Threads.get(THR_ThreadKey) == 0) {
    shown_[ScopeThread] = rt::clip(THR.HEADING());
    marks_[ScopeThread] = THR.DUMMY;
    SEC.SECSYSID = THR.SECSYSID;
  }
  if (kind_ == KindForum && Sections.get(SEC_SysIdKey) == 0) {
    shown_[ScopeSection] = SEC.DESCRIPTION.clip();
    marks_[ScopeSection] = SEC.DUMMY;
  }
  shown_[ScopeSender] = personName(from);
  shown_[ScopeReceiver] = personName(to);
}

void MessageSetLogic::readContext() {
  // Cleared first, so that a failed read shows nothing instead of the previous message's values.
  for (std::string& s : shown_) s.clear();
  for (std::optional<uint8_t>& m : marks_) m.reset();
  if (mail())
    readMail();
  else
    readMessage();
  shown_[ScopeDatabase] = Mem.Description.clip();
  // scopeEnabled() looks at the sort order, so this must follow the fetch done in readMail() or
  // readMessage().
  if (scopeEnabled(ScopeKeyWord)) shown_[ScopeKeyWord] = indexedWordOf(mail() ? mailCtx_.XSINDEXID : ctx_.XSINDEXID).name;
  if (scopeEnabled(ScopeTopic)) shown_[ScopeTopic] = topicOf(mail() ? mailCtx_.XTOPICSID : ctx_.XTOPICSID).name;
  if (!scopeEnabled(scope_)) scope_ = ScopeMessage;
}

// The tests run in order and the first failure wins, so a missing topic is reported before a bad
// date.
StartCheck MessageSetLogic::check() const {
  if ((action_ == ActionAttachTopic || action_ == ActionRemoveTopic) && topicId == 0) return StartCheck::NoTopic;
  if (dateFilter) {
    if (fromDate <= kEarliest || fromDate >= kLatest) return StartCheck::BadFromDate;
    if (toDate <= kEarliest || toDate >= kLatest) return StartCheck::BadToDate;
    if (toDate < fromDate) return StartCheck::NegativeRange;
  } else if (action_ == ActionDelete && scope_ == ScopeDatabase) {
    // Reached only without a date filter: with one, marking the database scope delete runs as an
    // ordinary recode of the messages in range.
    return StartCheck::DeleteDatabase;
  }
  return StartCheck::Ready;
}

// Saves the browse context for tick() to restore, and clears what an earlier run left, so an Abort
// pressed before has no effect on this one.
void MessageSetLogic::begin() {
  if (mail())
    MailContext(ContextFetch, savedMailCtx_);
  else
    Context(ContextFetch, savedCtx_);
  step_ = 1;
  done_ = abort_ = aborted_ = false;
  running_ = true;
}

// Called once with PhaseOpen, then with PhaseNext until the end, and with PhaseClose after an
// abort; 1 means the worker has finished by itself. All three workers take the end date before the
// start date.
uint8_t MessageSetLogic::work(uint8_t phase) {
  const uint32_t current = currentMessage();
  const std::optional<uint8_t> filter = dateFilter ? std::optional<uint8_t>(1) : std::optional<uint8_t>(0);
  if (action_ == ActionCopy || action_ == ActionAppend)
    return CopyMsg(action_, scope_, phase, current, toDate, fromDate, filter, outBox, inBox);
  if (action_ == ActionPrint) return PrintMessageSet(action_, scope_, phase, current, toDate, fromDate, filter);
  // Phase comes before scope here, the reverse of the two calls above; both values are uint8_t, so
  // a swap would compile unnoticed.
  return RecodeMessageSet(action_, phase, scope_, current, toDate, fromDate, filter, static_cast<int32_t>(topicId));
}

// Advances at least one step even with a spent budget, as the budget is tested after the step.
// Returns true once the run has ended, and also when none is going.
bool MessageSetLogic::tick(const vm::TickBudget& budget) {
  if (!running_) return true;
  do {
    if (step_ == 1) {
      done_ = work(PhaseOpen) == 1;
      // Either way out skips the message loop; step 3 then follows in this same pass.
      step_ = done_ || abort_ ? 3 : 2;
    } else if (step_ == 2) {
      // Abort is honoured before the next message.
      if (!abort_) done_ = work(PhaseNext) == 1;
      if (done_ || abort_) step_ = 3;
    }
    if (step_ == 3) {
      // A worker that returned 1 is not called again; only an aborted run needs the closing phase.
      if (!done_) work(PhaseClose);
      aborted_ = abort_;
      running_ = false;
      // The saved context goes back after an abort too, so the browse stands where it stood before
      // begin().
      if (mail())
        MailContext(ContextStore, savedMailCtx_);
      else
        Context(ContextStore, savedCtx_);
      return true;
    }
  } while (!budget.spent() && !abort_);
  return false;
}

std::string MessageSetLogic::progressText() const { return textsOf(action_).progress; }

std::string MessageSetLogic::resultText() const {
  if (aborted_) return "Process aborted!";
  const ActionTexts& t = textsOf(action_);
  if (action_ == ActionCopy || action_ == ActionAppend) {
    if (CopyMsgFailed()) return "Export failed!";
    return CopyMsgCount() > 0 ? t.result : t.nothing;
  }
  if (action_ == ActionPrint) {
    if (PrintMessageSetCancelled()) return "Printing cancelled!";
    if (PrintMessageSetFailed()) return "Printing failed!";
    return PrintMessageSetCount() > 0 ? t.result : t.nothing;
  }
  const RecodeCounts c = RecodeMessageSetCounts();
  // With 12 changed and 2 failed: "Message status recoded! 2 could not be changed."
  std::string text = c.changed > 0 ? t.result : t.nothing;
  if (c.failed > 0) text += " " + std::to_string(c.failed) + " could not be changed.";
  return text;
}

std::string MessageSetLogic::warningText() const {
  if (action_ < ActionAttachTopic) return {};
  const RecodeCounts c = RecodeMessageSetCounts();
  if (c.failed == 0) return {};
  return std::to_string(c.failed) + (c.failed == 1 ? " record" : " records") +
         " could not be changed: another user may hold them.|The other changes were made.";
}

}  // namespace v32
