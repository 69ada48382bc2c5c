#include "plugin/RenderGate.h"

#include "platform/Platform.h"

void RenderGate::shut()
{
    shut_.store(true, std::memory_order_seq_cst);
    // A block is a few milliseconds at most; a short sleep keeps the
    // dispatcher thread from burning a core meanwhile.
    while (users_.load(std::memory_order_seq_cst) != 0)
        platform::sleepMs(1);
}
