/*
 * Declares the record files of the word index and the search, and binds each to its global buffer.
 * A declaration lists the fields of the packed record and then its keys, and the references
 * further down pick keys by that order, so a key() call moved or inserted shifts them. WordList
 * and MasIdx are joined by WORDID: a word leads to its ID, and the ID to the messages.
 */
#include "vmfil32/store/wordindex_files.h"

#include "vmfil32/store/decl_support.h"

using namespace vm::decl;

namespace {

rt::FileDecl wordListDecl() {
  using R = WordListRecord;
  rt::FileDecl d = file("WordList", "WOR", sizeof(R));
  d.fields = {RT_NUM(R, WORDID), RT_TEXT(R, THEWORD), RT_NUM(R, WORDCOUNT)};
  key(d, "by_WordId", {"+WORDID"}, Primary | NoCase);
  // Unique without regard to case, so a word has one record and one ID; the count key below must
  // allow duplicates, as many words share a count.
  key(d, "by_theWord", {"+THEWORD"}, Unique | NoCase);
  key(d, "by_WordCount", {"+WORDCOUNT"}, Dup | NoCase);
  return d;
}

rt::FileDecl masIdxDecl() {
  using R = MasIdxRecord;
  rt::FileDecl d = file("MasIdx", "MAS", sizeof(R));
  d.fields = {RT_NUM(R, SYSID), RT_NUM(R, WORDID)};
  // The whole record is the primary key, so a word is entered once for a message however often it
  // occurs there. SYSID leads, which keeps the words of one message together.
  key(d, "by_SysID", {"+SYSID", "+WORDID"}, Primary | NoCase);
  key(d, "by_WordId", {"+WORDID"}, Dup | NoCase);
  carry(d, {"SYSID"});  // a word's postings are read from the index alone
  d.keyedTable = true;   // the pairs, kept in message order: a third of the bytes
  d.recentTable = true;  // the pairs of a partial run touch few pages of the word key
  return d;
}

rt::FileDecl stopWordsDecl() {
  using R = StopWordsRecord;
  rt::FileDecl d = file("StopWords", "STO", sizeof(R));
  d.fields = {RT_TEXT(R, THEWORD)};
  key(d, "BY_THEWORD", {"+THEWORD"}, Primary | NoCase);
  return d;
}

rt::FileDecl searchDecl() {
  using R = SearchRecord;
  rt::FileDecl d = file("Search", "SEA", sizeof(R));
  d.fields = {RT_NUM(R, ID)};
  // Descending, so the highest message ID comes first.
  key(d, "IdKey", {"-ID"}, Primary | NoCase);
  return d;
}

// Without a key() call the file has no order by value, and no key reference is defined for it
// below.
rt::FileDecl purgeIdxDecl() {
  using R = PurgeIdxRecord;
  rt::FileDecl d = file("PurgeIdx", "PUR", sizeof(R));
  d.fields = {RT_NUM(R, SYSID), RT_NUM(R, WORDID)};
  return d;
}

rt::FileDecl wordDefDecl() {
  using R = WordDefRecord;
  rt::FileDecl d = file("WordDef", "WD", sizeof(R));
  d.fields = {RT_TEXT(R, SETNAME), RT_NUM(R, ID), RT_NUM(R, STARTWORD), RT_NUM(R, INWORD),
              RT_NUM(R, ENDWORD)};
  // ID as the second part keeps the records of a set together in character-code order.
  key(d, "BY_SETNAME", {"+SETNAME", "+ID"}, Primary | NoCase);
  return d;
}

}  // namespace

// In each group the buffer comes before the file that takes its address, and the file before its
// keys; static construction follows this order.
WordListRecord WOR;
rt::RecordFile WordList(wordListDecl(), &WOR);
const rt::Key& WOR_by_WordId = WordList.key(0);
const rt::Key& WOR_by_theWord = WordList.key(1);
const rt::Key& WOR_by_WordCount = WordList.key(2);

MasIdxRecord MAS;
rt::RecordFile MasIdx(masIdxDecl(), &MAS);
const rt::Key& MAS_by_SysID = MasIdx.key(0);
const rt::Key& MAS_by_WordId = MasIdx.key(1);

StopWordsRecord STO;
rt::RecordFile StopWords(stopWordsDecl(), &STO);
const rt::Key& STO_BY_THEWORD = StopWords.key(0);

SearchRecord SEA;
rt::RecordFile Search(searchDecl(), &SEA);
const rt::Key& SEA_IdKey = Search.key(0);

PurgeIdxRecord PUR;
rt::RecordFile PurgeIdx(purgeIdxDecl(), &PUR);

WordDefRecord WD;
rt::RecordFile WordDef(wordDefDecl(), &WD);
const rt::Key& WD_BY_SETNAME = WordDef.key(0);
