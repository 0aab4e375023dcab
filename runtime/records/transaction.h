// Jobs and transactions of the record layer.
//
// A transaction belongs to the job that opened it and may stay open across
// timer ticks: a job sets itself current (JobScope) while it runs a tick, and
// only the current job's reads and writes of the covered stores go through
// its transaction. Writes of other jobs never join it: they wait for it up to
// their own timeout and then fail, as another user's would. A transaction
// runs on a connection of its own with every covered store attached, so a
// commit over stores of several directories is one atomic SQLite commit, also
// when the process dies in the middle.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

namespace rt {

class RecordFile;

using JobId = int;
JobId currentJob();
// A new job number, never 0 (0 is the job of code that names none).
JobId newJobId();

class JobScope {
 public:
  explicit JobScope(JobId job);
  ~JobScope();
  JobScope(const JobScope&) = delete;
  JobScope& operator=(const JobScope&) = delete;

 private:
  JobId saved_;
};

// Opens a transaction of the current job over the stores of these files
// (each must be open), waiting up to `timeoutSeconds` for other users.
// 0, or the error code (ErrTransaction when the job has one open already).
int beginTransaction(const std::vector<RecordFile*>& files, int timeoutSeconds);
int commitTransaction();
int rollbackTransaction();
bool inTransaction();
// Whether any job of this process has a transaction open (or committing).
bool anyTransactionOpen();
// Whether the current job's transaction (not yet committing) covers the store of this file.
bool inTransactionOver(RecordFile& file);

// Records that a commit on a thread of its own adds first, in the same
// transaction (the fields only, no memos; no unique check: the caller
// vouches for the keys): consecutive record images of a file that the
// transaction covers.
struct RowsBeforeCommit {
  RecordFile* file = nullptr;
  std::vector<char> images;
};

// A commit on a thread of its own, for a job whose commit may write tens of
// megabytes while its window must keep ticking; it adds the given records
// first. After the start the job's transaction is out of its hands: its
// reads and writes of the covered stores go outside the transaction and
// wait for the commit like another user's, so it leaves them alone until
// the commit has ended. A failure to add the records rolls it back.
int startCommitTransaction(std::vector<RowsBeforeCommit> rows = {});
// True when finishCommitTransaction() will not wait (also when no
// background commit is running).
bool commitEnded();
// Waits up to `most` for the background commit to end; commitEnded().
bool awaitCommitEnd(std::chrono::microseconds most);
// Waits for the background commit: 0, or the error (the transaction is
// rolled back then); `rowsFailed` tells whether adding the records failed
// (else the commit). The transaction has ended either way.
int finishCommitTransaction(bool* rowsFailed = nullptr);

// The commit of a job's transaction on the transaction's own thread (see
// startCommitTransaction above), held for the job that was current when it
// started: its methods act for that job whichever job is current. A holder
// that goes while the commit runs waits for it (the commit is too late to
// go back).
class BackgroundCommit {
 public:
  BackgroundCommit() = default;
  ~BackgroundCommit();
  BackgroundCommit(const BackgroundCommit&) = delete;
  BackgroundCommit& operator=(const BackgroundCommit&) = delete;
  // Starts the commit of the current job's transaction, the records added
  // first: 0, or the error (the transaction is still open then).
  int start(std::vector<RowsBeforeCommit> rows = {});
  // A started commit has not been finished yet.
  bool running() const { return running_; }
  // Whether finish() will not wait (also when nothing runs).
  bool ended() const;
  // Waits for the commit, looking every millisecond, while `keepWaiting`
  // says so; whether it has ended.
  bool await(const std::function<bool()>& keepWaiting);
  // Waits for the commit: 0, or its error (rolled back then); 0 when
  // nothing runs. The transaction has ended either way.
  int finish();
  // After a failed finish: adding the records failed (else the commit).
  bool rowsFailed() const { return rowsFailed_; }

 private:
  JobId job_ = 0;
  bool running_ = false;
  bool rowsFailed_ = false;
};

// A scoped transaction: rolled back when it is destroyed uncommitted. It
// belongs to the job that was current when it began; its methods act for
// that job whichever job is current when they are called.
class Transaction {
 public:
  // `writes` false: a transaction that only reads (ReadTransaction).
  Transaction(const std::vector<RecordFile*>& files, int timeoutSeconds, bool writes = true);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  int error() const { return error_; }
  int commit();
  int rollback();
  // The commit on a thread of its own (see BackgroundCommit above).
  int startCommit(std::vector<RowsBeforeCommit> rows = {});
  bool committing() const { return commit_.running(); }
  bool commitEnded() const { return commit_.ended(); }
  bool awaitCommit(const std::function<bool()>& keepWaiting) { return commit_.await(keepWaiting); }
  int finishCommit();
  bool rowsFailed() const { return commit_.rowsFailed(); }

 private:
  JobId job_;
  int error_;
  bool open_;
  BackgroundCommit commit_;
};

// Many reads in one transaction of a job of its own, for as long as it
// lives: they share one read lock and one page cache instead of a read
// transaction each, and never wait for a writer that has not begun its
// commit. When it cannot begin within the timeout the reads go on without it. Only for reads, within one call of
// the caller (never across a timer tick): what it covers is committed at
// its end.
class ReadTransaction {
 public:
  ReadTransaction(const std::vector<RecordFile*>& files, int timeoutSeconds);
  ~ReadTransaction();
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;
  // Whether the reads share the transaction (else each reads on its own).
  bool shared() const { return reads_.error() == 0; }

 private:
  JobScope scope_;
  Transaction reads_;
};

// Incremented by every write, commit and rollback in this process, so that a
// cursor knows when rows it read ahead may be stale.
unsigned long long writeGeneration();
void bumpWriteGeneration();

}  // namespace rt
