/*
 * Converts calendar dates to day numbers and clock readings to hundredths, and back, with chrono's
 * day arithmetic from one fixed origin. today() and clockNow() read the local clock through
 * localNow() and pack its parts with dayNumber() and clockTime(); a nonzero fixedDay overrides
 * today() alone.
 */
#include "runtime/text/datetime.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace rt {
namespace {

using namespace std::chrono;

// Day 0, so that plain subtraction gives 1 for 1 January 1800.
constexpr sys_days kOrigin = sys_days(year(1799) / December / 31);

std::atomic<int32_t> fixedDay{0};

}  // namespace

int32_t dayNumber(int y, int m, int d) {
  year_month_day ymd{year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
  if (m < 1 || m > 12 || d < 1 || !ymd.ok()) return 0;
  auto n = (sys_days(ymd) - kOrigin).count();
  return n >= 1 ? static_cast<int32_t>(n) : 0;
}

Ymd calendarDate(int32_t n) {
  if (n <= 0) return {};
  year_month_day ymd{kOrigin + days(n)};
  return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
}

int weekday(int32_t n) {
  // Day 1 was a Wednesday and gives 3.
  return static_cast<int>(std::chrono::weekday(kOrigin + days(n)).c_encoding());
}

int32_t clockTime(int h, int m, int s, int hs) {
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || hs < 0 || hs > 99) return -1;
  return ((h * 60 + m) * 60 + s) * 100 + hs;
}

Hms clockParts(int32_t t) {
  if (t < 0) t = 0;
  // A full day wraps to midnight: 8,640,000 becomes 0.
  t %= kHundredthsPerDay;
  // 4,530,250 gives 12:35:02.50: 12 whole hours, 755 minutes % 60, 45,302 seconds % 60, and the
  // last two digits.
  return {t / kHundredthsPerHour, t / 6000 % 60, t / 100 % 60, t % 100};
}

namespace {

std::tm localNow(long& hundredths) {
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  hundredths = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10);
  return tm;
}

}  // namespace

int32_t today() {
  if (const int32_t day = fixedDay.load(std::memory_order_relaxed)) return day;
  long hs;
  std::tm tm = localNow(hs);
  return dayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

void fixToday(int32_t day) { fixedDay.store(day, std::memory_order_relaxed); }

int32_t clockNow() {
  long hs;
  std::tm tm = localNow(hs);
  return clockTime(tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(hs));
}

}  // namespace rt
