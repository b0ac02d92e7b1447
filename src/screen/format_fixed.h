// The fixed-point text of a number, as every figure on the screen is written.
#pragma once

#include <string>

namespace korvale {

// `value` in exactly `width` characters with `decimals` digits after the
// point, rounded half away from zero on the exact binary value, at most 16
// significant digits, zero without a sign, and `width` asterisks when it does
// not fit. Infinities and NaNs do not fit any width.
std::string format_fixed(double value, int width, int decimals);

}  // namespace korvale
