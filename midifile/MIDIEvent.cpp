/*
 * Implements a small class hierarchy whose constructors store already decoded fields exactly as
 * given, without checking or normalising them. Callers ask through the virtual Channel and
 * IsNoteEv: the base answers "no channel" and "not a note", and the channel kinds override what
 * differs.
 */
#include "midifile/MIDIEvent.h"

// Out of line, so that each class's vtable and the type information that the
// riff player's dynamic_casts read are emitted once, here.

MIDIEvent::MIDIEvent(double time) : time(time) {}

// Virtual, so deleting through a MIDIEvent pointer runs the right destructor.
MIDIEvent::~MIDIEvent() = default;

char MIDIEvent::Channel() const
{
    return static_cast<char>(kMidiNoChannel);
}

bool MIDIEvent::IsNoteEv() const
{
    return false;
}

// A note on of velocity 0 is not rewritten here; the caller must already pass 8 as its
// statusNibble.
MIDINote::MIDINote(double time, unsigned char statusNibble, unsigned char midiChannel, unsigned char key,
                   unsigned char velocity)
    : MIDIEvent(time), statusNibble(statusNibble), midiChannel(midiChannel), key(key), velocity(velocity)
{
}

MIDINote::~MIDINote() = default;

char MIDINote::Channel() const
{
    return static_cast<char>(midiChannel);
}

bool MIDINote::IsNoteEv() const
{
    return true;
}

MIDIChanDouble::MIDIChanDouble(double time, unsigned char statusNibble, unsigned char midiChannel,
                               unsigned char data1, unsigned char data2)
    : MIDIEvent(time), statusNibble(statusNibble), midiChannel(midiChannel), data1(data1), data2(data2)
{
}

MIDIChanDouble::~MIDIChanDouble() = default;

char MIDIChanDouble::Channel() const
{
    return static_cast<char>(midiChannel);
}

MIDIChanSingle::MIDIChanSingle(double time, unsigned char statusNibble, unsigned char midiChannel,
                               unsigned char data1)
    : MIDIEvent(time), statusNibble(statusNibble), midiChannel(midiChannel), data1(data1)
{
}

MIDIChanSingle::~MIDIChanSingle() = default;

char MIDIChanSingle::Channel() const
{
    return static_cast<char>(midiChannel);
}

// Only the pointer is kept, so the payload must outlive the event.
MIDISystem::MIDISystem(double time, unsigned char status, int32_t length, const unsigned char* payload)
    : MIDIEvent(time), status(status), length(length), payload(payload)
{
}

MIDISystem::~MIDISystem() = default;

// Channel and IsNoteEv are inherited unchanged, so a meta event reports 255 and false.
MIDIMeta::MIDIMeta(double time, unsigned char metaType, int32_t length, const unsigned char* payload)
    : MIDIEvent(time), metaType(metaType), length(length), payload(payload)
{
}

MIDIMeta::~MIDIMeta() = default;
