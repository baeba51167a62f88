/*
 * Converts play rates between whole percents and two other scales, 16.16 fixed point and tenths of
 * a percent.
 */
#include "media/BoundedValue.h"

#include "core/Milliseconds.h"

int32_t BoundedValue::ToFixedRate() const
{
    return static_cast<int32_t>(RoundToLong(fValue * 65536.0 * 0.01));
}

BoundedValue BoundedValue::FromFixedRate(int32_t fixed)
{
    // Rounded in 64 bits first: a wild fixed rate clamps instead of wrapping.
    int64_t percent = RoundToLong(fixed * 100.0 / 65536.0);
    if (percent < kMin) return BoundedValue(kMin);
    if (percent > kMax) return BoundedValue(kMax);
    return BoundedValue(static_cast<int32_t>(percent));
}

BoundedValue BoundedValue::FromMagnitude(uint32_t magnitude, int32_t negative)
{
    // The magnitude is capped first, then integer division drops the last digit: 1255 gives 125,
    // 20000 gives 1000.
    int32_t value = static_cast<int32_t>(magnitude < 10000 ? magnitude : 10000) / 10;
    return BoundedValue(negative == 1 ? -value : value);
}
