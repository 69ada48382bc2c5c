// Decoding of track events, tick stamping, the play cursor and the note and
// channel tables, on tracks of a few bytes written inline.

#include "midifile/MIDITrack.h"

#include "midifile/MIDISong.h"
#include "midifile/TestHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

using miditest::Bytes;
using miditest::cat;
using miditest::describeAll;
using miditest::endOfTrack;
using miditest::song0;

namespace {

// Parses a format-0 file of the given events; the song's one track.
std::unique_ptr<MIDISong> parse0(const Bytes& events)
{
    auto song = std::make_unique<MIDISong>();
    const Bytes file = song0(events);
    EXPECT_TRUE(song->Parse(file.data(), file.size()));
    return song;
}

}  // namespace

TEST(MIDITrack, EventKindsAndRunningStatus)
{
    struct Case {
        const char* name;
        Bytes events;
        std::vector<std::string> expect;
        int numOther;
        int numNotes;
    };
    const Case cases[] = {
        {"every channel message",
         {0x00, 0x80, 0x3C, 0x40, 0x00, 0x90, 0x3C, 0x64, 0x00, 0xA0, 0x3C, 0x10, 0x00, 0xB1, 0x07, 0x64,
          0x00, 0xC2, 0x05, 0x00, 0xD3, 0x30, 0x00, 0xEF, 0x00, 0x40, 0x00, 0xFF, 0x2F, 0x00},
         {"note8 ch0 60/64 @0", "note9 ch0 60/100 @0", "double10 ch0 60/16 @0", "double11 ch1 7/100 @0",
          "single12 ch2 5 @0", "single13 ch3 48 @0", "double14 ch15 0/64 @0", "meta2f ch255 [] @0"},
         6, 2},
        {"velocity 0 is a note off; running status stays note on",
         {0x00, 0x93, 0x3C, 0x00, 0x10, 0x3C, 0x40, 0x10, 0x3E, 0x00, 0x00, 0xFF, 0x2F, 0x00},
         {"note8 ch3 60/0 @0", "note9 ch3 60/64 @16", "note8 ch3 62/0 @32", "meta2f ch255 [] @32"}, 1, 3},
        {"running status for one-byte messages",
         {0x00, 0xC4, 0x05, 0x01, 0x06, 0x00, 0xD4, 0x10, 0x01, 0x20},
         {"single12 ch4 5 @0", "single12 ch4 6 @1", "single13 ch4 16 @1", "single13 ch4 32 @2"}, 4, 0},
        // The set tempo is neither counted nor kept, but its delta still moves
        // the ticks of what follows.
        {"set tempo dropped, ticks absolute",
         {0x10, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x60, 0x90, 0x3C, 0x40, 0x83, 0x00, 0x80, 0x3C, 0x40, 0x00,
          0xFF, 0x2F, 0x00},
         {"note9 ch0 60/64 @112", "note8 ch0 60/64 @496", "meta2f ch255 [] @496"}, 1, 2},
        {"meta running status: a data byte is the next meta type",
         {0x00, 0xFF, 0x01, 0x02, 0x41, 0x42, 0x05, 0x03, 0x01, 0x43, 0x00, 0x2F, 0x00},
         {"meta01 ch255 [41 42] @0", "meta03 ch255 [43] @5", "meta2f ch255 [] @5"}, 3, 0},
        {"system exclusive running status: a data byte is the next length",
         {0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x00, 0x01, 0xF7, 0x00, 0xF7, 0x01, 0x7F, 0x00, 0xFF, 0x2F, 0x00},
         {"sysf0 ch255 [7e f7] @0", "sysf0 ch255 [f7] @0", "sysf7 ch255 [7f] @0", "meta2f ch255 [] @0"}, 4, 0},
        // The stale meta type 0x51 left by the set tempo must not make the
        // following system exclusive look like one.
        {"system exclusive after a set tempo",
         {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0xFF, 0x2F, 0x00},
         {"sysf0 ch255 [f7] @0", "meta2f ch255 [] @0"}, 2, 0},
        {"a status byte after meta running status starts afresh",
         {0x00, 0xFF, 0x2F, 0x00, 0x00, 0x92, 0x3C, 0x40, 0x00, 0x3E, 0x41},
         {"meta2f ch255 [] @0", "note9 ch2 60/64 @0", "note9 ch2 62/65 @0"}, 1, 2},
        // Data bytes are not checked: a key above 127 is kept as it stands.
        {"out-of-range data kept", {0x00, 0x90, 0xC8, 0xFF}, {"note9 ch0 200/255 @0"}, 0, 1},
        {"empty chunk", {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = parse0(c.events);
        ASSERT_EQ(song->numTracks, 1);
        const MIDITrack& t = *song->tracks[0];
        EXPECT_EQ(t.numOther, c.numOther);
        EXPECT_EQ(t.numNotes, c.numNotes);
        EXPECT_EQ(describeAll(t), c.expect);
        for (int i = 0; i < t.eventCount(); ++i)
            EXPECT_EQ(t.events[i]->IsNoteEv(), dynamic_cast<const MIDINote*>(t.events[i]) != nullptr);
        // Parsing leaves the play cursor at the end.
        EXPECT_EQ(t.playIndex, t.eventCount());
    }
}

TEST(MIDITrack, LongSystemExclusivePointsIntoTheTrackCopy)
{
    // 200 payload bytes need a two-byte length, 0x81 0x48.
    Bytes sysex(200);
    for (int i = 0; i < 200; ++i)
        sysex[i] = uint8_t(i & 0x7F);
    auto file =
        std::make_unique<Bytes>(song0(cat({{0x00, 0xF0, 0x81, 0x48}, sysex, {0x07, 0xB0, 0x01, 0x40}, endOfTrack})));
    MIDISong song;
    ASSERT_TRUE(song.Parse(file->data(), file->size()));
    // The caller's buffer goes away; the events must not need it.
    file.reset();

    const MIDITrack& t = *song.tracks[0];
    ASSERT_EQ(t.eventCount(), 3);
    auto* x = dynamic_cast<const MIDISystem*>(t.events[0]);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->status, 0xF0);
    EXPECT_EQ(x->length, 200);
    EXPECT_EQ(x->payload, t.data + 4);
    EXPECT_EQ(x->payload[199], 199 & 0x7F);
    EXPECT_EQ(miditest::describe(t.events[1]), "double11 ch0 1/64 @7");
}

TEST(MIDITrack, MalformedEventsFailTheWholeParse)
{
    struct Case {
        const char* name;
        Bytes events;
    };
    const Case cases[] = {
        {"delta cut off", {0x00, 0x90, 0x3C, 0x40, 0x81}},
        {"delta with no status after it", {0x00}},
        {"note on missing its velocity", {0x00, 0x90, 0x3C}},
        {"program change missing its byte", {0x00, 0xC0}},
        {"running status cut off", {0x00, 0x90, 0x3C, 0x40, 0x00, 0x3C}},
        {"meta missing its type", {0x00, 0xFF}},
        {"meta missing its length", {0x00, 0xFF, 0x01}},
        {"meta length cut off", {0x00, 0xFF, 0x01, 0x81}},
        {"meta payload past the chunk", {0x00, 0xFF, 0x01, 0x05, 0x41, 0x42}},
        {"system exclusive length of 2^32 - 1", {0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}},
        {"system exclusive length of 2^31", {0x00, 0xF7, 0x88, 0x80, 0x80, 0x80, 0x00, 0x00}},
        {"data byte with no running status", {0x00, 0x3C, 0x40}},
        {"song position pointer 0xF2", {0x00, 0xF2, 0x00}},
        {"tune request 0xF6", {0x00, 0xF6, 0x00}},
        {"timing clock 0xF8", {0x00, 0x90, 0x3C, 0x40, 0x00, 0xF8, 0x00}},
        {"active sensing 0xFE", {0x00, 0xFE, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = song0(c.events);
        MIDISong song;
        EXPECT_FALSE(song.Parse(file.data(), file.size()));
        EXPECT_EQ(song.numTracks, 0);
        EXPECT_EQ(song.tracks, nullptr);
        EXPECT_FALSE(song.parsedOk);
    }

    // A payload that fits the buffer but not its own chunk: the check is
    // against the chunk, not the file.
    const Bytes file = cat({miditest::header(1, 2), miditest::track({0x00, 0xF0, 0x05, 0x01, 0x02}),
                            miditest::track(endOfTrack)});
    MIDISong song;
    EXPECT_FALSE(song.Parse(file.data(), file.size()));
    EXPECT_EQ(song.numTracks, 0);
}

TEST(MIDITrack, TickSumsDoNotOverflow)
{
    // Deltas of 2^32 - 1 ticks, which no 32-bit sum survives.
    const Bytes bigDelta = {0x8F, 0xFF, 0xFF, 0xFF, 0x7F};
    Bytes events;
    for (int i = 0; i < 4; ++i)
        events = cat({events, bigDelta, {0x90, 0x3C, 0x40}});
    events = cat({events, bigDelta, {0xFF, 0x2F, 0x00}});
    auto song = parse0(events);
    const MIDITrack& t = *song->tracks[0];
    ASSERT_EQ(t.eventCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.events[i]->time, double(i + 1) * 4294967295.0);
    }
    EXPECT_EQ(t.tick, int64_t(5) * 4294967295);
}

TEST(MIDITrack, DecoderStepsEventByEvent)
{
    auto song = parse0({0x05, 0x90, 0x3C, 0x40, 0x07, 0x3C, 0x00});
    MIDITrack& t = *song->tracks[0];
    EXPECT_FALSE(t.GoodEvent());  // the parse walked it to the end

    t.ResetTrack();
    EXPECT_TRUE(t.GoodEvent());
    const unsigned char* start = t.cursor;
    EXPECT_FALSE(t.NextEvent());  // nothing decoded: no move
    EXPECT_EQ(t.cursor, start);
    EXPECT_EQ(t.tick, 0);

    ASSERT_TRUE(t.DecodeEvent());
    EXPECT_EQ(t.delta, 5);
    EXPECT_EQ(t.type, 9);
    EXPECT_EQ(t.nextCursor, t.data + 4);
    EXPECT_TRUE(t.NextEvent());
    EXPECT_EQ(t.tick, 5);
    EXPECT_EQ(t.cursor, t.data + 4);

    ASSERT_TRUE(t.DecodeEvent());
    EXPECT_EQ(t.type, 8);         // velocity 0 under running status
    EXPECT_EQ(t.runningType, 9);
    EXPECT_FALSE(t.NextEvent());  // that was the last event
    EXPECT_EQ(t.tick, 12);
    EXPECT_FALSE(t.DecodeEvent());
}

TEST(MIDITrack, PlayCursor)
{
    auto song = parse0({0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    MIDITrack& t = *song->tracks[0];
    ASSERT_EQ(t.eventCount(), 3);
    EXPECT_EQ(t.GetCurEvent(), nullptr);
    EXPECT_EQ(t.RealTime(), kMidiPastEndTime);

    t.ResetTrack();
    EXPECT_EQ(t.GetCurEvent(), t.events[0]);
    EXPECT_FALSE(t.atEnd());
    t.NextEventPlay();
    EXPECT_EQ(t.GetCurEvent(), t.events[1]);
    EXPECT_EQ(t.RealTime(), 96.0);
    EXPECT_FALSE(t.atEnd());
    t.NextEventPlay();
    // The end-of-track marker is never played.
    EXPECT_TRUE(t.atEnd());
    EXPECT_EQ(t.GetCurEvent(), t.events[2]);
    t.NextEventPlay();
    EXPECT_EQ(t.GetCurEvent(), nullptr);
    t.playIndex = -1;
    EXPECT_EQ(t.GetCurEvent(), nullptr);

    // A track with no events is at its end from the start.
    auto empty = parse0({});
    MIDITrack& e = *empty->tracks[0];
    e.ResetTrack();
    EXPECT_TRUE(e.atEnd());
    EXPECT_EQ(e.GetCurEvent(), nullptr);
    EXPECT_EQ(e.RealTime(), kMidiPastEndTime);
    EXPECT_FALSE(e.GoodEvent());
}

TEST(MIDITrack, UsedNotesCountsNoteOnsOfOneChannel)
{
    auto song = parse0({0x00, 0x91, 0x3C, 0x40,   // counted
                        0x00, 0x3C, 0x40,         // counted again
                        0x00, 0x3E, 0x00,         // velocity 0: a note off
                        0x00, 0x92, 0x3C, 0x40,   // another channel
                        0x00, 0x91, 0xC8, 0x40,   // key 200: no such table entry
                        0x00, 0x81, 0x3C, 0x40,
                        0x00, 0x91, 0x40, 0x40}); // last event: left out
    MIDITrack& t = *song->tracks[0];
    // Exactly 128 entries on the heap, so a write for key 200 would show.
    std::vector<int> notes(kMidiKeys, 7);
    t.UsedNotes(1, notes.data());
    std::vector<int> expect(kMidiKeys, 0);
    expect[0x3C] = 2;
    EXPECT_EQ(notes, expect);
    EXPECT_EQ(t.playIndex, t.eventCount() - 1);

    struct Case {
        int channel;
        const char* name;
    };
    for (const Case& c : {Case{16, "channel above 15"}, Case{-1, "negative channel"}}) {
        SCOPED_TRACE(c.name);
        std::fill(notes.begin(), notes.end(), 7);
        t.UsedNotes(c.channel, notes.data());
        EXPECT_EQ(notes, std::vector<int>(kMidiKeys, 0));
    }

    // Nothing to step over in an empty track: the signed end test must not
    // wrap the count below zero into a huge one.
    auto empty = parse0({});
    std::fill(notes.begin(), notes.end(), 7);
    empty->tracks[0]->UsedNotes(0, notes.data());
    EXPECT_EQ(notes, std::vector<int>(kMidiKeys, 0));
}

TEST(MIDITrack, NextChannelFindsUsedChannels)
{
    // Notes on channels 3 and 9; a controller on 5 does not count.
    auto song = parse0({0x00, 0x93, 0x3C, 0x40, 0x00, 0xB5, 0x07, 0x40, 0x00, 0x99, 0x24, 0x40});
    const MIDITrack& t = *song->tracks[0];
    struct Case {
        int c;
        int expect;
    };
    const Case cases[] = {{-1, 3}, {-100, 3}, {INT_MIN, 3}, {2, 3}, {3, 9}, {8, 9}, {9, -1},
                          {14, -1}, {15, -1}, {16, -1}, {1000, -1}, {INT_MAX, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c);
        EXPECT_EQ(t.NextChannel(c.c), c.expect);
    }
    EXPECT_TRUE(t.channelUsed[3] && t.channelUsed[9]);
    EXPECT_FALSE(t.channelUsed[5]);
}
