/*
 * Declares the tables of scheduled tasks and import procedures and creates their global file
 * objects. Each declaration function lists a packed record's fields and its keys; the RecordFile
 * built from it is tied to a global record buffer by address. The key references below are then
 * taken from that file by number, so the order of the key calls in a function and the numbers used
 * at the end must agree.
 */
#include "vmfil32/store/task_files.h"

#include "vmfil32/store/decl_support.h"

using namespace vm::decl;

namespace {

rt::FileDecl tasksDecl() {
  using R = TasksRecord;
  rt::FileDecl d = file("Tasks", "TAS", sizeof(R));
  // The array counts 7 and 5 repeat the sizes of DAYS and MONTHDAYS in TasksRecord and must change
  // with them.
  d.fields = {RT_NUM(R, ID),
              RT_TEXT(R, DESCRIPTION),
              RT_NUM(R, RUNNOWDATE),
              RT_NUM(R, RUNNOWTIME),
              RT_NUM(R, RUNNEXTDATE),
              RT_NUM(R, RUNNEXTTIME),
              RT_NUM(R, LASTRUNDATE),
              RT_NUM(R, LASTRUNTIME),
              RT_ARRAY(R, DAYS, rt::FieldType::Byte, 7),
              RT_ARRAY(R, MONTHDAYS, rt::FieldType::Byte, 5),
              RT_NUM(R, DODUPELIM),
              RT_NUM(R, DOPURGE),
              RT_NUM(R, DOCOUNT),
              RT_NUM(R, DOINDEX),
              RT_NUM(R, RESULTCODE),
              RT_NUM(R, ACTIVE)};
  key(d, "IDKEY", {"+ID"}, Primary | NoCase);
  return d;
}

rt::FileDecl fileListDecl() {
  using R = FileListRecord;
  rt::FileDecl d = file("FileList", "FLI", sizeof(R));
  d.fields = {RT_NUM(R, ID), RT_TEXT(R, FILESPEC)};
  // ID alone may repeat, since a procedure can have several file names or masks; the primary key
  // needs only the pair to be unique.
  key(d, "IDKEY", {"+ID", "+FILESPEC"}, Primary | NoCase);
  return d;
}

rt::FileDecl batchesDecl() {
  using R = BatchesRecord;
  rt::FileDecl d = file("Batches", "BAT", sizeof(R));
  d.fields = {RT_NUM(R, ID),        RT_NUM(R, TYPE),         RT_TEXT(R, DESCRIPTION),
              RT_NUM(R, DATABASE),  RT_NUM(R, FILETYPE),     RT_TEXT(R, IMPPATH),
              RT_NUM(R, SELMETHOD), RT_NUM(R, MAILBOX),      RT_NUM(R, MAILMSG),
              RT_NUM(R, FORUMMSG),  RT_NUM(R, NEWSGROUPMSG), RT_NUM(R, MSGFILTER),
              RT_NUM(R, ALLOWREIMP), RT_NUM(R, MAILTOPIC)};
  key(d, "IDKEY", {"+ID"}, Primary | NoCase);
  // Dup, because many procedures share a type.
  key(d, "TYPEKEY", {"+TYPE"}, Dup | NoCase);
  return d;
}

rt::FileDecl taskImportsDecl() {
  using R = TaskImportsRecord;
  rt::FileDecl d = file("TaskImports", "TIM", sizeof(R));
  d.fields = {RT_NUM(R, TASKID), RT_NUM(R, BATCHID), RT_NUM(R, EVENTTIME), RT_NUM(R, RESULTCODE)};
  key(d, "TASKKEY", {"+TASKID", "+BATCHID"}, Primary | NoCase);
  // Leads from a procedure to the tasks that use it; Dup, as several tasks may import the same
  // one.
  key(d, "BATCHKEY", {"+BATCHID"}, Dup | NoCase);
  return d;
}

rt::FileDecl taskLogDecl() {
  using R = TaskLogRecord;
  rt::FileDecl d = file("TaskLog", "TLO", sizeof(R));
  d.fields = {RT_NUM(R, TASKLOGID),   RT_NUM(R, TASKID),      RT_NUM(R, DATESTARTED),
              RT_NUM(R, DATEFINISHED), RT_NUM(R, TIMESTARTED), RT_NUM(R, TIMEFINISHED),
              RT_NUM(R, RESULTCODE)};
  key(d, "IDKEY", {"+TASKLOGID"}, Primary | NoCase);
  // Groups the runs by task, in log ID order within each. The pair is unique because TASKLOGID
  // already is.
  key(d, "BYTASK", {"+TASKID", "+TASKLOGID"}, Unique | NoCase);
  return d;
}

rt::FileDecl taskLogItemsDecl() {
  using R = TaskLogItemsRecord;
  rt::FileDecl d = file("TaskLogItems", "TLI", sizeof(R));
  d.fields = {RT_NUM(R, TASKLOGID),   RT_NUM(R, TYPE),        RT_NUM(R, BATCHID),
              RT_NUM(R, DATESTARTED), RT_NUM(R, DATEFINISHED), RT_NUM(R, TIMESTARTED),
              RT_NUM(R, TIMEFINISHED), RT_NUM(R, RESULTCODE)};
  // BATCHID is not part of the key, so two items of one run with the same type must differ in
  // start date or time.
  key(d, "IDKEY", {"+TASKLOGID", "+TYPE", "+DATESTARTED", "+TIMESTARTED"}, Primary | NoCase);
  return d;
}

}  // namespace

TasksRecord TAS;
rt::RecordFile Tasks(tasksDecl(), &TAS);
// Must stay below Tasks: globals of one source file are initialized in the order of their
// definitions, and key(0) needs the finished object.
const rt::Key& TAS_IDKEY = Tasks.key(0);

FileListRecord FLI;
rt::RecordFile FileList(fileListDecl(), &FLI);
const rt::Key& FLI_IDKEY = FileList.key(0);

BatchesRecord BAT;
rt::RecordFile Batches(batchesDecl(), &BAT);
const rt::Key& BAT_IDKEY = Batches.key(0);
const rt::Key& BAT_TYPEKEY = Batches.key(1);

TaskImportsRecord TIM;
rt::RecordFile TaskImports(taskImportsDecl(), &TIM);
const rt::Key& TIM_TASKKEY = TaskImports.key(0);
const rt::Key& TIM_BATCHKEY = TaskImports.key(1);

TaskLogRecord TLO;
rt::RecordFile TaskLog(taskLogDecl(), &TLO);
const rt::Key& TLO_IDKEY = TaskLog.key(0);
// Number 1 is the second key call in taskLogDecl; swapping the calls there would exchange
// TLO_IDKEY and TLO_BYTASK without a compile error.
const rt::Key& TLO_BYTASK = TaskLog.key(1);

TaskLogItemsRecord TLI;
rt::RecordFile TaskLogItems(taskLogItemsDecl(), &TLI);
const rt::Key& TLI_IDKEY = TaskLogItems.key(0);
