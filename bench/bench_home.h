// What the benchmarks that time the program's windows share: a program
// directory (kept in the directory named on the command line, else made
// in a temporary one) and one database of the database list in it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <algorithm>
#include <cctype>
#include <unistd.h>

#include "runtime/records/error.h"
#include "runtime/records/transaction.h"
#include "vellam32/frame/startup.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"

namespace bench {

// Sets VELLAMOR_HOME to the directory of argv[1] or to a new temporary
// one (`temporary`); the caller removes a temporary one when done. Empty
// when no directory could be made.
inline std::string programHome(int argc, char** argv, bool& temporary) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string home;
  temporary = argc < 2;
  if (temporary) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vmbench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return {};
    home = tmpl;
  } else {
    home = std::filesystem::absolute(argv[1]).string();
    std::filesystem::create_directories(home);
  }
  setenv("VELLAMOR_HOME", home.c_str(), 1);
  return home;
}

// Initialises the program directory and makes the database (added to the
// list when missing) the active one. False when the directory or the
// database list could not be set up.
inline bool activeDatabase(uint32_t id, const char* name, uint32_t dirNumber, uint8_t kind) {
  if (InitProgram() == InitAbort) {
    std::fprintf(stderr, "the program directory could not be set up\n");
    return false;
  }
  const std::string dir = "F" + std::to_string(dirNumber);
  std::filesystem::create_directories(Mem.FileDir.clip() + "/" + dir);
  OP_CLOSE(OpOpenShared, FnForums);
  Forums.clear();
  FOR.ID = id;
  bool ok = true;
  if (Forums.get(FOR_ForumKey) != 0) {
    Forums.clear();
    FOR.ID = id;
    FOR.DESCRIPTION = name;
    FOR.DIRNUMBER = dirNumber;
    FOR.TYPE = kind;
    if (Forums.add() != 0) {
      std::fprintf(stderr, "database: %s\n", rt::errorText().c_str());
      ok = false;
    }
  }
  OP_CLOSE(OpCloseCounted, FnForums);
  Mem.ForumNumber = id;
  Mem.ForumType = kind;
  Mem.Description = name;
  Mem.Dirnamn = dir;
  return ok;
}

// The program's directories under `root` (configuration, data, temporary,
// word index) in the globals, made on disk, and the directory record loaded.
inline void programDirectories(const std::string& root) {
  for (const char* d : {"CFG", "data", "TEMP", "words"})
    std::filesystem::create_directories(root + "/" + d);
  Mem = MemGlobals{};
  Mem.Net = root;
  Mem.FileDir = root + "/data";
  Mem.TempDir = root + "/TEMP";
  MasIdxPath = root + "/words";
  std::string text;
  uint8_t b = 0;
  int32_t l = 0;
  LPVars(DirLoad, 0, text, b, l);
}

// Writes the rows straight into the file, 20,000 a transaction, without
// the unique checks of an add.
template <class Record>
bool insertAll(rt::RecordFile& file, const std::vector<Record>& rows) {
  constexpr size_t kSlice = 20000;
  for (size_t at = 0; at < rows.size(); at += kSlice) {
    rt::Transaction t({&file}, 5);
    const size_t n = std::min(kSlice, rows.size() - at);
    if (file.insertRows(reinterpret_cast<const char*>(rows.data() + at), n) != 0 || t.commit() != 0) return false;
  }
  return true;
}

// A person record with its search string made as the program makes it:
// first name, last name and address, in upper case.
inline PersonRecord person(uint32_t id, const std::string& first, const std::string& last,
                           const std::string& address) {
  PersonRecord r{};
  r.PERSONID = id;
  r.LASTNAME = last;
  r.FIRSTNAME = first;
  r.ADDRESS = address;
  std::string s = first + " " + last + " " + address;
  std::transform(s.begin(), s.end(), s.begin(), ::toupper);
  r.PERSONSTRING = s;
  return r;
}

// Writes a mail database's persons and mails straight into its open files
// and gives its database record the owner `owner` with `address`.
inline bool writeMailDatabase(const std::vector<PersonRecord>& people, const std::vector<MailRecord>& mails,
                              uint32_t owner, const std::string& address) {
  if (!insertAll(Person, people) || !insertAll(Mail, mails)) return false;
  Forums.clear();
  FOR.ID = Mem.ForumNumber;
  if (Forums.get(FOR_ForumKey) != 0) return true;
  FOR.PERSONID = owner;
  FOR.MAILADDRESS = address;
  return Forums.put() == 0;
}

}  // namespace bench
