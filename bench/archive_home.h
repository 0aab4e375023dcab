// The indexed archive that searchable_bench keeps in a program directory,
// for the benchmarks that work on it: its directories and its mail
// database "Owner Mail" made the active one.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/record_kinds.h"

namespace bench {

// False (after a line on stderr) when `home` holds no such archive.
inline bool activeArchive(const std::string& home) {
  Mem.Net = home;
  Mem.FileDir = home;
  Mem.TempDir = home + "/TEMP";
  MasIdxPath = home;
  std::filesystem::create_directories(home + "/TEMP");
  ForumsRecord row{};
  OP_CLOSE(OpOpenShared, FnForums);
  const bool found = vm::databaseNamed("Owner Mail", KindMail, row);
  OP_CLOSE(OpCloseCounted, FnForums);
  if (!found) {
    std::fprintf(stderr, "no archive in %s\n", home.c_str());
    return false;
  }
  vm::setActiveDatabase(row);
  return true;
}

}  // namespace bench
