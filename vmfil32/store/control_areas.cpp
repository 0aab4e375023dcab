/*
 * Carries the settings stores' steps on Control: a Session holds the file open, read fetches a
 * record without a hold, and ensure and rewrite change records inside inWriteTransaction. The
 * steps share the one buffer CTL, so a caller must take what it needs from it before the next
 * call.
 */
#include "vmfil32/store/control_areas.h"

#include <cstring>

#include "runtime/records/error.h"
#include "runtime/records/transaction.h"
#include "runtime/text/str.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/recordops.h"

namespace vm::ctl {
namespace {

constexpr int kTransactionSeconds = 5;

}  // namespace

Session::Session() { OP_CLOSE(OpOpenShared, FnControl); }
Session::~Session() { OP_CLOSE(OpCloseCounted, FnControl); }

int read(uint8_t n) {
  Control.clear();
  CTL.ID = n;
  return Control.get(CTL_IdKey);
}

int inWriteTransaction(const std::function<int()>& body) {
  // An open transaction is joined, not nested: the body's error goes back to the caller, and
  // commit or rollback stays with the code that began it.
  if (rt::inTransaction()) return body();
  rt::Transaction t({&Control}, kTransactionSeconds);
  if (int e = t.error()) return e;
  if (int e = body()) {
    // Kept before the rollback and set again after it, so that the caller sees the body's failure
    // and not the state that the rollback leaves.
    std::string text = rt::errorText();
    t.rollback();
    rt::setError(e, text);
    return e;
  }
  return t.commit();
}

int ensure(uint8_t n, const void* area, uint32_t counter) {
  if (read(n) == rt::NoError) return 0;
  // Looked for again inside the transaction: two users never both add it.
  return inWriteTransaction([&]() -> int {
    int e = read(n);
    // Also the way out when another user has added the record meanwhile: e is then 0, and nothing
    // is written.
    if (e != rt::ErrRecordNotFound) return e;
    Control.clear();
    CTL.ID = n;
    CTL.NEXTNUMBER = counter;
    // Copies 200 bytes whatever the type behind the pointer, so the area passed in must be at
    // least that large.
    std::memcpy(CTL.CTLFIELD, area, kAreaSize);
    return Control.add();
  });
}

Rewrite rewrite(uint8_t n, const std::function<void(ControlRecord&)>& change) {
  Rewrite result = Rewrite::Done;
  int e = inWriteTransaction([&]() -> int {
    Control.clear();
    CTL.ID = n;
    if (!HoldRec(Control, &CTL_IdKey, 1, 0, "")) {
      result = Rewrite::NotHeld;
      // A failure must return a non-zero code even when none was left behind, or
      // inWriteTransaction would take it for success and commit.
      return rt::errorCode() ? rt::errorCode() : rt::ErrRecordHeld;
    }
    change(CTL);
    if (!UppDat(Control, UpdPut, UpdRelease)) {
      result = Rewrite::Failed;
      return rt::errorCode() ? rt::errorCode() : rt::ErrIo;
    }
    return 0;
  });
  if (e && result == Rewrite::Done) {
    // The transaction could not begin or commit: reported as the write it kept from happening.
    rt::ui::message("Record update error!\r\n" + rt::errorText().substr(0, 50), Control.name());
    result = Rewrite::Failed;
  }
  return result;
}

uint8_t unavailable() {
  rt::ui::fatalMessage("The control file is not available - no access to application!",
                       "Fatal Error!", rt::ui::Icon::Hand);
  return 0;
}

void invalidItem() {
  const std::string text = "Internal Error - invalid xType";
  rt::ui::fatalMessage(text, "Internal Error", rt::ui::Icon::Hand);
  rt::ui::halt(text);
}

std::string fieldText(const char* field, std::size_t width) {
  const void* nul = std::memchr(field, 0, width);
  // With width 100, "/vm" followed by zeros gives n = 3; a field padded with blanks has no NUL, so
  // all 100 characters go to the clip.
  std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : width;
  return rt::clip(std::string_view(field, n));
}

bool pathFits(std::string_view path, std::size_t width) {
  std::string_view p = rt::clipped(path);
  if (p.size() <= width) return true;
  rt::ui::message("The path is longer than " + std::to_string(width) + " characters:\r\n" +
                      std::string(p) + "\r\nPlease choose a shorter path.",
                  "Path Too Long", rt::ui::Icon::Exclamation);
  return false;
}

}  // namespace vm::ctl
