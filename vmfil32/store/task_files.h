// Scheduled tasks and predefined import procedures, program-wide in the
// configuration directory: Tasks (file 26), FileList (27), Batches (34),
// TaskImports (35), TaskLog (41) and TaskLogItems (42). The scheduled-task
// subsystem writes them and owns the meaning of their codes.
#pragma once

#include <cstdint>

#include "runtime/records/recordfile.h"
#include "runtime/text/str.h"

#pragma pack(push, 1)

// Tasks, prefix TAS, 96 bytes: one scheduled task.
struct TasksRecord {
  uint32_t ID;                // task ID
  rt::Str<50> DESCRIPTION;
  int32_t RUNNOWDATE;         // a one-off run
  int32_t RUNNOWTIME;
  int32_t RUNNEXTDATE;        // next scheduled run
  int32_t RUNNEXTTIME;
  int32_t LASTRUNDATE;
  int32_t LASTRUNTIME;
  uint8_t DAYS[7];            // DAILYREPEAT: Sunday to Saturday, 1 = run on that weekday
  uint8_t MONTHDAYS[5];       // MONTHLYREPEAT: up to five days of the month
  uint8_t DODUPELIM;          // clean-up steps to run: duplicate merging,
  uint8_t DOPURGE;            //   purge,
  uint8_t DOCOUNT;            //   count,
  uint8_t DOINDEX;            //   word index
  uint8_t RESULTCODE;
  uint8_t ACTIVE;
};
static_assert(sizeof(TasksRecord) == 96);

// FileList, prefix FLI, 104 bytes: file names or masks of an import procedure.
struct FileListRecord {
  uint32_t ID;              // BAT.ID
  rt::Str<100> FILESPEC;
};
static_assert(sizeof(FileListRecord) == 104);

// Batches, prefix BAT, 177 bytes: a predefined import procedure.
struct BatchesRecord {
  uint32_t ID;
  uint32_t TYPE;            // 1 = import procedure
  rt::Str<50> DESCRIPTION;
  uint32_t DATABASE;        // target database ID
  uint8_t FILETYPE;         // import file type 1-31
  rt::Str<100> IMPPATH;
  uint8_t SELMETHOD;        // 0 directory tree, 1 directory, 2 files
  uint32_t MAILBOX;
  uint8_t MAILMSG;          // message kinds to import: mail,
  uint8_t FORUMMSG;         //   forum,
  uint8_t NEWSGROUPMSG;     //   newsgroup
  uint8_t MSGFILTER;
  uint8_t ALLOWREIMP;
  uint32_t MAILTOPIC;       // topic ID given to imported mail
};
static_assert(sizeof(BatchesRecord) == 177);

// TaskImports, prefix TIM, 13 bytes: the import procedures of a task.
struct TaskImportsRecord {
  uint32_t TASKID;
  uint32_t BATCHID;
  int32_t EVENTTIME;
  uint8_t RESULTCODE;
};
static_assert(sizeof(TaskImportsRecord) == 13);

// TaskLog, prefix TLO, 25 bytes: one record per task run.
struct TaskLogRecord {
  uint32_t TASKLOGID;
  uint32_t TASKID;
  int32_t DATESTARTED;
  int32_t DATEFINISHED;
  int32_t TIMESTARTED;
  int32_t TIMEFINISHED;
  uint8_t RESULTCODE;
};
static_assert(sizeof(TaskLogRecord) == 25);

// TaskLogItems, prefix TLI, 29 bytes: one record per step type of a run.
struct TaskLogItemsRecord {
  uint32_t TASKLOGID;
  uint32_t TYPE;            // step code
  uint32_t BATCHID;
  int32_t DATESTARTED;
  int32_t DATEFINISHED;
  int32_t TIMESTARTED;
  int32_t TIMEFINISHED;
  uint8_t RESULTCODE;
};
static_assert(sizeof(TaskLogItemsRecord) == 29);

#pragma pack(pop)

extern TasksRecord TAS;
extern rt::RecordFile Tasks;
extern const rt::Key& TAS_IDKEY;  // +ID (primary, no case)

extern FileListRecord FLI;
extern rt::RecordFile FileList;
extern const rt::Key& FLI_IDKEY;  // +ID, +FILESPEC (primary, no case)

extern BatchesRecord BAT;
extern rt::RecordFile Batches;
extern const rt::Key& BAT_IDKEY;    // +ID (primary, no case)
extern const rt::Key& BAT_TYPEKEY;  // +TYPE (dup, no case)

extern TaskImportsRecord TIM;
extern rt::RecordFile TaskImports;
extern const rt::Key& TIM_TASKKEY;   // +TASKID, +BATCHID (primary, no case)
extern const rt::Key& TIM_BATCHKEY;  // +BATCHID (dup, no case)

extern TaskLogRecord TLO;
extern rt::RecordFile TaskLog;
extern const rt::Key& TLO_IDKEY;   // +TASKLOGID (primary, no case)
extern const rt::Key& TLO_BYTASK;  // +TASKID, +TASKLOGID (unique, no case)

extern TaskLogItemsRecord TLI;
extern rt::RecordFile TaskLogItems;
extern const rt::Key& TLI_IDKEY;  // +TASKLOGID, +TYPE, +DATESTARTED, +TIMESTARTED (primary, no case)
