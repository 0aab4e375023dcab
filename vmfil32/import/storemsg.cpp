/*
 * Stores one message from the NHR record in the target database. StoreImpMsg resets its results,
 * decodes the header's names and heading, and hands over to the mail, forum or newsgroup path,
 * which settles persons and thread before it writes header and text. The paths share global record
 * buffers such as MAI, MSG, TXT and PER, so a later lookup can overwrite what an earlier one read,
 * and needed values are copied out at once. A failed step ends the path with StoreFailed.
 */
#include "vmfil32/import/storemsg.h"

#include <limits>
#include <string>

#include "runtime/records/error.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "vmfil32/formats/mimewords.h"
#include "vmfil32/import/msgstring.h"
#include "vmfil32/import/ownaddr.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/threads.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/persons.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/text_utils.h"
#include "vmfil32/store/topic_files.h"

namespace {

// Stored times count 6000 units to the minute; storeMail uses this to drop the seconds.
constexpr int32_t kMinute = 6000;
constexpr int32_t kShortThread = 10;

// The stored header that writeMessage wrote over, as it was.
MsgNmbrRecord gReplaced{};
// Tells whether gReplaced belongs to the current call. StoreImpMsg resets this flag but leaves the
// old record in place.
bool gHasReplaced = false;

// A sender or receiver as the header names it.
struct Party {
  // Stays 0 when the person could not be found or added, and is passed on to the caller like that.
  uint32_t id = 0;
  std::string shortName;  // the person's last name (25)
};

// Changes NHR in place before anything reads it, so that persons, threads and the duplicate search
// all work with the decoded text.
void decodeWords() {
  for (rt::Str<60>* f : {&NHR.S_NAME, &NHR.R_NAME})
    if (!f->blank()) DecodeMimeWords(*f);
  if (!NHR.HEADING.blank()) DecodeMimeWords(NHR.HEADING);
}

// AddPers; false after its report.
bool person(const rt::Str<60>& name, const rt::Str<60>& address, Party& p) {
  // AddPers gives a nonzero result on failure. On success the person is in PER, and is copied out
  // here because the next person lookup reuses that buffer.
  if (AddPers(name.clipped(), address.clipped())) return false;
  p.id = PER.PERSONID;
  p.shortName = PER.LASTNAME.clip();
  return true;
}

// The owner's side of a mail. The person of the header's name and address
// is made sure of; the header then names the owner person by its own ID
// and last name, so that the owner's mails are found under the owner. With
// no owner person (none set, or its record gone) the person found stands in.
bool owner(const rt::Str<60>& name, const rt::Str<60>& address, Party& p) {
  const uint32_t ownerId = static_cast<uint32_t>(Mem.PersonID);
  // Once the owner's last name is known, neither the header's person nor the owner's record is
  // looked up again.
  if (ownerId != 0 && !OwnerShortName.blank()) {
    p.id = ownerId;
    p.shortName = OwnerShortName.clip();
    return true;
  }
  if (!person(name, address, p)) return false;
  if (ownerId == 0) return true;
  Person.clear();
  PER.PERSONID = ownerId;
  // With the owner's record gone, OwnerShortName stays blank and the next mail tries the lookup
  // again.
  if (Person.get(PER_PersonKey) != rt::NoError) return true;
  p.id = ownerId;
  p.shortName = PER.LASTNAME.clip();
  OwnerShortName = p.shortName;
  return true;
}

// A stored mail of this subject, date, minute, sender and receiver whose
// text is a near duplicate of the new one.
bool duplicateMail(const rt::Str<50>& subject, int32_t date, int32_t time, uint32_t from,
                   uint32_t to) {
  Mail.clear();
  MAI.SUBJECT = subject;
  MAI.DATE = date;
  MAI.TIME = time;
  MAI.MAILID = std::numeric_limits<uint32_t>::max();
  Mail.setFrom(MAI_SubjectKey, 3);  // the mails of this subject, date and minute
  while (Mail.next() == rt::NoError) {
    // Rows come in key order, so the first one with another subject, date or time ends the group.
    if (rt::compareNoCase(MAI.SUBJECT.view(), subject.view()) != 0 || int32_t{MAI.DATE} != date ||
        int32_t{MAI.TIME} != time)
      break;
    // The texts are compared last, and just for mails between the same two persons.
    if (uint32_t{MAI.FROMID} == from && uint32_t{MAI.TOID} == to &&
        DupString(DupWithImport, MAI.MAILID, 0))
      return true;
  }
  return false;
}

bool addText(uint32_t number, int32_t importDate, int32_t importTime) {
  MsgText.clear();
  TXT.MSGNUMBER = number;
  TXT_MsgText = NHR_MSGTEXT;
  TXT.DATE = importDate;
  TXT.TIME = importTime;
  return UppDat(MsgText, UpdAdd, UpdRollback);
}

// The text of a stored message replaced; a stored header without its text
// gets it added, so the imported text is not lost.
bool replaceText(uint32_t number, int32_t importDate, int32_t importTime) {
  MsgText.clear();
  TXT.MSGNUMBER = number;
  // The read comes before the fields are set, because it fills the buffer they are set in, and the
  // put then writes over the record it found.
  if (MsgText.get(TXT_IdKey) != rt::NoError) return addText(number, importDate, importTime);
  TXT_MsgText = NHR_MSGTEXT;
  TXT.DATE = importDate;
  TXT.TIME = importTime;
  return UppDat(MsgText, UpdPut, UpdRollback);
}

// A mail of type 1 has the owner as receiver, one of type 2 as sender. Each ID is handed out
// before its result is tested, so the caller gets it on failure too.
uint8_t storeMail(uint32_t& senderId, uint32_t& receiverId, int32_t importTime,
                  int32_t importDate) {
  Party from, to;
  if (NHR.R_NAME.blank()) NHR.R_NAME = "Name Unknown";
  bool ok = NHR.MAILTYPE == 1 ? owner(NHR.R_NAME, NHR.R_CISADRESS, to)
                              : person(NHR.R_NAME, NHR.R_CISADRESS, to);
  receiverId = to.id;
  if (!ok) return StoreFailed;
  if (NHR.S_NAME.blank()) NHR.S_NAME = "Name Unknown";
  ok = NHR.MAILTYPE == 2 ? owner(NHR.S_NAME, NHR.S_CISADRESS, from)
                         : person(NHR.S_NAME, NHR.S_CISADRESS, from);
  senderId = from.id;
  if (!ok) return StoreFailed;
  const Party none;
  // The partner is the side that is not the owner. Any other mail type has none, and is stored
  // with a PAIRID of 0.
  const Party& partner = NHR.MAILTYPE == 1 ? from : NHR.MAILTYPE == 2 ? to : none;

  int32_t time = NHR.TIME;
  // Brings the times of one minute to one value, so that copies differing in seconds meet in the
  // duplicate search. 123456 leaves 3456, so 3455 is taken off and 120001 remains. An exact
  // multiple of 6000, 0 included, stays as it is.
  if (int32_t r = time % kMinute; r != 0) time -= r - 1;
  NHR.TIME = time;
  // Cut once and used for both the search and the stored record, so that a long heading finds its
  // earlier copy.
  const rt::Str<50> subject(NHR.HEADING.view().substr(0, 50));
  if (duplicateMail(subject, NHR.DATE, time, from.id, to.id)) return StoreSkipped;

  Mail.clear();
  MAI.MAILID = NHR.REFNUMBER;
  MAI.SUBJECT = subject;
  MAI.PAIRID = partner.id;
  MAI.PAIRALPHA = partner.shortName;
  MAI.FROMID = from.id;
  MAI.FROMALPHA = std::string_view(from.shortName).substr(0, 10);
  MAI.TOID = to.id;
  MAI.TOALPHA = std::string_view(to.shortName).substr(0, 10);
  MAI.DATE = NHR.DATE;
  MAI.TIME = time;
  MAI.RECIPTYPE = NHR.RECIPTYPE;
  MAI.CCR = 0;
  MAI.DUMMY = PurgeMarkNormal;
  if (!UppDat(Mail, UpdAdd, UpdRollback)) return StoreFailed;
  // Read back after the add, so that the text and the topic link carry the ID the mail was stored
  // under.
  const uint32_t id = MAI.MAILID;
  if (!addText(id, importDate, importTime)) return StoreFailed;

  if (ImportTopic != 0) {
    SIndex.clear();
    SIN.ID = static_cast<uint32_t>(ImportTopic);
    SIN.MSGNUMBER = id;
    // The link is added only when the lookup finds none. The buffer is filled afresh after the
    // failed read.
    if (SIndex.get(SIN_IdKey) != rt::NoError) {
      SIndex.clear();
      SIN.ID = static_cast<uint32_t>(ImportTopic);
      SIN.MSGNUMBER = id;
      if (!UppDat(SIndex, UpdAdd, UpdRollback)) return StoreFailed;
    }
  }
  return StoreStored;
}

// The thread of a forum message: its parent's when the parent is stored,
// else the thread of its subject.
bool forumThread(uint32_t sectionId, uint32_t& thread, std::string& alpha) {
  // A stored parent decides the thread even when the reply has another subject. The lookup uses
  // the MSG buffer, so whatever storeForum read there is lost.
  if (NHR.REFNUMBER != 0) {
    MsgNmbr.clear();
    MSG.MSGNUMBER = NHR.REFNUMBER;
    if (MsgNmbr.get(MSG_IdKey) == rt::NoError) {
      thread = MSG.THREADNUMBER;
      alpha = MSG.THREADALPHA.clip();
      return true;
    }
  }
  return ThreadNr(sectionId, thread, kShortThread, alpha, NHR.HEADING.view()) == 0;
}

// The header and text of a forum or newsgroup message; `existed` says
// whether it was stored before, and becomes false when it has gone since.
bool writeMessage(bool& existed, uint32_t sectionId, uint32_t thread, const std::string& alpha,
                  const Party& from, const Party& to, int32_t importTime, int32_t importDate) {
  const uint32_t number = NHR.MSGNUMBER;
  // Read again because the thread and person steps came in between and MSG may now hold the
  // parent. The put needs the message's own record in the buffer.
  if (existed) {
    MsgNmbr.clear();
    MSG.MSGNUMBER = number;
    existed = MsgNmbr.get(MSG_IdKey) == rt::NoError;
    if (existed) {
      // Saved before the assignments below change the buffer; the counting in StoringPass takes
      // the old sender, receiver, thread and section from it.
      gReplaced = MSG;
      gHasReplaced = true;
    }
  }
  // Just a new record starts empty. A stored one keeps the values of the fields not set below.
  if (!existed) MsgNmbr.clear();
  MSG.MSGNUMBER = number;
  MSG.SECSYSID = sectionId;
  MSG.REFNUMBER = NHR.REFNUMBER;
  MSG.THREADNUMBER = thread;
  MSG.THREADALPHA = alpha;
  MSG.FROMID = from.id;
  MSG.FROMALPHA = std::string_view(from.shortName).substr(0, 10);
  MSG.TOID = to.id;
  MSG.TOALPHA = std::string_view(to.shortName).substr(0, 10);
  MSG.DATE = NHR.DATE;
  MSG.DUMMY = PurgeMarkNormal;
  if (!UppDat(MsgNmbr, existed ? UpdPut : UpdAdd, UpdRollback)) return false;
  MsgText.setMemosUnread(false);
  return existed ? replaceText(number, importDate, importTime)
                 : addText(number, importDate, importTime);
}

// The sender comes first; if it fails, the receiver is not looked up and its ID stays 0.
bool bothPersons(Party& from, Party& to, uint32_t& senderId, uint32_t& receiverId) {
  bool ok = person(NHR.S_NAME, NHR.S_CISADRESS, from);
  senderId = from.id;
  if (!ok) return false;
  ok = person(NHR.R_NAME, NHR.R_CISADRESS, to);
  receiverId = to.id;
  return ok;
}

uint8_t storeForum(uint32_t sectionId, uint8_t& isNew, uint32_t& senderId, uint32_t& thread,
                   uint32_t& receiverId, int32_t importTime, int32_t importDate) {
  MsgNmbr.clear();
  MSG.MSGNUMBER = NHR.MSGNUMBER;
  bool existed = MsgNmbr.get(MSG_IdKey) == rt::NoError;
  isNew = existed ? 0 : 1;
  // A message that names itself as its parent counts as one without a parent; otherwise a second
  // import would find the message itself as the parent.
  if (NHR.REFNUMBER == NHR.MSGNUMBER) NHR.REFNUMBER = 0;
  std::string alpha;
  if (!forumThread(sectionId, thread, alpha)) return StoreFailed;
  Party from, to;
  if (!bothPersons(from, to, senderId, receiverId)) return StoreFailed;
  if (!writeMessage(existed, sectionId, thread, alpha, from, to, importTime, importDate))
    return StoreFailed;
  // Set again, as writeMessage may have found the stored header gone and added a new one.
  isNew = existed ? 0 : 1;

  SaveFile.clear();
  IMP.FORUMNUMBER = NHR.INTERNAL;
  IMP.MSGNUMBER = NHR.MSGNUMBER;
  // Without reimport the row is just appended, and StoringPass builds the file's keys at the end
  // of the pass. With reimport the number may be listed already, so it is looked up first and
  // added when absent.
  if (ImportReimport == 0) return UppDat(SaveFile, UpdAppend, UpdRollback) ? StoreStored : StoreFailed;
  if (SaveFile.get(IMP_IDKEY) == rt::NoError) return StoreStored;
  SaveFile.clear();
  IMP.FORUMNUMBER = NHR.INTERNAL;
  IMP.MSGNUMBER = NHR.MSGNUMBER;
  return UppDat(SaveFile, UpdAdd, UpdRollback) ? StoreStored : StoreFailed;
}

uint8_t storeNews(uint32_t sectionId, uint8_t& isNew, uint32_t& senderId, uint32_t& thread,
                  uint32_t& receiverId, int32_t importTime, int32_t importDate) {
  uint32_t number = NHR.MSGNUMBER;
  uint8_t fresh = 1;
  // Settles the number the message is stored under, and whether it is fresh, before anything is
  // written. A skip leaves isNew untouched.
  switch (FindIdStr(FindIdOwn, number, fresh)) {
    case FindIdFailed: return StoreFailed;
    case FindIdSkip: return StoreSkipped;
    default: break;
  }
  NHR.MSGNUMBER = number;
  isNew = fresh;
  if (NHR.REFNUMBER == NHR.MSGNUMBER) NHR.REFNUMBER = 0;

  std::string alpha;
  bool inherited = false;
  if (NHR.REFNUMBER != 0) {
    uint32_t ref = NHR.REFNUMBER;
    uint8_t missing = 1;
    rt::Str<10> parentAlpha;
    uint8_t r = FindIdStr(FindIdReply, ref, missing, thread, NHR.R_CISADRESS, NHR.R_NAME, parentAlpha);
    if (r == FindIdFailed) return StoreFailed;
    NHR.REFNUMBER = ref;
    // The parent's thread is taken only when the parent was found and is not missing; in the other
    // cases the subject decides, while REFNUMBER keeps the number the lookup gave.
    if (r == FindIdFound && missing == 0) {
      inherited = true;
      alpha = parentAlpha.clip();
    }
  }
  if (!inherited && ThreadNr(sectionId, thread, kShortThread, alpha, NHR.HEADING.view()) != 0)
    return StoreFailed;
  Party from, to;
  if (!bothPersons(from, to, senderId, receiverId)) return StoreFailed;
  bool existed = fresh == 0;
  if (!writeMessage(existed, sectionId, thread, alpha, from, to, importTime, importDate))
    return StoreFailed;
  isNew = existed ? 0 : 1;
  return StoreStored;
}

}  // namespace

uint8_t StoreImpMsg(uint8_t kind, uint32_t sectionId, uint8_t& isNew, uint32_t& senderId,
                    int32_t importTime, int32_t importDate, uint32_t& threadNumber,
                    uint32_t& receiverId) {
  // Cleared first, so that the caller reads 0 and not an earlier message's IDs when a path ends
  // early.
  senderId = receiverId = threadNumber = 0;
  gHasReplaced = false;
  decodeWords();
  switch (kind) {
    case KindMail: return storeMail(senderId, receiverId, importTime, importDate);
    case KindForum:
      return storeForum(sectionId, isNew, senderId, threadNumber, receiverId, importTime,
                        importDate);
    case KindNewsgroup:
      return storeNews(sectionId, isNew, senderId, threadNumber, receiverId, importTime,
                       importDate);
    default: return StoreFailed;
  }
}

// Points to a static record that a later StoreImpMsg call can overwrite, so the caller must use it
// before storing the next message.
const MsgNmbrRecord* ReplacedHeader() { return gHasReplaced ? &gReplaced : nullptr; }
