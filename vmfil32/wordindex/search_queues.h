// The queues and the state of the professional search, as one struct
// (ProSearchQueues). They belong to the message browse that calls
// BUILDSEARCH: it keeps them for its life, the search window and its logic
// read and fill them, and the browse highlights the hit words (or the
// phrase) in the messages found.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/text/str.h"

#pragma pack(push, 1)

// A message found by the last search block; the queue is sorted by SYSID.
struct SearchResultEntry {
  uint32_t SYSID = 0;     // message ID (MSG.MSGNUMBER, MAI.MAILID, TXT.MSGNUMBER)
  rt::Str<1> CONDITION;   // always blank
};

// A search word that matched at least one found message (never a NOT
// word); the queue is sorted by THEWORD.
struct HitWordEntry {
  rt::Str<40> THEWORD;
};

// A word of the last request line, in the order typed.
struct PhraseWordEntry {
  rt::Str<40> LPWORD;    // upper case
  int16_t FILTERED = 0;  // 1: a non-indexed word kept in a phrase
};

// A word found by the last word lookup (the STEP 1 list), sorted by THEWORD.
struct SearchWordEntry {
  int32_t WORDCOUNT = 0;  // messages that hold the word
  rt::Str<40> THEWORD;
  int32_t WORDID = 0;
  uint8_t MARKFLAG = 0;   // 1: the row is marked
};

// A row of the OR or the AND list, sorted by THEWORD.
struct SearchListEntry {
  rt::Str<3> CONDITION;   // "NOT" or blank
  rt::Str<40> THEWORD;
  int32_t WORDCOUNT = 0;
  int32_t WORDID = 0;
  uint8_t MARKFLAG = 0;
};

// The search between blocks and between calls (1062 bytes).
struct ProSearchState {
  int16_t DIRTYLIST = 1;              // 1: the lists changed (or no search ran): start anew
  rt::Str<6> LASTLIST;                // not used by the search
  rt::Str<256> LEFTOFFAT;             // where a NOT-only search stopped in MsgText; blank: none
  int32_t ANDLISTINITIALLOADDONE = 0; // 1: the driving AND word's postings are all fetched
  rt::Str<256> ORMASPOSITION;         // position inside the current OR word's postings
  rt::Str<256> ANDMASPOSITION;        // position inside the driving AND word's postings
  int32_t ANDLISTDONE = 0;            // 1: nothing (more) to do with the AND list
  int32_t ANDLISTPTR = 0;             // row (1-based) of the driving AND word; 0 = none
  int32_t ANDLISTCOUNT = 0;           // WORDCOUNT of the driving AND word
  int32_t ORLISTDONE = 0;             // 1: nothing (more) to do with the OR list
  int32_t ORLISTCOUNT = 0;            // sum of the OR words' counts; 0 with a NOT entry
  int32_t ORLISTPTR = 0;              // row (1-based) of the OR word being fetched
  int16_t PHRASEMODE = 0;             // 1: the last request was a phrase
  rt::Str<256> SEARCHSTRING;          // the last request line as typed

  // Whether a search is paused (one of the three positions is saved).
  bool paused() const {
    return !LEFTOFFAT.blank() || !ORMASPOSITION.blank() || !ANDMASPOSITION.blank();
  }
  void blankPositions() {
    LEFTOFFAT.clear();
    ORMASPOSITION.clear();
    ANDMASPOSITION.clear();
  }
};
static_assert(sizeof(ProSearchState) == 1062);

#pragma pack(pop)

using SearchResultQ = std::vector<SearchResultEntry>;
using HitWordQ = std::vector<HitWordEntry>;
using PhraseWordQ = std::vector<PhraseWordEntry>;
using SearchWordQ = std::vector<SearchWordEntry>;
using SearchListQ = std::vector<SearchListEntry>;  // ORQX, ANDQX and the window's ORQ, ANDQ

// What a browse keeps for its professional search between calls.
struct ProSearchQueues {
  SearchResultQ results;  // the messages found by the last block
  HitWordQ hitWords;      // the words to highlight in them
  SearchListQ orList;     // ORQX: the OR list between calls
  SearchListQ andList;    // ANDQX: the AND list between calls
  PhraseWordQ phrase;     // the words of the last request line
  SearchWordQ words;      // the STEP 1 list of the last word lookup
  ProSearchState state;
};
