// What every job that stores, deletes or counts messages must leave behind
// in a database, checked by queries over its record files: each header has
// its text and each text its header; the persons, thread and section a
// header names exist (and the owner person of a mail database); no alias,
// carbon copy, topic link or word occurrence refers to a record that is
// gone; with counts, every stored count equals a recount; and after a purge
// or a count no person (but a mail database's owner), thread or section is
// left without messages, and the topic and word counts are right too.
// Imports, purges, counts, duplicate merging and the other maintenance jobs
// call the same checker; what a test expects to survive it compares with
// headers() and keptByMarks().
#pragma once

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "runtime/records/recordfile.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"

namespace storecheck {

// The record files of database `dirNumber` open (shared) for the checks;
// the active database's directory name is restored on closing.
struct Open {
  explicit Open(uint32_t dirNumber) : saved(Mem.Dirnamn.clip()) {
    Mem.Dirnamn = "F" + std::to_string(dirNumber);
    OP_CLOSE(OpOpenShared, FnMsgNmbr, FnMsgText, FnPerson, FnSections, FnThreads, FnMail, FnCCR,
             FnSIndex, FnMsgString, FnPLINK);
    OP_CLOSE(OpOpenShared, FnCodes);
  }
  ~Open() {
    OP_CLOSE(OpCloseCounted, FnMsgNmbr, FnMsgText, FnPerson, FnSections, FnThreads, FnMail, FnCCR,
             FnSIndex, FnMsgString, FnPLINK);
    OP_CLOSE(OpCloseCounted, FnCodes);
    Mem.Dirnamn = saved;
  }
  Open(const Open&) = delete;
  Open& operator=(const Open&) = delete;
  std::string saved;
};

// Every record of an open file in file order (memos unread).
template <class Record>
std::vector<Record> rows(rt::RecordFile& file) {
  std::vector<Record> out;
  rt::Cursor cursor(file, nullptr);
  cursor.setWithMemos(false);
  rt::Row row;
  while (cursor.next(row) == rt::NoError) {
    Record r{};
    std::memcpy(&r, row.image.data(), sizeof r);
    out.push_back(r);
  }
  return out;
}

// The message IDs of the headers of the database.
std::set<uint32_t> headers(const ForumsRecord& db);

// The IDs of the headers whose effective mark is not delete: the first
// non-zero mark of the message, its thread, its section and (with
// `databaseMark`) its database; of a mail, its partner person instead of
// thread and section.
std::set<uint32_t> keptByMarks(const ForumsRecord& db, bool databaseMark);

// How much a check asks.
enum class Check : uint8_t {
  Links,      // references only: a job that leaves the counts to a later count
  Counts,     // and the message counts of the database, persons, threads, sections
  Recounted,  // and nothing left empty, topic and word counts: after a purge
};

// The broken invariants of one database (its Forums row), each as
// "name: what"; empty when it is sound.
std::vector<std::string> problems(const ForumsRecord& db, Check check = Check::Recounted);

// The same over every database of the list (Forums open).
std::vector<std::string> problems(Check check = Check::Recounted);

}  // namespace storecheck
