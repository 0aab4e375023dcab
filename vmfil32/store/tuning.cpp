#include "vmfil32/store/tuning.h"

#include <string>

#include "vmfil32/store/settings.h"

namespace {

constexpr int kSpeeds = 7;
constexpr int32_t kDefaultSpeed = 4;

struct Tuning {
  uint8_t number;
  uint8_t item;                // the speed setting it derives from
  int32_t bySpeed[kSpeeds];
  int32_t otherwise;           // for a setting outside 1-7; 0 = the value stays as it is
  int32_t value;
};

Tuning gTuning[] = {
    {26, CfgSpeedDupElim, {50, 100, 250, 500, 750, 1000, 1250}, 500, 0},
    {27, CfgSpeedCountPurge, {50, 100, 200, 275, 350, 500, 700}, 300, 0},
    {29, CfgSpeedFindText, {1, 3, 7, 10, 20, 30, 40}, 4, 0},
    {30, CfgSpeedImport, {8, 16, 30, 50, 70, 85, 100}, 4, 0},
    {31, CfgSpeedImport, {10, 20, 20, 25, 25, 50, 50}, 0, 0},
};

int32_t ofDefaultSpeed(const Tuning& t) { return t.bySpeed[kDefaultSpeed - 1]; }

int32_t derived(const Tuning& t, int32_t speed) {
  if (speed >= 1 && speed <= kSpeeds) return t.bySpeed[speed - 1];
  return t.otherwise ? t.otherwise : t.value;
}

// A value of 0 would stop the job that takes it: it stands for the default speed's.
int32_t usable(const Tuning& t, int32_t value) { return value > 0 ? value : ofDefaultSpeed(t); }

}  // namespace

int32_t SpeedVal(uint8_t op, uint8_t number) {
  if (op == SpeedDerive) {
    for (Tuning& t : gTuning) {
      int32_t speed = 0;
      std::string unused;
      Konfig(KonfigGet2, t.item, speed, unused);
      t.value = usable(t, derived(t, speed));
    }
    return 1;
  }
  if (op != SpeedValue) return 0;
  for (const Tuning& t : gTuning)
    if (t.number == number) return usable(t, t.value);
  return 0;
}
