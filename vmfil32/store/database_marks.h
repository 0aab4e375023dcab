// Lasting marks of a database: work on its files that a crash may leave half
// done marks the database in its row of the database list (Forums, the
// field LOWDATE, unused otherwise) before it begins and clears the mark when
// it has ended, so that the next start or import knows what to finish. The
// marks are bits of one value, read and set here only.
#pragma once

#include <cstdint>

enum DatabaseMark : int32_t {
  // A full word-indexing run has begun removing the old index and has not
  // ended: the word index holds only what its flushes committed.
  MarkWordIndexIncomplete = 1,
  // A storing pass of an import has begun storing messages and has not
  // written their counts: the counts of persons, threads, sections and the
  // database may be wrong until they are counted again.
  MarkCountsPending = 2,
  // A purge has deleted messages whose word occurrences may not all have
  // left the word index: until they have, with their words' counts, the
  // master index leads to messages that are gone.
  MarkPurgedWordsPending = 4,
};

namespace vm {

// The marks of database `id` as stored; 0 when its row cannot be read.
// The record buffer FOR is left as it was.
int32_t databaseMarks(uint32_t id);

// Sets (on) or clears `mark` of database `id` in its stored row, under a
// hold; the other fields stay as stored. True when the row holds the mark
// as asked. The record buffer FOR is left as it was, except that its marks
// follow the stored ones when it holds the same database.
bool setDatabaseMark(uint32_t id, DatabaseMark mark, bool on);

// Sets `mark` of database `id` inside the caller's open transaction, which
// covers Forums (open): the mark is committed or rolled back with the
// changes it marks. False after the report of a failure (the transaction
// rolled back) or when the row is missing. The record buffer FOR is left as
// it was, except that its marks follow when it holds the database.
bool setDatabaseMarkWith(uint32_t id, DatabaseMark mark);

}  // namespace vm
