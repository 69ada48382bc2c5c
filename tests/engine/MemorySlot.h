#pragma once
// Sample data held by a test or benchmark and shown to an engine through
// one slot, without files.

#include "engine/SampleSlot.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace enginetest {

// Sample data held by the test and shown to the engine through one slot;
// the slot's own fields come back when this goes (before the engine does).
class MemorySlot {
public:
    MemorySlot(SampleSlot& slot, std::vector<int16_t> head, std::vector<int16_t> tail = {}, bool withTail = false)
        : slot_(slot),
          head_(std::move(head)),
          tail_(std::move(tail)),
          savedHead_(slot.head),
          savedHeadLength_(slot.headLength),
          savedHeadMissing_(slot.headMissing),
          savedTail_(slot.tail.load()),
          savedTailLength_(slot.tailLength.load()),
          savedTailMissing_(slot.tailMissing.load())
    {
        slot.head = head_.empty() ? nullptr : head_.data();
        slot.headLength = int32_t(head_.size());
        slot.headMissing = head_.empty() ? 1 : 0;
        if (withTail) {
            slot.tail.store(tail_.empty() ? nullptr : tail_.data());
            slot.tailLength.store(int32_t(tail_.size()));
            slot.tailMissing.store(0);
        }
    }
    ~MemorySlot()
    {
        slot_.head = savedHead_;
        slot_.headLength = savedHeadLength_;
        slot_.headMissing = savedHeadMissing_;
        slot_.tail.store(savedTail_);
        slot_.tailLength.store(savedTailLength_);
        slot_.tailMissing.store(savedTailMissing_);
    }
    MemorySlot(const MemorySlot&) = delete;
    MemorySlot& operator=(const MemorySlot&) = delete;

private:
    SampleSlot& slot_;
    std::vector<int16_t> head_;
    std::vector<int16_t> tail_;
    int16_t* savedHead_;
    int32_t savedHeadLength_;
    uint8_t savedHeadMissing_;
    int16_t* savedTail_;
    int32_t savedTailLength_;
    uint8_t savedTailMissing_;
};

}  // namespace enginetest
