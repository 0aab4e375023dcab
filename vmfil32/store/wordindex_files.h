// The word index and the search: the words (WordList, file 28, the
// fixed-record file "IDX028.DAT"), their occurrences in messages (MasIdx,
// file 29), occurrences to take out (PurgeIdx, file 33, "IDX033.DAT", no
// key) and the named word-rule sets (WordDef, file 39, read only), kept in
// the database's directory under the word-index top directory; the stop
// words (StopWords, file 30) in the configuration directory; and the message
// IDs of the last professional search (Search, file 32) in the temporary
// directory, re-created empty whenever its stored layout differs.
//
// The keys of the word-index files are marked for the word index as well;
// no operation depends on that mark, so it is not kept here.
#pragma once

#include <cstdint>

#include "runtime/records/recordfile.h"
#include "runtime/text/str.h"

#pragma pack(push, 1)

// WordList, prefix WOR, 48 bytes: the words of the index.
struct WordListRecord {
  int32_t WORDID;        // word ID
  rt::Str<40> THEWORD;   // the word, upper case
  int32_t WORDCOUNT;     // number of messages that hold the word
};
static_assert(sizeof(WordListRecord) == 48);

// MasIdx, prefix MAS, 8 bytes: which word occurs in which message.
struct MasIdxRecord {
  uint32_t SYSID;   // message ID
  uint32_t WORDID;  // word ID
};
static_assert(sizeof(MasIdxRecord) == 8);

// StopWords, prefix STO, 40 bytes: words the word index never takes.
struct StopWordsRecord {
  rt::Str<40> THEWORD;
};
static_assert(sizeof(StopWordsRecord) == 40);

// Search, prefix SEA, 4 bytes: one message ID of the last professional search.
struct SearchRecord {
  uint32_t ID;
};
static_assert(sizeof(SearchRecord) == 4);

// PurgeIdx, prefix PUR, 8 bytes: one word occurrence to take out of the index.
struct PurgeIdxRecord {
  int32_t SYSID;   // message ID
  int32_t WORDID;  // word ID
};
static_assert(sizeof(PurgeIdxRecord) == 8);

// WordDef, prefix WD, 44 bytes: named sets of word rules, 256 records a set,
// one per character code.
struct WordDefRecord {
  rt::Str<40> SETNAME;
  uint8_t ID;         // character code
  uint8_t STARTWORD;  // the character's rule in the three word-rule tables
  uint8_t INWORD;
  uint8_t ENDWORD;
};
static_assert(sizeof(WordDefRecord) == 44);

#pragma pack(pop)

extern WordListRecord WOR;
extern rt::RecordFile WordList;
extern const rt::Key& WOR_by_WordId;     // +WORDID (primary, no case)
extern const rt::Key& WOR_by_theWord;    // +THEWORD (unique, no case)
extern const rt::Key& WOR_by_WordCount;  // +WORDCOUNT (dup, no case)

extern MasIdxRecord MAS;
extern rt::RecordFile MasIdx;
extern const rt::Key& MAS_by_SysID;   // +SYSID, +WORDID (primary, no case)
extern const rt::Key& MAS_by_WordId;  // +WORDID (dup, no case); its index carries SYSID

extern StopWordsRecord STO;
extern rt::RecordFile StopWords;
extern const rt::Key& STO_BY_THEWORD;  // +THEWORD (primary, no case)

extern SearchRecord SEA;
extern rt::RecordFile Search;
extern const rt::Key& SEA_IdKey;  // -ID (primary, no case)

extern PurgeIdxRecord PUR;
extern rt::RecordFile PurgeIdx;

extern WordDefRecord WD;
extern rt::RecordFile WordDef;
extern const rt::Key& WD_BY_SETNAME;  // +SETNAME, +ID (primary, no case)
