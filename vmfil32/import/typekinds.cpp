/*
 * Tells which kinds of message a source type can hold and how its files are selected. typeKinds
 * searches the rows of kRows in order and falls back to kMail, so a type missing from the table is
 * treated as a mail program.
 */
#include "vmfil32/import/typekinds.h"

#include <algorithm>
#include <initializer_list>

#include "vmfil32/import/filetypes.h"
#include "vmfil32/import/request.h"

namespace vm::import {
namespace {

// Types with the same answer share one row; list a type once, since the first row that holds it
// wins.
struct Row {
  std::initializer_list<uint8_t> types;
  TypeKinds kinds;
};

const Row kRows[] = {
    // the capture types: mail or forum messages, into the database the user names
    {{TypeAutosig, TypeCiscomm, TypeGoldenCompass, TypeOzCis, TypeTapcis5, TypeTapcis6},
     {MailBit | ForumBit, ForumBit, SelectFiles, SelectFiles, false}},
    {{TypeCsNav, TypeDosCim, TypeWinCim},
     {MailBit | ForumBit, MailBit | ForumBit, SelectDirectory, SelectTree, true}},
    {{TypeCompuServe3, TypeNavCis16, TypeNavCis17, TypeOzWin1, TypeOzWin2, TypeNavCisSave},
     {MailBit | ForumBit, MailBit | ForumBit, SelectFiles, SelectFiles, true}},
    {{TypeIeNews, TypeAgentNews, TypeNetscapeNews, TypeOutlookNews, TypeUnixNews, TypeGravity},
     {NewsBit, NewsBit, SelectFiles, SelectFiles, true}},
    {{TypeVirtualAccess},
     {MailBit | ForumBit | NewsBit, MailBit | ForumBit | NewsBit, SelectFiles, SelectTree, true}},
    {{TypeOui}, {MailBit | NewsBit, MailBit | NewsBit, SelectFiles, SelectFiles, true}},
};

// the mail programs
constexpr TypeKinds kMail{MailBit, MailBit, SelectFiles, SelectFiles, false};

}  // namespace

// The reference points into constant tables and stays valid for the whole run.
const TypeKinds& typeKinds(int32_t type) {
  for (const Row& r : kRows)
    if (std::find(r.types.begin(), r.types.end(), type) != r.types.end()) return r.kinds;
  return kMail;
}

}  // namespace vm::import
