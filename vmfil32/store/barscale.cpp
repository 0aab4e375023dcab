#include "vmfil32/store/barscale.h"

#include <algorithm>
#include <cmath>
#include <limits>

void CalcMax(double x, int32_t& divisor, int16_t& scaled) {
  constexpr double kMax = 32767;
  constexpr double kMaxDivisor = std::numeric_limits<int32_t>::max();
  double n = 1;
  if (x > kMax) {  // also false for NaN
    n = std::min(std::ceil(x / kMax), kMaxDivisor);
    // Rounding of x / kMax may put the first guess one off either way.
    while (n < kMaxDivisor && x / n > kMax) ++n;
    while (n > 1 && x / (n - 1) <= kMax) --n;
  }
  divisor = static_cast<int32_t>(n);
  double q = std::isnan(x) ? 0 : std::trunc(x / n);
  scaled = static_cast<int16_t>(std::clamp(q, -32768.0, kMax));
}
