#pragma once
// The engine's random numbers: a C-library-style generator (the classic
// linear congruence, 15-bit results) that is the same on every platform, so
// a native render and the DLL's agree. Each thread has its own state;
// callers seed it with the tick count right before their draws.

#include <cstdint>

constexpr int kEngineRandMax = 0x7FFF;

void engineSrand(uint32_t seed);
int engineRand();
