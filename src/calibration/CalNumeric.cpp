#include "calibration/CalNumeric.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>

namespace vyn {

int CalFaultFlags()
{
    return FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;
}

bool SignalsVary(const double y[], int n)
{
    // Far above the few rounding steps that arithmetic on the signals leaves, far below any
    // difference a reader can measure.
    constexpr double kRoundingSpread = 1e-12;
    if (n <= 0) return false;
    double lo = y[0], hi = y[0];
    for (int i = 1; i < n; ++i) {
        lo = std::min(lo, y[i]);
        hi = std::max(hi, y[i]);
    }
    return hi - lo > kRoundingSpread * std::max(std::fabs(lo), std::fabs(hi));
}

std::string FormatGeneral(double value, int precision)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    return std::string(buf, res.ptr);
}

double RoundTrip16(double value)
{
    if (std::isnan(value)) return value;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 16);
    double back = value;
    const char* first = buf;
    // from_chars takes no leading '+', and reads "inf"/"-inf" itself.
    std::from_chars(first, res.ptr, back);
    return back;
}

}  // namespace vyn
