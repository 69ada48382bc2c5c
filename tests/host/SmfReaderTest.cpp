// The test host's own MIDI file reader: timing and message filtering.

#include "host/SmfReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Assembles a format 1 file in memory: a 14-byte header, then each track behind its big-endian
// length. Only the low 16 bits of a length and the low 8 bits of the track count are written, so
// tracks must stay below 65536 bytes and number at most 255. A division of 480 becomes the bytes
// 01 E0.
std::vector<uint8_t> smf(uint16_t division, std::vector<std::vector<uint8_t>> tracks)
{
    std::vector<uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, uint8_t(tracks.size()),
                              uint8_t(division >> 8), uint8_t(division)};
    for (auto& t : tracks) {
        f.insert(f.end(), {'M', 'T', 'r', 'k', 0, 0, uint8_t(t.size() >> 8), uint8_t(t.size())});
        f.insert(f.end(), t.begin(), t.end());
    }
    return f;
}

}  // namespace

TEST(SmfReader, TempoMapAndRunningStatus)
{
    // 480 ticks per quarter; tempo 0.25 s per quarter (240 BPM) from tick 0.
    const auto file = smf(480, {
        {0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,  // set tempo 250000 us
         0x00, 0x90, 60, 100,                       // note on at 0
         0x83, 0x60, 60, 0,                         // running status, 480 ticks later
         0x00, 0xC0, 5,                             // program change: not passed on
         0x00, 0xE0, 0x00, 0x40,                    // pitch bend
         0x00, 0xFF, 0x2F, 0x00},
        {0x81, 0x70, 0xB0, 2, 64, 0x00, 0xFF, 0x2F, 0x00},  // controller at 240 ticks
    });
    SmfContents out;
    std::string error;
    ASSERT_TRUE(readSmf(file, 0.0, out, error)) << error;
    EXPECT_DOUBLE_EQ(out.firstTempoBpm, 240.0);
    // Two notes, the bend and the controller remain; tempo, program change and end of track are
    // not passed on. The tracks are merged by time: 81 70 is 128 + 112 = 240 ticks, or 240 / 480 *
    // 0.25 = 0.125 s, which puts the controller between the notes.
    ASSERT_EQ(out.events.size(), 4u);
    EXPECT_DOUBLE_EQ(out.events[0].seconds, 0.0);
    EXPECT_EQ(out.events[0].bytes[1], 60);
    EXPECT_DOUBLE_EQ(out.events[1].seconds, 0.125);
    EXPECT_EQ(out.events[1].bytes[0], 0xB0);
    EXPECT_DOUBLE_EQ(out.events[2].seconds, 0.25);
    // The file omits this status byte; the reader has to fill it in from running status. Velocity
    // 0 is passed through as a note-on.
    EXPECT_EQ(out.events[2].bytes[0], 0x90);
    EXPECT_EQ(out.events[2].bytes[2], 0);
    EXPECT_EQ(out.events[3].bytes[0], 0xE0);

    // An explicit tempo replaces the file's.
    ASSERT_TRUE(readSmf(file, 120.0, out, error));
    // At 120 BPM a quarter lasts 0.5 s, so the event at tick 480 moves from 0.25 s to 0.5 s.
    EXPECT_DOUBLE_EQ(out.events[2].seconds, 0.5);
    EXPECT_DOUBLE_EQ(out.firstTempoBpm, 120.0);
}

TEST(SmfReader, RejectsBrokenFiles)
{
    // The track still announces four bytes, but only two are left.
    auto truncated = smf(96, {{0x00, 0x90, 60, 100}});
    truncated.resize(truncated.size() - 2);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Apart from the empty and the non-MIDI input, each case breaks one rule of an otherwise
    // plausible file. In 0xE728 the top bit is set, which marks a time-code division with no ticks
    // per quarter.
    const Case cases[] = {
        {"empty", {}},
        {"not a header", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
        {"track past the end", truncated},
        {"data byte first", smf(96, {{0x00, 60, 100}})},
        {"short message", smf(96, {{0x00, 0x90, 60}})},
        {"time-code division", smf(0xE728, {{0x00, 0xFF, 0x2F, 0x00}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmfContents out;
        std::string error;
        EXPECT_FALSE(readSmf(c.bytes, 0.0, out, error));
        EXPECT_FALSE(error.empty());
    }
}
