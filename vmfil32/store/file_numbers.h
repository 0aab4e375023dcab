// The numbers of the record files in the file table. Every open, close,
// empty, delete and test-open names a file by one of these numbers
// (OP_CLOSE, BuildFileName, fileEntry); the table itself (filetable.cpp)
// says where each file lives and which declaration it has. Numbers 14-16
// and 36-38 are not used.
#pragma once

enum FileNumber : int {
  FnCodes = 1,          // topics and key words (database)
  FnForums = 2,         // the database list (configuration)
  FnMsgNmbr = 3,        // forum and newsgroup message headers (database)
  FnMsgText = 4,        // message texts (database)
  FnPerson = 5,         // persons (database)
  FnSections = 6,       // forum sections (database)
  FnThreads = 7,        // threads (database)
  FnControl = 8,        // the control file (configuration)
  FnSIndex = 9,         // topic and key-word links (database)
  FnNewHR = 10,         // converted message headers (temporary)
  FnNavCisFile = 11,    // NavCIS message table (source)
  FnRawFile = 12,       // raw blocks of a source file (source)
  FnMail = 13,          // mail headers (database)
  FnCCR = 17,           // carbon-copy recipients (database)
  FnSaveFile = 18,      // forum messages already imported (configuration)
  FnTempCC = 19,        // converted carbon copies (temporary)
  FnCiscommForum = 20,  // CISCOMM forum table (source)
  FnCiscommMail = 21,   // CISCOMM mail table (source)
  FnIdentity = 22,      // the identity record (database)
  FnPLINK = 23,         // alias addresses (database)
  FnTempID = 24,        // converted Message-IDs (temporary)
  FnMsgString = 25,     // newsgroup Message-IDs (database)
  FnTasks = 26,         // scheduled tasks (configuration)
  FnFileList = 27,      // import file lists (configuration)
  FnWordList = 28,      // the word list (word index)
  FnMasIdx = 29,        // word and message pairs (word index)
  FnStopWords = 30,     // stop words (configuration)
  FnTocFile = 31,       // a mailbox's table of contents (source)
  FnSearch = 32,        // the last professional search (temporary)
  FnPurgeIdx = 33,      // words taken out of the index (word index)
  FnBatches = 34,       // predefined import procedures (configuration)
  FnTaskImports = 35,   // the procedures of each task (configuration)
  FnWordDef = 39,       // saved word-rule sets (word index)
  FnOuiFile = 40,       // OUI message table (source)
  FnTaskLog = 41,       // task runs (configuration)
  FnTaskLogItems = 42,  // task run steps (configuration)
  FnLast = FnTaskLogItems,
};
