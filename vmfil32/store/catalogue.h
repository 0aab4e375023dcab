// The database catalogue. A database exists in three places at once: as
// its row of the database list (Forums), as its directory "F" + number
// under the data top directory (Mem.FileDir), and as the identity record
// in that directory (Identity), which repeats the row's kind, name and
// owner so that the list can be rebuilt from the directories alone. The
// operations here keep the three together: writing the identity record,
// finding a database by the start of its name, choosing the directory
// number of the next database, adding forum and mail databases, making one
// active and removing one with its references in the import procedures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/records/recordfile.h"
#include "vmfil32/store/catalogue_files.h"

// The directory number that the next added database takes; set by every
// ForumLup and raised past the number each add takes.
extern uint32_t NextDirNumber;

// Writes the identity record of the database whose row the Forums record
// buffer holds into the directory Mem.Dirnamn: the kind and name, and for
// a mail database the owner's person, address and the alternative
// addresses up to (not including) the first blank one. mode is UpdRelease
// outside a transaction, UpdRollback inside one that covers Identity. 1
// when written or when the stored record is the same already (or cannot be
// read, and is then left as it is); 0 when the write failed, after UppDat's
// report.
uint8_t UpdREF(uint8_t mode);

// Looks a database up by its name or the start of its name, as typed into
// a field, ignoring case. With kindOnly = 1 only databases of `kind` count;
// otherwise all do and `kind` is set from the database found. When the
// text decides one database (it is the start of exactly one name), `name`,
// `id` and `kind` are filled from it and the result is 1, unless alwaysList
// is set. Otherwise the selection list opens on the nearest database (the
// first that starts with the text, else the one before it), whose values
// the fields hold meanwhile; its choice is the result (1 chosen, 0 not). A
// blank name gives 1 and leaves the fields alone, or opens the list when
// alwaysList is set.
//
// Also sets NextDirNumber: one above the directory number of the row with
// the highest ID (1 for an empty list), stepped past numbers that a row
// holds or whose directory exists.
uint8_t ForumLup(uint32_t& id, std::string& name, uint8_t kindOnly, uint8_t alwaysList,
                 uint8_t& kind);

// Removes the database Mem.ForumNumber, whose directory Mem.Dirnamn names,
// once its windows are closed: its record files in the data directory and
// in its word-index directory (each directory goes when nothing else is
// left in it), then, in one transaction, its row of the list and its
// references in the predefined import procedures. A procedure that
// imported into it loses that target; one that then imports no kind of
// message at all is removed with its task links and file list. Nothing is
// removed, after a box that says why, when Mem.Dirnamn is not "F" followed
// by digits, when the row names another directory or another row holds
// this one; nor is the list touched when the files could not be removed.
// 1 when the database is gone, 0 otherwise.
uint8_t DeleteDatabase();

namespace vm {

// The selection list of the databases (the SelectDatabase window), which
// ForumLup opens when the typed text does not decide: it shows the
// databases (of `kind` when kindOnly is 1) and on a choice fills id, name
// and kind and returns 1; 0 when closed without one. `typed` is the text
// the lookup was given: a database added from the list starts with it as
// its name. Until the window installs itself, ForumLup's list closes at
// once without a choice.
using DatabaseList = std::function<uint8_t(uint8_t kindOnly, uint32_t& id, std::string& name,
                                           uint8_t& kind, const std::string& typed)>;
void setDatabaseList(DatabaseList list);

// Whether a directory name is that of a database directory: "F" (either
// case) followed by digits only.
bool isDatabaseDirName(std::string_view name);

// The first directory number from `from` on (at least 1) that no row of
// the list holds and for which neither a data directory nor a word-index
// directory exists, so that a new database never meets another's files.
// Forums must be open.
uint32_t freeDirNumber(uint32_t from);

// Adds a forum (or newsgroup) database named FOR.DESCRIPTION (the rest of the record
// buffer as the caller left it, cleared as a rule): a new ID, the next free
// directory number from NextDirNumber, today's date; creates its directory
// and writes its identity record. 1 when added (Mem.Dirnamn then names its
// directory and NextDirNumber is one above it); 0 when the name is blank,
// no ID could be issued or the row could not be added (a name already in
// use, ignoring case, after UppDat's "A record with identical key already
// exists!"): nothing is created then.
uint8_t addForumDatabase(uint8_t kind = 1);  // DatabaseKind: forum

// Adds a mail database from the record buffer (FOR.DESCRIPTION the owner's
// name and the database's, FOR.MAILADDRESS the default address,
// FOR.ALTADDRESS the other addresses): the next free directory number from
// nextDir, its directory, and in one transaction the owner as a person
// (AddPers), the row and the identity record. 1 when added: nextDir is one
// above the number taken and Mem.Dirnamn names the new directory. 0 when
// the name or the address is blank or a step failed (after its report):
// neither a row nor an owner exists then, Mem.Dirnamn is as it was, and
// only the empty directory and files remain.
uint8_t addMailDatabase(uint32_t& nextDir);

// The identity record that a database row describes: the kind and name,
// and for a mail database the owner's person, address and the alternative
// addresses up to (not including) the first blank one; all else 0 or blank.
IdentityRecord identityOf(const ForumsRecord& row);

// The directory name of directory number n: "F" + n.
std::string databaseDirName(uint32_t n);
// A directory global as a path without trailing "/"; "" when it is blank.
std::string topDirectory(std::string_view global);
// The directory `dirnamn` under a top directory global; "" when that is blank.
std::string databaseDirectory(std::string_view top, const std::string& dirnamn);

// The database of `kind` whose name is `typed` (trailing blanks and letter
// case aside) into `out`; false when the list holds none.
bool databaseNamed(std::string_view typed, uint8_t kind, ForumsRecord& out);

// A row of the list as a cursor read it.
ForumsRecord forumsRecordOf(const rt::Row& row);

// The row of the list with this ID, or with this directory number, read
// through a cursor of its own (the record buffer stays as it is). Forums
// must be open.
bool rowById(uint32_t id, ForumsRecord& out);
bool rowByDirNumber(uint32_t n, ForumsRecord& out);

// Makes the database of this row the active one (the Mem globals of the
// active database).
void setActiveDatabase(const ForumsRecord& row);

}  // namespace vm
