#pragma once
// One recording as one engine sees it: its head (always loaded when the
// file exists) and its tail (loaded on demand by a loader thread).
//
// head/headLength/headMissing: written before the engine is shared, then
// read only. The tail fields are published by a loader thread (pointer,
// then length, then tailMissing = 0, each with release order) and read by
// the audio thread (tailMissing, then length, then pointer, with acquire).

#include <atomic>
#include <cstdint>

struct SampleSlot {
    int32_t roundRobin = 0;   // take 0 or 1
    int32_t sampleIndex = 0;  // recording 0..47 (palm slots: 0 down, 1 up)
    int32_t headLength = 0;
    std::atomic<int32_t> tailLength{0};
    uint8_t headMissing = 1;
    std::atomic<uint8_t> tailMissing{1};
    int16_t* head = nullptr;
    std::atomic<int16_t*> tail{nullptr};
};
