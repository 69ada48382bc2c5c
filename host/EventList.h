#pragma once
// MIDI events of one block, laid out as the VstEvents record expects.

#include "vst/VstAbi.h"

#include <cstdint>
#include <vector>

class EventList {
public:
    void clear() { midi_.clear(); }
    // bytes: status and two data bytes; delta: frame in the block.
    void add(const uint8_t bytes[3], VstInt32 delta);
    bool empty() const { return midi_.empty(); }
    // Valid until the next add or clear.
    VstEvents* record();

private:
    std::vector<VstMidiEvent> midi_;
    std::vector<unsigned char> storage_;
};
