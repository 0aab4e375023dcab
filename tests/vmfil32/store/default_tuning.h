// The tuning values and the speed settings they derive from are
// library-wide, so a test that derives them from speeds of its own would
// hand its batch sizes to the next test of the process. A fixture holds a
// TuningKept: when the test ends, the speed settings in memory are as the
// test found them and the values are those of a new process, the default
// speed's.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "vmfil32/store/settings.h"
#include "vmfil32/store/tuning.h"

namespace storetest {

class TuningKept {
 public:
  TuningKept() {
    for (std::size_t i = 0; i < std::size(kItems); ++i) kept_[i] = speed(kItems[i]);
  }
  ~TuningKept() {
    for (uint8_t item : kItems) setSpeed(item, 4);  // the default speed
    SpeedVal(SpeedDerive);
    for (std::size_t i = 0; i < std::size(kItems); ++i) setSpeed(kItems[i], kept_[i]);
  }
  TuningKept(const TuningKept&) = delete;
  TuningKept& operator=(const TuningKept&) = delete;

 private:
  static constexpr uint8_t kItems[] = {CfgSpeedDupElim, CfgSpeedCountPurge, CfgSpeedFindText, CfgSpeedImport};
  static int32_t speed(uint8_t item) {
    int32_t value = 0;
    std::string unused;
    Konfig(KonfigGet2, item, value, unused);
    return value;
  }
  static void setSpeed(uint8_t item, int32_t value) {
    std::string unused;
    Konfig(KonfigSet2, item, value, unused);
  }
  int32_t kept_[std::size(kItems)] = {};
};

}  // namespace storetest
