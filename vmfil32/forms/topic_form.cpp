/*
 * Adds, renames or deletes one topic in Codes. The constructor copies the shared COD into the
 * form's own record, so COD must hold the topic before the form is made. Each OK runs complete(),
 * and the chosen store step copies the form's record back to COD just before it writes, because
 * the lists behind the form may have moved COD. A refused step leaves the form ready for another
 * OK.
 */
#include "vmfil32/forms/topic_form.h"

#include "runtime/records/transaction.h"
#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/message.h"
#include "runtime/ui/registry.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/idcounter.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/store/windowsettings.h"

namespace vm {
namespace {


// True for an empty string as well as for one of spaces only.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

}  // namespace

TopicForm::TopicForm(int32_t request) : request_(request), edited_(COD) {
  OP_CLOSE(OpOpenShared, FnControl, FnSIndex);
  // This first call passes 1 and an empty position; the position it returns goes back with 0 in
  // change() and remove(), together with the same image_ and queue_.
  position_ = SaveRec(&COD, sizeof COD, &image_, sizeof image_, queue_, Codes, UpdPut, 1, "",
                      request_);
}

TopicForm::~TopicForm() { OP_CLOSE(OpCloseCounted, FnControl, FnSIndex); }

std::string TopicForm::title() const {
  switch (request_) {
    case RequestChange: return " Update Topic";
    case RequestDelete: return " Delete Topic";
    default: return " Add New Topic";
  }
}

std::string TopicForm::okHint() const {
  switch (request_) {
    case RequestChange: return " Accept updated Topic";
    case RequestDelete: return " Confirm deletion of Topic";
    default: return " Accept new Topic";
  }
}

TopicForm::Outcome TopicForm::complete(const std::string& typed) {
  if (nameEditable()) edited_.INDEX = typed;  // cut at 40
  if (blank(edited_.INDEX.clip())) {
    rt::ui::beep();
    return Outcome::Incomplete;
  }
  Outcome outcome = Outcome::Refused;
  // remove() gives its own outcome because it alone can end in Abandoned; a false from add() or
  // change() leaves Refused standing.
  if (request_ == RequestDelete)
    outcome = remove();
  else if (request_ == RequestChange ? change() : add())
    outcome = Outcome::Done;
  if (outcome == Outcome::Done && rt::ui::TmGetId(rt::ui::FindGroup, "", "Classify"))
    rt::ui::postEvent(EvTopicsChanged, 0, std::string("Classify"));
  return outcome;
}

// edited_ takes the stored record only after success, so a failed add keeps the typed name for the
// next try.
bool TopicForm::add() {
  COD = edited_;
  COD.TYPE = CodeTopic;
  COD.ID = NextNr();
  // An ID of 0 means no number was had, and nothing is written.
  if (COD.ID == 0) return false;
  COD.DATE = 0;
  COD.COUNT = 0;
  COD.CHARCASE = 0;
  COD.WORDONLY = 0;
  if (!UppDat(Codes, UpdAdd, UpdRelease)) return false;
  edited_ = COD;
  return true;
}

bool TopicForm::change() {
  COD = edited_;
  // "OK" means stored and an empty result means COD now holds the other user's version; other
  // results leave edited_ with the typed name.
  const std::string result = SaveRec(&COD, sizeof COD, &image_, sizeof image_, queue_, Codes,
                                     UpdPut, 0, position_, request_);
  if (result.empty()) edited_ = COD;  // changed meanwhile: the stored topic is shown now
  if (result != "OK") return false;
  edited_ = COD;
  return true;
}

TopicForm::Outcome TopicForm::remove() {
  rt::beginTransaction({&SIndex, &Codes}, 5);
  if (CheckTransaction() != 0) return Outcome::Refused;
  // Every attachment of the topic in one statement: a topic may be attached
  // to hundreds of thousands of messages.
  SIndex.clear();
  SIN.ID = edited_.ID;
  // Only a negative result is a failure, so a topic without attachments passes. One key part is
  // compared: with SIN.ID 12, the rows of topic 12 go.
  if (SIndex.eraseByKey(SIN_IdKey, 1) < 0) {
    // Taken before the rollback, so that the box tells of the failed delete.
    const std::string why = rt::errorText();
    rt::rollbackTransaction();
    rt::ui::message("Record delete error!\r\n" + why.substr(0, 50) +
                        "\r\nThe last transaction is rolled back.",
                    SIndex.name());
    return Outcome::Abandoned;
  }
  COD = edited_;
  const std::string result = SaveRec(&COD, sizeof COD, &image_, sizeof image_, queue_, Codes,
                                     UpdDelete, 0, position_, request_);
  if (result != "OK") {
    // Brings back the attachments erased above, since the topic itself stays.
    rt::rollbackTransaction();
    if (result.empty()) edited_ = COD;
    return Outcome::Refused;
  }
  if (rt::commitTransaction() != rt::NoError) {
    CheckTransaction();
    return Outcome::Refused;
  }
  return Outcome::Done;
}

}  // namespace vm
