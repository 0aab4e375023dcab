/*
 * Verifies stored databases by reading their record files into sets and maps of IDs and comparing
 * references and counts with them. For one database, problems() holds the files open, gathers the
 * header and person IDs once and hands them to the link and count checks, which add their findings
 * to one list through Report. The helpers read the global file objects, so they work only while an
 * Open for the right database is alive. The count check also writes the global person buffer PER,
 * because the recount functions work on it. Separately, keptByMarks() works out from the purge
 * marks which messages should survive a purge.
 */
#include "tests/vmfil32/import/store_invariants.h"

#include <map>

#include "vmfil32/import/recount.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/purge_mark.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/wordindex_files.h"

namespace storecheck {

namespace {

// The message IDs of the headers of an open database of this kind.
std::set<uint32_t> openHeaders(uint8_t kind) {
  // The database's files must already be open. Any kind other than KindMail is read as a forum.
  std::set<uint32_t> ids;
  if (kind == KindMail)
    for (const MailRecord& m : rows<MailRecord>(Mail)) ids.insert(uint32_t{m.MAILID});
  else
    for (const MsgNmbrRecord& m : rows<MsgNmbrRecord>(MsgNmbr)) ids.insert(uint32_t{m.MSGNUMBER});
  return ids;
}

}  // namespace

std::set<uint32_t> headers(const ForumsRecord& db) {
  // Lives until the set has been built, then closes the files and restores the active directory
  // name.
  Open files(db.DIRNUMBER);
  return openHeaders(db.TYPE);
}

std::set<uint32_t> keptByMarks(const ForumsRecord& db, bool databaseMark) {
  Open files(db.DIRNUMBER);
  // DUMMY carries the purge mark in these records. Without the database's mark the fallback is
  // normal, so a message with no mark on any level is kept.
  const uint8_t dbMark = databaseMark ? uint8_t{db.DUMMY} : uint8_t{PurgeMarkNormal};
  // The first mark that is not normal decides, so callers list the most specific one first. A
  // normal message in a thread marked for deletion goes; a message with some other mark of its own
  // stays, whatever its thread says.
  auto effective = [dbMark](std::initializer_list<uint8_t> marks) {
    for (uint8_t m : marks)
      if (m != PurgeMarkNormal) return m;
    return dbMark;
  };
  std::set<uint32_t> kept;
  if (db.TYPE == KindMail) {
    // Looking up a partner without a person row yields 0 from the map, which works as unmarked as
    // long as PurgeMarkNormal is 0. The thread and section maps below rely on the same.
    std::map<uint32_t, uint8_t> person;
    for (const PersonRecord& p : rows<PersonRecord>(Person))
      person[uint32_t{p.PERSONID}] = p.DUMMY;
    for (const MailRecord& m : rows<MailRecord>(Mail))
      if (effective({m.DUMMY, person[uint32_t{m.PAIRID}]}) != PurgeMarkDelete)
        kept.insert(uint32_t{m.MAILID});
    return kept;
  }
  std::map<uint32_t, uint8_t> thread, section;
  for (const ThreadsRecord& t : rows<ThreadsRecord>(Threads))
    thread[uint32_t{t.THREADNUMBER}] = t.DUMMY;
  for (const SectionsRecord& s : rows<SectionsRecord>(Sections))
    section[uint32_t{s.SECSYSID}] = s.DUMMY;
  for (const MsgNmbrRecord& m : rows<MsgNmbrRecord>(MsgNmbr)) {
    // The section is the one the message itself names, not the one its thread names.
    const uint8_t mark = effective({m.DUMMY, thread[uint32_t{m.THREADNUMBER}],
                                    section[uint32_t{m.SECSYSID}]});
    if (mark != PurgeMarkDelete) kept.insert(uint32_t{m.MSGNUMBER});
  }
  return kept;
}

namespace {

// Collects findings under the prefix of one database. It only refers to the caller's list, so it
// must not outlive it, and its const methods can still append to it.
struct Report {
  std::string db;
  std::vector<std::string>& out;
  void operator()(const std::string& what) const { out.push_back(db + what); }
  // Reports when ok is false, that is, when the record looked for was not found; "no text of" with
  // ID 1 becomes "no text of 1".
  void missing(bool ok, const std::string& what, uint32_t id) const {
    if (!ok) (*this)(what + " " + std::to_string(id));
  }
};

// T is deduced from both arguments, so they must agree exactly; callers therefore convert record
// fields to the type of the set.
template <class T>
bool has(const std::set<T>& s, T v) {
  return s.count(v) != 0;
}

// Header and text both or neither; the persons, threads and sections named.
void checkHeaders(const ForumsRecord& db, const std::set<uint32_t>& ids,
                         const std::set<uint32_t>& persons, const Report& report) {
  std::set<uint32_t> texts;
  for (const MsgTextRecord& t : rows<MsgTextRecord>(MsgText)) texts.insert(uint32_t{t.MSGNUMBER});
  // Both directions are needed: the first loop finds headers without text, the second texts whose
  // header is gone.
  for (uint32_t id : ids) report.missing(has(texts, id), "no text of", id);
  for (uint32_t id : texts) report.missing(has(ids, id), "no header of text", id);
  auto person = [&](uint32_t id, uint32_t header) {
    if (!has(persons, id)) report("person " + std::to_string(id) + " of " + std::to_string(header));
  };
  if (db.TYPE == KindMail) {
    // The owner is named by the database's own row, so no header would reveal that this person is
    // missing.
    report.missing(has(persons, uint32_t{db.PERSONID}), "no owner person", db.PERSONID);
    for (const MailRecord& m : rows<MailRecord>(Mail)) {
      person(m.FROMID, m.MAILID);
      person(m.TOID, m.MAILID);
      // A partner of 0 means none and is skipped, whereas sender and receiver must always exist.
      if (m.PAIRID != 0) person(m.PAIRID, m.MAILID);
    }
    for (const CcrRecord& c : rows<CcrRecord>(CCRFile))
      report.missing(has(ids, uint32_t{c.MAILID}), "carbon copy of mail", c.MAILID);
    return;
  }
  std::set<uint32_t> threads, sections;
  for (const SectionsRecord& s : rows<SectionsRecord>(Sections))
    sections.insert(uint32_t{s.SECSYSID});
  // Needs the full set of sections first; the same pass collects the thread IDs that the messages
  // are checked against.
  for (const ThreadsRecord& t : rows<ThreadsRecord>(Threads)) {
    threads.insert(uint32_t{t.THREADNUMBER});
    report.missing(has(sections, uint32_t{t.SECSYSID}), "no section of thread", t.THREADNUMBER);
  }
  for (const MsgNmbrRecord& m : rows<MsgNmbrRecord>(MsgNmbr)) {
    person(m.FROMID, m.MSGNUMBER);
    person(m.TOID, m.MSGNUMBER);
    report.missing(has(threads, uint32_t{m.THREADNUMBER}), "no thread of", m.MSGNUMBER);
    report.missing(has(sections, uint32_t{m.SECSYSID}), "no section of", m.MSGNUMBER);
  }
}

// Aliases, topic links and word occurrences lead to records that exist;
// with counts, the topic and word counts equal a recount.
void checkLinks(const ForumsRecord& db, const std::set<uint32_t>& ids,
                       const std::set<uint32_t>& persons, Check check, const Report& report) {
  const bool counts = check == Check::Recounted;
  for (const PlinkRecord& p : rows<PlinkRecord>(PLINK))
    report.missing(has(persons, uint32_t{p.PERSONID}), "alias of person", p.PERSONID);
  std::map<uint32_t, uint32_t> perTopic;
  for (const SIndexRecord& s : rows<SIndexRecord>(SIndex)) {
    report.missing(has(ids, uint32_t{s.MSGNUMBER}), "topic link of message", s.MSGNUMBER);
    ++perTopic[uint32_t{s.ID}];
  }
  std::set<uint32_t> topics;
  for (const CodesRecord& c : rows<CodesRecord>(Codes)) {
    // Gathered at every level of check, because the loop over the links below needs it even when
    // counts are not compared.
    topics.insert(uint32_t{c.ID});
    // A topic without links gets 0 from the map, so a stored count of 3 with no links is reported
    // and a stored 0 passes. The entries this adds belong to topics that exist and cause no report
    // below.
    if (counts && c.COUNT != perTopic[uint32_t{c.ID}]) report("topic count of " + c.INDEX.clip());
  }
  for (const auto& [topic, n] : perTopic)
    report.missing(has(topics, topic), "topic link of topic", topic);

  const std::string dirnamn = "F" + std::to_string(db.DIRNUMBER);
  // The word index is optional: if either file is absent, there is nothing to compare and the
  // check ends without a finding.
  if (!rt::tableExists(vm::wordIndexFileName(FnMasIdx, dirnamn)) ||
      !rt::tableExists(vm::wordIndexFileName(FnWordList, dirnamn)))
    return;
  const std::string saved = Mem.Dirnamn.clip();
  // The open below goes by the active directory name, so it is set first and restored only after
  // the close. These two files are not among those that Open handles.
  Mem.Dirnamn = dirnamn;
  OP_CLOSE(OpOpenShared, FnWordList, FnMasIdx);
  std::map<int32_t, int32_t> perWord;
  for (const MasIdxRecord& m : rows<MasIdxRecord>(MasIdx)) {
    report.missing(has(ids, uint32_t{m.SYSID}), "word occurrence in message", m.SYSID);
    ++perWord[static_cast<int32_t>(m.WORDID)];
  }
  std::set<int32_t> words;
  for (const WordListRecord& w : rows<WordListRecord>(WordList)) {
    words.insert(int32_t{w.WORDID});
    // The stored count must equal the number of occurrence rows for the word.
    if (counts && w.WORDCOUNT != perWord[int32_t{w.WORDID}])
      report("word count of " + w.THEWORD.clip());
  }
  for (const auto& [word, n] : perWord)
    if (!has(words, word)) report("word occurrence of word " + std::to_string(word));
  OP_CLOSE(OpCloseCounted, FnWordList, FnMasIdx);
  Mem.Dirnamn = saved;
}

// The stored counts of the database, its persons, threads and sections
// equal a recount, and none but a mail database's owner is left empty.
void checkCounts(const ForumsRecord& db, const std::set<uint32_t>& ids, Check check,
                 const Report& report) {
  const bool noEmpty = check == Check::Recounted;
  // Both sides are widened to a signed 64-bit value, so that a negative stored count shows as a
  // difference instead of wrapping round.
  if (int64_t{db.MSGCOUNT} != static_cast<int64_t>(ids.size()))
    report("message count " + std::to_string(db.MSGCOUNT) + " of " + std::to_string(ids.size()));
  for (const PersonRecord& p : rows<PersonRecord>(Person)) {
    // The recount works on PER and leaves its result there, while p keeps the stored counts for
    // the comparison.
    PER = p;
    const bool owner = db.TYPE == KindMail && db.PERSONID == p.PERSONID;
    const uint8_t r = db.TYPE == KindMail ? CFromToMail(owner ? 1 : 0) : FFromToMsg();
    // Without messages PER is not compared. At level Counts such a person passes if both stored
    // counts are 0; at level Recounted it is reported in any case.
    if (r == RecountNoMessages) {
      if (noEmpty || p.FROMCOUNT != 0 || p.TOCOUNT != 0)
        report("person without messages " + p.PERSONSTRING.clip());
    } else if (PER.FROMCOUNT != p.FROMCOUNT || PER.TOCOUNT != p.TOCOUNT) {
      // Stored counts come first, then the recounted ones: "1/0 for 2/0" means one sent message is
      // stored where two were found.
      report("counts of " + p.PERSONSTRING.clip() + ": " + std::to_string(p.FROMCOUNT) + "/" +
             std::to_string(p.TOCOUNT) + " for " + std::to_string(PER.FROMCOUNT) + "/" +
             std::to_string(PER.TOCOUNT));
    }
  }
  if (db.TYPE == KindMail) return;
  std::map<uint32_t, uint32_t> perThread, perSection;
  for (const MsgNmbrRecord& m : rows<MsgNmbrRecord>(MsgNmbr)) {
    ++perThread[uint32_t{m.THREADNUMBER}];
    ++perSection[uint32_t{m.SECSYSID}];
  }
  for (const ThreadsRecord& t : rows<ThreadsRecord>(Threads)) {
    const uint32_t n = perThread[uint32_t{t.THREADNUMBER}];
    // A thread with no messages and a stored count of 0 passes at level Counts and is reported at
    // level Recounted; sections below follow the same rule.
    if ((noEmpty && n == 0) || t.MSGCOUNT != n)
      report("thread count of " + std::string(t.HEADING().substr(0, 20)));
  }
  for (const SectionsRecord& s : rows<SectionsRecord>(Sections)) {
    const uint32_t n = perSection[uint32_t{s.SECSYSID}];
    if ((noEmpty && n == 0) || s.MSGCOUNT != n) report("section count of " + s.DESCRIPTION.clip());
  }
}

}  // namespace

std::vector<std::string> problems(const ForumsRecord& db, Check check) {
  std::vector<std::string> out;
  // Must stay alive through all the checks below, which read the files it opened.
  Open files(db.DIRNUMBER);
  const Report report{db.DESCRIPTION.clip() + ": ", out};
  const std::set<uint32_t> ids = openHeaders(db.TYPE);
  std::set<uint32_t> persons;
  for (const PersonRecord& p : rows<PersonRecord>(Person)) persons.insert(uint32_t{p.PERSONID});
  checkHeaders(db, ids, persons, report);
  checkLinks(db, ids, persons, check, report);
  if (check != Check::Links) checkCounts(db, ids, check, report);
  return out;
}

std::vector<std::string> problems(Check check) {
  // The list is copied before the first check, so no cursor stands on Forums while the checks open
  // and close the files of each database.
  std::vector<ForumsRecord> dbs = rows<ForumsRecord>(Forums);
  std::vector<std::string> out;
  for (const ForumsRecord& db : dbs)
    for (std::string& p : problems(db, check)) out.push_back(std::move(p));
  return out;
}

}  // namespace storecheck
