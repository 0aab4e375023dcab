/*
 * Holds the storage of the import request and progress globals, with the two functions that put
 * them back to their starting state. The initial values of the fields that clearImportRequest sets
 * are the same as the ones it writes.
 */
#include "vmfil32/import/request.h"

rt::Str<22> ImportTypeName;
uint8_t ImportMethod = SelectTree;
rt::Str<254> ImportDirectory;
rt::Str<254> ImportMasks;
rt::Str<64000> ImportFileNames;
uint8_t ImportMailMsg = 0;
uint8_t ImportForumMsg = 0;
uint8_t ImportNewsgroupMsg = 0;
uint8_t ImportFilter = FilterAll;
uint8_t ImportReimport = 0;
int32_t ImportTopic = 0;
rt::Str<100> ImportTargetName;
uint8_t ImportTargetKind = 0;
uint8_t ImportSaveSession = 0;
int32_t ImportBatchId = 0;

rt::Str<254> ProgressSource;
rt::Str<100> ProgressTarget;
uint32_t ProgressExisting = 0;
uint32_t ProgressSkipped = 0;
uint32_t ProgressConverted = 0;
uint32_t ProgressNew = 0;
uint32_t ProgressLinesDropped = 0;

uint32_t ImportFileSize = 0;

namespace vm::import {

// ImportTargetName and ImportTargetKind keep their values too.
void clearImportRequest() {
  ImportMailMsg = ImportForumMsg = ImportNewsgroupMsg = 0;
  ImportMethod = SelectTree;
  ImportFilter = FilterAll;
  ImportReimport = 0;
  ImportTopic = 0;
  ImportSaveSession = 0;
  ImportBatchId = 0;
}

// ImportFileSize is not touched here, since it belongs to the source file.
void resetImportProgress() {
  ProgressSource.clear();
  ProgressTarget = kTemporaryFile;
  ProgressExisting = ProgressSkipped = ProgressConverted = ProgressNew = ProgressLinesDropped = 0;
}

}  // namespace vm::import
