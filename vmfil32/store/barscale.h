// The scaling of a progress bar whose range is a SHORT (CalcMax), which the
// library's and the program's job windows share.
#pragma once

#include <cstdint>

// Scales x for a progress bar whose range is a SHORT: divisor := the
// smallest n >= 1 for which x / n <= 32767, scaled := x / divisor with the
// fraction cut off. A bar then uses scaled as its range and divides each
// position by the divisor.
void CalcMax(double x, int32_t& divisor, int16_t& scaled);
