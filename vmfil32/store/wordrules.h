// The word-rule tables: four 256-entry tables, indexed by the Windows-1252
// code of a character, that every part of the program cuts text into words
// with (the indexer, the search, the phrase matching, the highlighting).
//
// The 1024 bytes of the tables are stored end to end over the areas of
// control records 11 to 16 (200, 200, 200, 200, 200 and 24 bytes), in the
// order IsJunkHash, StartWordHash, InWordHash, EndWordHash:
//
//   record  bytes      tables
//   11      1-200      IsJunkHash 0-199
//   12      1-56       IsJunkHash 200-255     57-200   StartWordHash 0-143
//   13      1-112      StartWordHash 144-255  113-200  InWordHash 0-87
//   14      1-168      InWordHash 88-255      169-200  EndWordHash 0-31
//   15      1-200      EndWordHash 32-231
//   16      1-24       EndWordHash 232-255    (the rest of the area is left as it is)
//
// IsJunkHash is stored but never taken back: it always holds the built-in
// classes. The tables are read without a lock by every window; they are
// written by the start-up (loading), the word index setup and the indexer.
#pragma once

#include <cstdint>

// Non-zero: the character may not begin a word.
extern uint8_t StartWordHash[256];
// Non-zero: the character may not stand inside a word (the word ends before it).
extern uint8_t InWordHash[256];
// Non-zero: the character may not end a word (trailing ones are dropped).
extern uint8_t EndWordHash[256];
// The class of a character in a number-like token: 0 ordinary, 1 digit or
// sign, 2 marks a time, price or literal, 3 a letter that can be a hex digit.
extern uint8_t IsJunkHash[256];

// Sets the built-in entries: those listed for IsJunkHash, StartWordHash and
// InWordHash (InWordHash[46] to 0); then EndWordHash := InWordHash plus the
// entries 46, 58, 95, 126 and 145-148. Other entries of the first three
// tables keep their values: a caller that wants exactly the built-in rules
// clears the four tables first.
void DefaultWordRules();

// Loads the tables: rebuilds UpperCaseMap, sets exactly the built-in rules,
// then takes StartWordHash, InWordHash and EndWordHash from records 11 to
// 16. A missing record is added with its part of the tables as they are at
// that moment. When a record exists but cannot be read, all four tables are
// the built-in rules again. Reports nothing.
void LoadWordRules();

// Saves the tables into records 11 to 16, each rewritten under a hold. A
// record that cannot be held (the hold says why) keeps its stored bytes,
// and the save goes on with the next one. True when all six were written.
bool SaveWordRules();
