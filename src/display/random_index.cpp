#include "display/popup.h"

namespace {

// 2^-15: rand() gives 0 to 32767, so the product stays below 1.
constexpr double kRandScale = 1.0 / 32768.0;

}  // namespace

LONG RandomIndex(LONG low, LONG high) {
    const double r = static_cast<double>(rand());
    const double scaled = r * kRandScale * static_cast<double>(high - low + 1);
    return static_cast<LONG>(scaled) + low;
}
