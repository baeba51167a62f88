#pragma once

#include "host/Clock.h"

namespace kestro::host {

// A clock that stands still until the test moves it.
class ManualClock : public Clock {
public:
    uint64_t Milliseconds() const override { return fMicroseconds / 1000; }
    uint64_t Microseconds() const override { return fMicroseconds; }
    LocalDateTime LocalNow() const override;

    // Time only goes forward: an earlier value is ignored.
    void SetMicroseconds(uint64_t microseconds);
    // The local date and time at the clock's origin; LocalNow adds the time moved since.
    void SetLocalOrigin(const LocalDateTime& origin) { fLocalOrigin = origin; }

private:
    uint64_t fMicroseconds = 0;
    LocalDateTime fLocalOrigin{2000, 1, 1, 6, 0, 0, 0, 0};
};

}  // namespace kestro::host
