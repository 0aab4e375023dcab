// The import request and the import progress: the library globals through
// which the Import Wizard hands one import to the import window, the import
// targets and the readers, and through which the import and merge windows
// show their counts. Only one import or merge runs at a time, so none of
// these is locked; the wizard leaves the request alone until the import
// window has reported back.
#pragma once

#include <cstdint>

#include "runtime/text/str.h"

// Selection methods (ImportMethod, BAT.SELMETHOD).
enum ImportSelection : uint8_t {
  SelectTree = 0,       // every matching file of a directory tree
  SelectDirectory = 1,  // every matching file of one directory
  SelectFiles = 2,      // files picked one by one
};

// ImportFilter values.
enum ImportFilterValue : uint8_t {
  FilterAll = 0,
  FilterCreateOnly = 2,  // database creation only: no message is stored
};

// The request. The Batches field each one is loaded from or stored into
// follows in brackets.
extern rt::Str<22> ImportTypeName;      // name of the import file type [FILETYPE, as its number]
extern uint8_t ImportMethod;            // ImportSelection [SELMETHOD]
extern rt::Str<254> ImportDirectory;    // the directory, or the top of the tree [IMPPATH]
extern rt::Str<254> ImportMasks;        // ";"-separated masks, methods 0 and 1 [FileList rows]
extern rt::Str<64000> ImportFileNames;  // ";"-separated file names, method 2 [FileList rows]
extern uint8_t ImportMailMsg;           // 1 = import mail [MAILMSG]
extern uint8_t ImportForumMsg;          // 1 = import forum messages [FORUMMSG]
extern uint8_t ImportNewsgroupMsg;      // 1 = import newsgroup articles [NEWSGROUPMSG]
extern uint8_t ImportFilter;            // ImportFilterValue [MSGFILTER]
extern uint8_t ImportReimport;          // 1 = imported messages are stored again [ALLOWREIMP]
extern int32_t ImportTopic;             // topic ID for every imported mail, 0 none [MAILTOPIC]
extern rt::Str<100> ImportTargetName;   // named target of a capture type [DATABASE, MAILBOX]
extern uint8_t ImportTargetKind;        // DatabaseKind of ImportTargetName: 1 forum, 2 mail
extern uint8_t ImportSaveSession;       // 1 = store the wizard's settings as an import procedure
extern int32_t ImportBatchId;           // BAT.ID of the procedure stored at Start; 0 none

// The progress.
extern rt::Str<254> ProgressSource;  // the source being read
extern rt::Str<100> ProgressTarget;  // where it goes
extern uint32_t ProgressExisting;    // messages the target held before
extern uint32_t ProgressSkipped;     // messages left out (duplicates, unwanted kinds, bad records)
extern uint32_t ProgressConverted;   // messages in the temporary file
extern uint32_t ProgressNew;         // messages stored
// Lines left out of messages or cut short: header lines past the bound a
// reader keeps, and lines longer than a reader keeps (kMaxLineLength).
extern uint32_t ProgressLinesDropped;

// Size in bytes of the source file being converted; set by the engine
// before a reader first sees the file.
extern uint32_t ImportFileSize;

namespace vm::import {

// The text of the target line while converting, and of the source line while storing.
inline constexpr const char* kTemporaryFile = "Temporary File";

// The request as the wizard opens: every flag, method, filter, topic and
// procedure cleared. The type, the directory and the lists stay as they are.
void clearImportRequest();

// The progress as the import window opens: the source blank, the target
// "Temporary File", the counts 0.
void resetImportProgress();

}  // namespace vm::import
