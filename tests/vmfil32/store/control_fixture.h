// The settings stores' tests: the store fixture plus the control file as
// another user sees it (records read and written past the stores) and a
// second process that holds records or takes IDs (tests/peer/ids_peer.cpp).
#pragma once

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "tests/peer/peer_process.h"
#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/control_file.h"

namespace storetest {

// The control file of the test's program directory through a file object
// of its own.
class StoredControl {
 public:
  explicit StoredControl(const std::string& root) : file_(Control.decl(), &rec) {
    file_.setName(root + "/CFG/IDX008.TPS");
    if (file_.open() == rt::ErrFileNotFound) {
      file_.create();
      file_.open();
    }
  }
  ~StoredControl() { file_.close(); }

  // Whether record n is stored; when it is, rec holds it.
  bool read(uint8_t n) {
    file_.clear();
    rec.ID = n;
    return file_.get(file_.key(0)) == rt::NoError;
  }
  // Stores record n with these area bytes and counter, replacing one stored.
  void write(uint8_t n, const void* area, uint32_t counter = 0) {
    bool stored = read(n);
    rec.ID = n;
    rec.NEXTNUMBER = counter;
    std::memcpy(rec.CTLFIELD, area, sizeof rec.CTLFIELD);
    ASSERT_EQ(stored ? file_.put() : file_.add(), rt::NoError) << rt::errorText();
  }
  void erase(uint8_t n) {
    if (read(n)) {
      ASSERT_EQ(file_.erase(), rt::NoError);
    }
  }
  // The stored area of record n ("" when there is none).
  std::string area(uint8_t n) {
    return read(n) ? std::string(reinterpret_cast<const char*>(rec.CTLFIELD), sizeof rec.CTLFIELD)
                   : std::string();
  }
  uint32_t counter() { return read(1) ? uint32_t{rec.NEXTNUMBER} : 0; }

  ControlRecord rec{};

 private:
  rt::RecordFile file_;
};

// The ids peer program (tests/peer/ids_peer.cpp).
class Peer : public testpeer::PeerProcess {
 public:
  explicit Peer(std::vector<std::string> args) : PeerProcess(VM_IDS_PEER, std::move(args)) {}
};

// The box that HoldRec shows for a record another user holds.
inline Box heldBox() {
  return {"The record is not accessible!",
          "The record is locked by another user!\r\nUpdate is cancelled, try again later!"};
}

inline Box unavailableBox() {
  return {"Fatal Error!", "The control file is not available - no access to application!"};
}

}  // namespace storetest
