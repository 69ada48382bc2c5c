/*
 * Collects a block's MIDI events by value and, on request, builds the header and pointer array a
 * VST plug-in reads.
 */
#include "host/EventList.h"

void EventList::add(const uint8_t bytes[3], VstInt32 delta)
{
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = sizeof(VstMidiEvent);
    e.deltaFrames = delta;
    e.flags = kVstMidiEventIsRealtime;
    for (int i = 0; i < 3; ++i)
        e.midiData[i] = char(bytes[i]);
    midi_.push_back(e);
}

VstEvents* EventList::record()
{
    storage_.assign(sizeof(VstEvents) + midi_.size() * sizeof(VstEvent*), 0);
    auto* events = reinterpret_cast<VstEvents*>(storage_.data());
    events->numEvents = VstInt32(midi_.size());
    // These pointers are taken only now, since a push_back may move the events.
    for (size_t i = 0; i < midi_.size(); ++i)
        events->events[i] = reinterpret_cast<VstEvent*>(&midi_[i]);
    return events;
}
