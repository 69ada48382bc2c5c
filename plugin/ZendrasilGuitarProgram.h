#pragma once
// The 16 parameter values in their storage order, and one program of the
// internal bank.
//
// Slots are shared between the thread that changes a parameter (GUI,
// audio, dispatcher) and the audio thread that reads them; each 4-byte slot
// is read and written whole.

#include "engine/Relaxed.h"

#include <cstdint>
#include <cstring>

constexpr int kNumParameterSlots = 16;
constexpr int kProgramNameLength = 24;
constexpr int kNumProgramsInBank = 128;

// Storage slot of each parameter index: Gain (7) sits before Attack (4).
constexpr int kParameterSlot[kNumParameterSlots] = {0, 1, 2, 3, 5, 6, 7, 4, 8, 9, 10, 11, 12, 13, 14, 15};
// Slots 10..12 (Thirds, Hammer, Portamento switch) hold integers.
constexpr bool slotHoldsInteger(int slot)
{
    return slot >= 10 && slot <= 12;
}

class ParameterSlots {
public:
    ParameterSlots();  // the defaults

    float getFloat(int slot) const { return fromBits(raw_[slot].load()); }
    int32_t getInt(int slot) const { return int32_t(raw_[slot].load()); }
    void setFloat(int slot, float value) { raw_[slot] = toBits(value); }
    void setInt(int slot, int32_t value) { raw_[slot] = uint32_t(value); }
    // The slot's value as a float, whatever it holds.
    float asFloat(int slot) const { return slotHoldsInteger(slot) ? float(getInt(slot)) : getFloat(slot); }

    ParameterSlots& operator=(const ParameterSlots& other)
    {
        for (int i = 0; i < kNumParameterSlots; ++i)
            raw_[i] = other.raw_[i].load();
        return *this;
    }
    ParameterSlots(const ParameterSlots& other) { *this = other; }

private:
    static uint32_t toBits(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    }
    static float fromBits(uint32_t u)
    {
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    }

    Relaxed<uint32_t> raw_[kNumParameterSlots];
};

class ZendrasilGuitarProgram {
public:
    ZendrasilGuitarProgram() : name() {}

    ParameterSlots values;
    char name[kProgramNameLength + 1];
};
