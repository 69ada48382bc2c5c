/*
 * Each draw steps the thread's state and returns bits 16 to 30.
 */
#include "engine/Random.h"

namespace {
thread_local uint32_t randomState = 1;
}

void engineSrand(uint32_t seed)
{
    randomState = seed;
}

int engineRand()
{
    // Wraps modulo 2^32; from state 1 the draw is 41.
    randomState = randomState * 214013u + 2531011u;
    return int((randomState >> 16) & kEngineRandMax);
}
