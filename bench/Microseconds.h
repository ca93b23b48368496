// The Windows benchmarks' clock: the performance counter in microseconds.
#pragma once

#include <windows.h>

namespace vorn::bench {

inline double NowUs() {
    static const double frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1e6 / frequency;
}

}  // namespace vorn::bench
