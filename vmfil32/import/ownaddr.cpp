/*
 * Keeps one in-memory table of a mail database's own addresses and answers questions about it.
 * Load mode must run first, since the other two modes only compare against what the last load left
 * in LOC. That load also resets the owner globals and Mem.PersonID, so they always describe the
 * same row as the table.
 */
#include "vmfil32/import/ownaddr.h"

#include <array>
#include <cstring>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "runtime/text/upper.h"
#include "vmfil32/formats/textbits.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"

rt::Str<40> OwnerName;
rt::Str<100> OwnerDatabase;
rt::Str<60> OwnerAddress;
rt::Str<25> OwnerShortName;

namespace {

// LOC: the ten alternative addresses, then the main address, all lower case.
struct OwnAddresses {
  rt::Str<60> ALTADDRESS[10];
  rt::Str<60> DEFADDRESS;
};
OwnAddresses LOC;

// Whether the address is one of the owner's; blank slots only match when `blankIsOwner`.
bool isOwners(const std::string& address, bool blankIsOwner) {
  // The address is cut to 60 characters like the slots, so a longer one still matches a slot
  // holding its first 60.
  const rt::Str<60> a(vm::fmt::lowerText(address));
  auto matches = [&](const rt::Str<60>& slot) {
    return slot == a && (blankIsOwner || !slot.blank());
  };
  if (matches(LOC.DEFADDRESS)) return true;
  for (const rt::Str<60>& alt : LOC.ALTADDRESS)
    if (matches(alt)) return true;
  return false;
}

// The seek may land on a row with another ID, so the row counts as found only when its ID equals
// the one asked for. The table is blanked before it is filled, so a failed load leaves nothing of
// the previous database.
void load(uint32_t id) {
  OP_CLOSE(OpOpenShared, FnForums);
  ForumsRecord probe{};
  probe.ID = id;
  rt::Cursor c(Forums, &FOR_ForumKey);
  c.seek(reinterpret_cast<const char*>(&probe));
  rt::Row row;
  ForumsRecord f;
  bool found = id != 0 && c.next(row) == rt::NoError &&
               (std::memcpy(static_cast<void*>(&f), row.image.data(), sizeof f), f.ID == id);
  LOC = OwnAddresses{};
  if (found) {
    LOC.DEFADDRESS = vm::fmt::lowerText(f.MAILADDRESS.clipped());
    for (int i = 0; i < 10; ++i) LOC.ALTADDRESS[i] = vm::fmt::lowerText(f.ALTADDRESS[i].clipped());
    OwnerName = f.DESCRIPTION.view().substr(0, OwnerName.size());
    OwnerDatabase = f.DESCRIPTION;
    OwnerAddress = f.MAILADDRESS;
    Mem.PersonID = static_cast<int32_t>(f.PERSONID);
  } else {
    OwnerName.clear();
    OwnerDatabase.clear();
    OwnerAddress.clear();
    Mem.PersonID = 0;
  }
  OwnerShortName.clear();
  OP_CLOSE(OpCloseCounted, FnForums);
}

}  // namespace

void OwnAddr(uint8_t mode, uint32_t id, std::string& first, uint8_t& result, std::string& second) {
  switch (mode) {
    case OwnAddrIsOwner:
      result = isOwners(second, true) ? 0 : 1;
      break;
    case OwnAddrLoad:
      load(id);
      break;
    case OwnAddrClassify:
      // The sender is tested first, so a mail the owner sent to himself counts as sent (2).
      if (isOwners(first, false)) {
        result = 2;
        second = vm::fmt::lowerText(second);
        first = LOC.DEFADDRESS.clip();
      } else {
        result = 1;
        second = LOC.DEFADDRESS.clip();
        first = vm::fmt::lowerText(first);
      }
      break;
    default:
      break;
  }
}
