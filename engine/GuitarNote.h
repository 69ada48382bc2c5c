#pragma once
// A fretted note: its string, its pitch offset from the recording it plays
// and the slots of that recording's two takes.

#include <cstdint>

struct SampleSlot;

struct GuitarNote {
    double semitones = 0.0;  // 0 for an even fret, 1 for an odd one
    int32_t stringIndex = -1;  // 0 low E .. 5 high E; -1 for no note
    SampleSlot* slots[2] = {nullptr, nullptr};
    SampleSlot* palmSlot = nullptr;  // only the palm notes
};
