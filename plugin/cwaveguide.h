#pragma once
// The echo's delay line: a ring of 10000 samples.

#include <cstdint>

constexpr int32_t kEchoRingLength = 10000;

class cwaveguide {
public:
    cwaveguide();
    virtual ~cwaveguide();

    float buffer[kEchoRingLength];
    int32_t writeIndex;  // next slot to write, 0..9999
};
