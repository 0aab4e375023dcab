/*
 * Turns a scope into a walk over one record file and hands out the message ids one by one. begin
 * copies the values of the current message, startWalk uses the copies to choose a key and a
 * starting point, and next steps the cursor until the group ends. begin has to succeed before
 * startWalk, because it clears the previous walk and fills in the values to seek. A scope that has
 * no walk for the kind of database leaves no cursor, and next reports the end at once.
 */
#include "vmfil32/export/setwalk.h"

#include <limits>

#include "runtime/records/recordfile.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/wordindex_files.h"

namespace vm::exporting {

SetWalk::SetWalk() = default;
SetWalk::~SetWalk() = default;

void SetWalk::reset() { walk_.reset(); }

// Positions the walk of a set scope. Forward walks start at the first
// record of the group, backward walks after its last.
void SetWalk::startWalk(uint8_t s) {
  // equal is the number of leading key parts that must keep their value, which ends the walk at
  // the edge of the group. A null image with 0 parts takes the whole file. Memos are left out,
  // since only ids are used.
  auto walk = [this](rt::RecordFile& file, const rt::Key& key, const void* image, int equal, bool back) {
    walk_ = std::make_unique<rt::Cursor>(file, &key);
    walk_->setWithMemos(false);
    if (image) walk_->seek(static_cast<const char*>(image));
    walk_->setEqualParts(equal);
    backwards_ = back;
  };
  // End values for the seeks: kTop starts a forward walk ahead of the group in a key that runs
  // from high numbers down, and kBottom starts a backward walk behind it in a key that runs from
  // late to early.
  constexpr uint32_t kTop = std::numeric_limits<uint32_t>::max();
  constexpr int32_t kBottom = std::numeric_limits<int32_t>::min();
  // These three scopes walk files used for mail and messages alike, so they come before the test
  // for mail.
  if (s == ScopeKeyWord) {
    MasIdxRecord r{};
    r.WORDID = mail_ ? mailCtx_.XSINDEXID : ctx_.XSINDEXID;
    walk(MasIdx, MAS_by_WordId, &r, 1, false);
  } else if (s == ScopeTopic) {
    SIndexRecord r{mail_ ? mailCtx_.XTOPICSID : ctx_.XTOPICSID, kTop};
    walk(SIndex, SIN_IdKey, &r, 1, false);
  } else if (s == ScopeSearch) {
    walk(Search, SEA_IdKey, nullptr, 0, false);
  } else if (mail_) {
    MailRecord r{};
    r.DATE = r.TIME = kBottom;
    // Both parties are filled in, and the key chosen decides which of them counts.
    if (s == ScopeSender || s == ScopeReceiver) {
      r.FROMALPHA = mailCtx_.XSENDERALPHA.view();
      r.FROMID = mailCtx_.XSENDID;
      r.TOALPHA = mailCtx_.XRECEIVERALPHA.view();
      r.TOID = mailCtx_.XRECEIVEID;
      walk(Mail, s == ScopeSender ? MAI_FromKey : MAI_ToKey, &r, 2, true);
    } else if (s == ScopeThread) {
      // For mail a thread is the exchange with one partner, so the pair fields name the group.
      r.PAIRALPHA = pairAlpha_;
      r.PAIRID = pairId_;
      walk(Mail, MAI_PairKey, &r, 2, true);
    } else if (s == ScopeDatabase) {
      walk(Mail, MAI_DateKey, nullptr, 0, true);
    }
  } else {
    MsgNmbrRecord r{};
    r.FROMALPHA = ctx_.XSENDERALPHA.view();
    r.FROMID = ctx_.XSENDID;
    r.TOALPHA = ctx_.XRECEIVERALPHA.view();
    r.TOID = ctx_.XRECEIVEID;
    r.MSGNUMBER = kTop;
    if (s == ScopeSender) {
      walk(MsgNmbr, MSG_FromKey, &r, 2, false);
    } else if (s == ScopeReceiver) {
      walk(MsgNmbr, MSG_ToKey, &r, 2, false);
    } else if (s == ScopeThread) {
      r.THREADALPHA = ctx_.XTHREADALPHA.view();
      r.THREADNUMBER = ctx_.XTHREADNUMBER;
      // This walk starts from the lowest number, so the kTop set above for the sender and receiver
      // walks has to be replaced.
      r.MSGNUMBER = 0;
      walk(MsgNmbr, MSG_Threadkey, &r, 2, false);
    } else if (s == ScopeSection) {
      MsgNmbrRecord start{};
      start.SECSYSID = ctx_.XSECSYSID;
      walk(MsgNmbr, MSG_SECkey, &start, 1, false);
    } else if (s == ScopeDatabase) {
      walk(MsgNmbr, MSG_DateKey, nullptr, 0, true);
    }
  }
}

// The id of the next message of the walk; false at its end.
bool SetWalk::next(uint32_t& id) {
  if (!walk_) return false;
  rt::Row row;
  // Any nonzero result ends the walk, a failed read as well as the end of the group.
  if ((backwards_ ? walk_->previous(row) : walk_->next(row)) != 0) return false;
  const char* image = row.image.data();
  // The file decides which record type the image is cast to. A walk over a further file needs its
  // own branch, or its records would be read as MsgNmbr records.
  const rt::RecordFile& file = walk_->key()->file();
  if (&file == &Mail) {
    id = reinterpret_cast<const MailRecord*>(image)->MAILID;
  } else if (&file == &MasIdx) {
    id = reinterpret_cast<const MasIdxRecord*>(image)->SYSID;
  } else if (&file == &SIndex) {
    id = reinterpret_cast<const SIndexRecord*>(image)->MSGNUMBER;
  } else if (&file == &Search) {
    id = reinterpret_cast<const SearchRecord*>(image)->ID;
  } else {
    id = reinterpret_cast<const MsgNmbrRecord*>(image)->MSGNUMBER;
  }
  return true;
}

// Takes the current message's sender, receiver, thread, section or partner
// into the context copy; false when the message cannot be read.
bool SetWalk::begin(bool mail, uint32_t id) {
  mail_ = mail;
  reset();
  if (mail_) {
    // Fetched first, so that the message's own values replace the fetched ones, while the key word
    // and topic ids stay those of the context.
    MailContext(ContextFetch, mailCtx_);
    MAI.MAILID = id;
    if (Mail.get(MAI_IdKey) != 0) return false;
    mailCtx_.XSENDID = MAI.FROMID;
    mailCtx_.XSENDERALPHA = MAI.FROMALPHA.view();
    mailCtx_.XRECEIVEID = MAI.TOID;
    mailCtx_.XRECEIVERALPHA = MAI.TOALPHA.view();
    pairAlpha_ = MAI.PAIRALPHA.clip();
    pairId_ = MAI.PAIRID;
    return true;
  }
  Context(ContextFetch, ctx_);
  MSG.MSGNUMBER = id;
  if (MsgNmbr.get(MSG_IdKey) != 0) return false;
  ctx_.XSENDID = MSG.FROMID;
  ctx_.XSENDERALPHA = MSG.FROMALPHA.view();
  ctx_.XRECEIVEID = MSG.TOID;
  ctx_.XRECEIVERALPHA = MSG.TOALPHA.view();
  ctx_.XTHREADALPHA = MSG.THREADALPHA.view();
  ctx_.XTHREADNUMBER = MSG.THREADNUMBER;
  THR.THREADNUMBER = MSG.THREADNUMBER;
  // The thread's section goes before the message's own, which serves only when the thread record
  // cannot be read.
  ctx_.XSECSYSID = Threads.get(THR_ThreadKey) == 0 ? THR.SECSYSID : MSG.SECSYSID;
  return true;
}

}  // namespace vm::exporting
