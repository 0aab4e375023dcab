#include "vmfil32/import/jobframe.h"

#include <string>

#include "runtime/records/error.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/recordops.h"

namespace vm::import {

namespace {
constexpr int kFrameSeconds = 5;
}

bool JobFrame::open(const std::vector<rt::RecordFile*>& files) {
  if (open_) return true;
  rt::beginTransaction(files, kFrameSeconds);
  if (CheckTransaction()) return false;
  open_ = true;
  changed_ = 0;
  return true;
}

bool JobFrame::commit() {
  if (!open_) return true;
  open_ = false;
  if (!rt::inTransaction()) return true;  // a failed write has rolled it back
  if (rt::commitTransaction() == rt::NoError) return true;
  rt::ui::message("Transaction Frame Error!\r\n" + rt::errorText() +
                      "\r\nThe last transaction is rolled back.",
                  "Warning!");
  return false;
}

}  // namespace vm::import
