#pragma once
// Conversions that must be defined for every float a host may send.

#include <cmath>
#include <cstdint>

// Truncates toward zero, saturating at the int32 range; not-a-number gives 0.
inline int32_t truncateToInt32(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return int32_t(value);
}

// Clamps to [low, high]; not-a-number gives low.
inline double clampOrLow(double value, double low, double high)
{
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}
