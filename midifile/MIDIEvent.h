#pragma once
// The events of a parsed track. Each is stamped with its absolute tick; the
// riff player tells the kinds apart by IsNoteEv and by dynamic_cast to
// MIDINote and MIDIChanDouble. Payloads of system-exclusive and meta events
// point into the owning track's copy of the chunk, so an event releases only
// itself.

#include "midifile/MIDIFile.h"

#include <cstdint>

class MIDIEvent {
public:
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    explicit MIDIEvent(double time);
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    virtual ~MIDIEvent();
    // The event's MIDI channel; 255 (kMidiNoChannel, -1 where char is signed)
    // for events that belong to none, so compare it as unsigned char.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    virtual char Channel() const;
    // Whether this is a note on or note off.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    virtual bool IsNoteEv() const;

    // Absolute tick: the sum of the delta times up to and including this one.
    double time;
};

// Note off (statusNibble 8, also a note on of velocity 0) or note on (9).
class MIDINote : public MIDIEvent {
public:
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    MIDINote(double time, unsigned char statusNibble, unsigned char midiChannel, unsigned char key,
             unsigned char velocity);
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    ~MIDINote() override;
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    char Channel() const override;
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    bool IsNoteEv() const override;

    unsigned char statusNibble;
    unsigned char midiChannel;
    unsigned char key;       // as in the file: values above 127 are kept
    unsigned char velocity;
};

// Two data bytes: key pressure (10), control change (11), pitch bend (14,
// least significant 7 bits first).
class MIDIChanDouble : public MIDIEvent {
public:
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    MIDIChanDouble(double time, unsigned char statusNibble, unsigned char midiChannel, unsigned char data1,
                   unsigned char data2);
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    ~MIDIChanDouble() override;
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    char Channel() const override;

    unsigned char statusNibble;
    unsigned char midiChannel;
    unsigned char data1;
    unsigned char data2;
};

// One data byte: program change (12) or channel pressure (13).
class MIDIChanSingle : public MIDIEvent {
public:
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    MIDIChanSingle(double time, unsigned char statusNibble, unsigned char midiChannel, unsigned char data1);
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    ~MIDIChanSingle() override;
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    char Channel() const override;

    unsigned char statusNibble;
    unsigned char midiChannel;
    unsigned char data1;
};

// System exclusive: a complete message (0xF0) or a continuation or escape
// packet (0xF7).
class MIDISystem : public MIDIEvent {
public:
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    MIDISystem(double time, unsigned char status, int32_t length, const unsigned char* payload);
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    ~MIDISystem() override;

    unsigned char status;
    int32_t length;
    const unsigned char* payload;  // inside the owning track's data
};

// Meta event (text, end of track, time signature and so on; never set tempo).
class MIDIMeta : public MIDIEvent {
public:
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    MIDIMeta(double time, unsigned char metaType, int32_t length, const unsigned char* payload);
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    ~MIDIMeta() override;

    unsigned char metaType;
    int32_t length;
    const unsigned char* payload;  // inside the owning track's data
};
