// Coverage-guided fuzzing of the Standard MIDI File reader. Any bytes must
// either parse or fail into an empty song; a parsed song must play through
// every track with each event and payload lying where the reader says.

#include "midifile/MIDISong.h"

#include <cstddef>
#include <cstdint>

namespace {

void require(bool ok)
{
    if (!ok)
        __builtin_trap();
}

volatile unsigned sink;

// Touches every payload byte: each must lie inside the track's own copy.
void touchPayload(const MIDITrack& t, const unsigned char* payload, int32_t length)
{
    require(length >= 0 && length <= t.dataSize);
    if (length == 0)
        return;
    require(payload >= t.data && payload + length <= t.data + t.dataSize);
    for (int32_t i = 0; i < length; ++i)
        sink = sink + payload[i];
}

void playThrough(MIDITrack& t)
{
    const int count = t.eventCount();
    require(count >= 0);
    t.ResetTrack();
    double last = 0.0;
    for (MIDIEvent* ev = t.GetCurEvent(); ev; t.NextEventPlay(), ev = t.GetCurEvent()) {
        require(ev->time >= last);  // absolute ticks never run backwards
        last = ev->time;
        require(t.RealTime() == ev->time);
        sink = sink + static_cast<unsigned char>(ev->Channel()) + ev->IsNoteEv();
        if (auto* n = dynamic_cast<const MIDINote*>(ev)) {
            require(n->statusNibble == 8 || n->statusNibble == 9);
            require(n->midiChannel < kMidiChannels && t.channelUsed[n->midiChannel]);
        } else if (auto* x = dynamic_cast<const MIDISystem*>(ev)) {
            require(x->status == 0xF0 || x->status == 0xF7);
            touchPayload(t, x->payload, x->length);
        } else if (auto* m = dynamic_cast<const MIDIMeta*>(ev)) {
            require(m->metaType != kMidiMetaSetTempo);
            touchPayload(t, m->payload, m->length);
        }
    }
    require(t.playIndex == count && t.atEnd() && t.RealTime() == kMidiPastEndTime);

    int notes[kMidiKeys];
    for (int ch = -1; ch <= kMidiChannels; ++ch) {
        t.UsedNotes(ch, notes);
        sink = sink + static_cast<unsigned>(t.NextChannel(ch));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MIDISong song;
    if (!song.Parse(data, size)) {
        require(song.numTracks == 0 && song.tracks == nullptr && !song.parsedOk);
        return 0;
    }
    require(song.parsedOk && song.format <= 1);
    for (int i = 0; i < song.numTracks; ++i)
        require(song.tracks[i]->playIndex == song.tracks[i]->eventCount());
    song.Reset();
    for (int i = 0; i < song.numTracks; ++i) {
        require(song.tracks[i]->playIndex == 0);
        playThrough(*song.tracks[i]);
    }
    sink = sink + static_cast<unsigned>(song.TempoTime(960.0));

    // Parsing again into a full song must first clear it; a cut-off copy of
    // the same file exercises the failure paths on real structure.
    if (song.Parse(data, size / 2)) {
        for (int i = 0; i < song.numTracks; ++i)
            playThrough(*song.tracks[i]);
    }
    return 0;
}
