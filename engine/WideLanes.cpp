#include "engine/WideLanes.h"

#include <atomic>

namespace widelanes {

namespace {

bool processorRunsAvx()
{
    // The check also asks the system whether it keeps the AVX registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}

const bool kProcessorRunsAvx = processorRunsAvx();
std::atomic<bool> allowedByTests{true};

}  // namespace

bool available()
{
    return kProcessorRunsAvx && allowedByTests.load(std::memory_order_relaxed);
}

void testing::allow(bool allowed)
{
    allowedByTests.store(allowed, std::memory_order_relaxed);
}

}  // namespace widelanes
