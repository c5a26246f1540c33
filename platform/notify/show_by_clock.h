// The clock of a notification's time to be shown by, read alike by the
// program and by its sender: CLOCK_MONOTONIC in milliseconds, one clock for
// every process of the system, which no change of the date moves.
#pragma once

#include <time.h>

#include <cstdint>

namespace notify {

inline std::int64_t monotonic_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace notify
