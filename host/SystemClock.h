#pragma once

#include <chrono>

#include "host/Clock.h"

namespace kestro::host {

// The machine's monotonic clock and local time.
class SystemClock : public Clock {
public:
    SystemClock();
    uint64_t Milliseconds() const override;
    uint64_t Microseconds() const override;
    LocalDateTime LocalNow() const override;

private:
    std::chrono::steady_clock::time_point fOrigin;
};

}  // namespace kestro::host
