#pragma once
// A parsed Standard MIDI File of format 0 or 1 (a riff pattern): one
// MIDITrack per track chunk, each with its events stamped in absolute ticks.
// The song keeps no pointer into the bytes it was parsed from.

#include "midifile/MIDIFile.h"
#include "midifile/MIDITrack.h"

#include <cstddef>

class MIDINoteGame;

class MIDISong {
public:
    // An empty song: no tracks, tempo 120, not parsed.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    MIDISong();
    // Deletes every track, as Clear.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    ~MIDISong();
    MIDISong(const MIDISong&) = delete;
    MIDISong& operator=(const MIDISong&) = delete;

    // Parses a whole file of size bytes. True with every announced track
    // and its events; false, with no tracks, for anything malformed. Leaves
    // each track's play cursor at its end: Reset before playing.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    bool Parse(const unsigned char* bytes, std::size_t size);
    // Tempo back to 120 and every track rewound to its first event.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    void Reset();
    // Deletes every track and the track table; an empty, unparsed song.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    void Clear();

    // Seconds that ticks last at tempo: ticks x 60 / (division x tempo).
    // 0 for a division of 0 or in SMPTE time code, which count no quarters.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    double TempoTime(double ticks) const;
    // Kept for the interface: the riff player takes its notes event by event
    // and never asks for a game's note list, so this does nothing.
    // Audio thread (riff player) or dispatcher thread (teardown); one thread at a time.
    void ExtractNotes(MIDINoteGame** notes, int& count, unsigned char* buffer, double& length);

    int numTracks = 0;        // after a successful parse; 0 otherwise
    int division = 0;         // the header's division word, raw
    int tempo = kMidiDefaultTempo;
    int format = 0;
    MIDITrack** tracks = nullptr;  // numTracks entries, malloc'd; null without tracks
    bool parsedOk = false;
};
