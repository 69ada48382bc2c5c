#pragma once
// The values the editor's controls hold, for the threads that may not touch
// the controls: the parameter controls, the play switch and the filter
// switches. The GUI thread writes a tag's value whenever its control's
// value changes and zeroes them all when the window goes; any thread reads
// a whole float, 0 for a tag without a control.

#include "editor/EditorTags.h"

#include <atomic>
#include <cstdint>

namespace editor {

class ControlMirror {
public:
    static bool mirrors(int32_t tag) { return slotOf(tag) >= 0; }

    // GUI thread.
    void set(int32_t tag, float value)
    {
        const int slot = slotOf(tag);
        if (slot >= 0)
            values_[slot].store(value, std::memory_order_relaxed);
    }
    void clear()
    {
        for (auto& v : values_)
            v.store(0.0f, std::memory_order_relaxed);
    }
    // Any thread. Each value stands alone, so relaxed order serves.
    float get(int32_t tag) const
    {
        const int slot = slotOf(tag);
        return slot >= 0 ? values_[slot].load(std::memory_order_relaxed) : 0.0f;
    }

private:
    static constexpr int kSlots = kNumParameterTags + 1 + 4;
    static int slotOf(int32_t tag)
    {
        if (isParameterTag(tag))
            return tag;
        if (tag == kTagPlay)
            return kNumParameterTags;
        if (isFilterTag(tag))
            return kNumParameterTags + 1 + (tag - kTagFilterRock);
        return -1;
    }

    std::atomic<float> values_[kSlots] = {};
};

static_assert(std::atomic<float>::is_always_lock_free, "the audio thread reads the mirror without a lock");

}  // namespace editor
