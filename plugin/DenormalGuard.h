#pragma once
// Flushes denormal numbers to zero (FTZ) and reads them as zero (DAZ) for
// as long as it lives, then gives the host its own mode back. Filters left
// to decay past the end of a recording settle on values near 1e-320, and
// arithmetic on those costs many times the usual. Audio thread.

#include <xmmintrin.h>

class DenormalGuard {
public:
    DenormalGuard() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero); }
    ~DenormalGuard() { _mm_setcsr(saved_); }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned saved_;
};
