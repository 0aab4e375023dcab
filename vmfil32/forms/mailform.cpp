/*
 * Holds the entries of the mail database form apart from the shared record FOR, and moves them
 * into it when OK is pressed. A new database goes to addMailDatabase(); a change reads the row
 * again inside a transaction and replaces only its alternative addresses.
 */
#include "vmfil32/forms/mailform.h"

#include <vector>

#include "runtime/records/transaction.h"
#include "runtime/text/cp1252.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/menu_texts.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/tasks/nexttask.h"

namespace vm {
namespace {


// An empty string counts as blank too; a tab does not.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

}  // namespace

MailDatabaseForm::MailDatabaseForm(int32_t request) : request_(request), opened_(FOR) {
  name = FOR.DESCRIPTION.clip();
  address = FOR.MAILADDRESS.clip();
  for (int i = 0; i < kAltAddresses; ++i) alternatives[i] = FOR.ALTADDRESS[i].clip();
}

std::string MailDatabaseForm::title() const {
  return request_ == 2 ? "Update alternative addresses" : "Add New Mail Database";
}

std::string MailDatabaseForm::okHint() const {
  return request_ == 2 ? "Accept updated Mail Database" : "Accept new Mail Database";
}

MailDatabaseForm::Outcome MailDatabaseForm::complete(uint32_t& nextDir) {
  // Starting from the opened row keeps the ID and directory number of this database, whatever was
  // read into FOR since.
  FOR = opened_;
  if (nameEditable()) {
    FOR.DESCRIPTION = name;
    FOR.MAILADDRESS = address;
  }
  if (blank(FOR.DESCRIPTION.clip()) || blank(FOR.MAILADDRESS.clip())) {
    rt::ui::beep();
    return Outcome::Incomplete;
  }
  for (int i = 0; i < kAltAddresses; ++i) FOR.ALTADDRESS[i] = alternatives[i];
  if (request_ == 2) return changeAddresses() ? Outcome::Done : Outcome::Failed;
  return addMailDatabase(nextDir) ? Outcome::Done : Outcome::Failed;
}

bool MailDatabaseForm::changeAddresses() {
  const rt::Str<254> savedDirnamn = Mem.Dirnamn;
  // A copy is needed because the read below overwrites FOR.
  const ForumsRecord edited = FOR;
  // Directory number 12 gives "F12". The old value returns only on failure.
  Mem.Dirnamn = "F" + std::to_string(FOR.DIRNUMBER);
  OP_CLOSE(OpOpenShared, FnForums, FnIdentity);
  rt::beginTransaction({&Forums, &Identity}, 5);
  bool ok = CheckTransaction() == 0;
  if (ok) {
    // Only the ID is filled in as key; the read then brings the row's current values, so its other
    // fields are not overwritten with old ones.
    Forums.clear();
    FOR.ID = edited.ID;
    if (Forums.get(FOR_ForumKey) != 0) {
      rt::rollbackTransaction();
      ok = false;
    } else {
      for (int i = 0; i < kAltAddresses; ++i) FOR.ALTADDRESS[i] = edited.ALTADDRESS[i];
      // UpdREF() runs only after the row was written.
      ok = UppDat(Forums, UpdPut, UpdRollback) && UpdREF(UpdRollback);
      if (ok && rt::commitTransaction() != rt::NoError) {
        CheckTransaction();
        ok = false;
      }
    }
  }
  // Reached on success and failure alike, to match the open above.
  OP_CLOSE(OpCloseCounted, FnForums, FnIdentity);
  if (!ok) Mem.Dirnamn = savedDirnamn;
  return ok;
}

}  // namespace vm
