#pragma once
// One track chunk of a Standard MIDI File: its own copy of the event bytes,
// the decoder that walks them, the events built from them and the play
// cursor that the riff player steps through them.

#include "midifile/MIDIFile.h"
#include "midifile/MIDIEvent.h"

#include <cstddef>
#include <cstdint>

class MIDISong;

class MIDITrack {
public:
    // An empty track of song: no data, no events, no channel in use.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    explicit MIDITrack(MIDISong* song);
    // Deletes every event, then frees the event table and the data copy.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    ~MIDITrack();
    MIDITrack(const MIDITrack&) = delete;
    MIDITrack& operator=(const MIDITrack&) = delete;

    // First pass: takes the chunk at readCursor (never reading at or past
    // end), moves readCursor past it, copies its bytes, checks every event
    // and counts notes and other events. False for a chunk that is not
    // "MTrk", runs past end, or holds an event that runs past the chunk, a
    // data byte with no running status, or a status 0xF1-0xF6 or 0xF8-0xFE.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    bool Parse(const unsigned char*& readCursor, const unsigned char* end);
    // Second pass: builds the event table, sized by the first pass, stamping
    // each event with its absolute tick; leaves playIndex at the event count.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    bool Parse2();
    // Decodes the event at cursor into delta, type, channel, data1, data2,
    // payload and payloadLength; false when any of it lies past the chunk.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    bool DecodeEvent();
    // Steps the decoder over the decoded event; whether bytes remain. With
    // nothing decoded it returns false and changes nothing.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    bool NextEvent();

    // Rewinds the decoder and the play cursor to the first event.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    void ResetTrack();
    // Moves the play cursor to the next event.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    void NextEventPlay();
    // The event under the play cursor; null once it has run past the last.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    MIDIEvent* GetCurEvent() const;

    // Whether the decoder still has bytes of the chunk ahead of it.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    bool GoodEvent() const;
    // Absolute tick of the event under the play cursor, or kMidiPastEndTime
    // once it has run past the last.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    double RealTime() const;
    // The lowest channel above c that carries notes, or -1. Any c is safe:
    // below 0 searches from channel 0, 15 and above find nothing.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    int NextChannel(int c) const;
    // Counts the note-ons of midiChannel per key into notes[0..127], over every
    // event but the last (the end-of-track marker); rewinds first. Keys above
    // 127 and channels outside 0-15 count nowhere.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    void UsedNotes(int midiChannel, int* notes);

    // numOther + numNotes.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    int eventCount() const;
    // Whether the play cursor has reached the last event (the end-of-track
    // marker, which is never played). Signed, so an empty track is at its end.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    bool atEnd() const;

    MIDISong* song;                       // not owned
    int dataSize = 0;                     // length of the chunk's event data
    unsigned char* data = nullptr;        // owned copy of the chunk, malloc'd
    const unsigned char* cursor = nullptr;      // decode position in data
    const unsigned char* nextCursor = nullptr;  // just after the decoded event
    bool decoded = false;
    // Delta and tick sums in 64 bits: a hostile file may hold millions of
    // deltas of up to 2^32 - 1 ticks each.
    int64_t delta = 0;
    int payloadLength = 0;
    unsigned char type = 0;               // status high nibble, 8-15
    unsigned char runningType = 0;        // 0: no status byte yet in this pass
    unsigned char channel = 0;            // status low nibble
    unsigned char data1 = 0;              // or the meta type
    unsigned char data2 = 0;
    const unsigned char* payload = nullptr;     // system-exclusive or meta payload in data
    int64_t tick = 0;                     // absolute tick reached by the decoder
    int numOther = 0;
    int numNotes = 0;
    bool channelUsed[kMidiChannels] = {};
    MIDIEvent** events = nullptr;         // eventCount() entries, malloc'd
    int playIndex = 0;

private:
    // Back to the first byte with no running status, as each pass begins.
    void rewindDecoder();
    // The object the decoded event becomes; null for a dropped set tempo.
    MIDIEvent* makeEvent() const;
    void freeEvents();
};
