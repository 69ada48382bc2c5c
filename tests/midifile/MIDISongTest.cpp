// File-level rules (header, chunks, track count), the song's lifecycle, tick
// to seconds, and real files written by other programs.

#include "midifile/MIDISong.h"

#include "midifile/TestHelpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using miditest::Bytes;
using miditest::cat;
using miditest::chunk;
using miditest::endOfTrack;
using miditest::header;
using miditest::track;

#ifndef ZEN_MIDIFILE_FIXTURES
#error "ZEN_MIDIFILE_FIXTURES must name the folder of the fixture files"
#endif

namespace {

// Format 1: a note and its release, then a track holding only its end.
const Bytes goodSong =
    cat({header(1, 2), track(cat({{0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40}, endOfTrack})), track(endOfTrack)});

}  // namespace

// Parses each file into a song that already holds goodSong, so a row checks both the verdict and
// that nothing of the earlier song remains. A refused file must leave no tracks, even when the
// fault comes late, as in "bad second track", where the first track was fine.
TEST(MIDISong, FileFormatRules)
{
    Bytes shortHeader = header(0, 0);
    shortHeader.pop_back();
    Bytes wrongId = header(0, 0);
    wrongId[3] = 'x';

    struct Case {
        const char* name;
        Bytes file;
        bool ok;
        int numTracks;
        int format;
        int division;
    };
    // Some rows guard against tempting shortcuts. With header length 7 the extra byte is really
    // there, so a parser that merely skipped ahead would find the track, yet only 6 is accepted.
    // Format 0xFFFF is -1 as a signed 16-bit number and would pass a plain "greater than 1" test.
    // A track length of 2^32 - 1 would wrap if added to a 32-bit offset.
    const Case cases[] = {
        {"shorter than a header", shortHeader, false, 0, 0, 0},
        {"not MThd", wrongId, false, 0, 0, 0},
        {"header length 7", cat({header(0, 1, 96, 7), {0x00}, track(endOfTrack)}), false, 0, 0, 0},
        {"header length 5", cat({header(0, 1, 96, 5), track(endOfTrack)}), false, 0, 0, 0},
        {"format 2", cat({header(2, 1), track(endOfTrack)}), false, 0, 0, 0},
        {"format 0xFFFF", cat({header(0xFFFF, 1), track(endOfTrack)}), false, 0, 0, 0},
        {"no tracks", header(0, 0, 480), true, 0, 0, 480},
        {"format 1, two tracks", goodSong, true, 2, 1, 96},
        {"time-code division kept raw", cat({header(0, 1, 0xE728), track(endOfTrack)}), true, 1, 0, 0xE728},
        {"empty track chunk", cat({header(0, 1), track({})}), true, 1, 0, 96},
        {"misspelt track identifier", cat({header(0, 1), chunk("MTRK", endOfTrack)}), false, 0, 0, 0},
        {"foreign chunk where a track is expected",
         cat({header(1, 1), chunk("XFIH", {0x01, 0x02}), track(endOfTrack)}), false, 0, 0, 0},
        {"fewer than 8 bytes where a track is expected", cat({header(0, 1), {'M', 'T', 'r', 'k', 0, 0, 0}}), false,
         0, 0, 0},
        {"track length past the end", cat({header(0, 1), {'M', 'T', 'r', 'k'}, miditest::be32(100), endOfTrack}),
         false, 0, 0, 0},
        {"track length of 2^32 - 1", cat({header(0, 1), {'M', 'T', 'r', 'k'}, miditest::be32(0xFFFFFFFF), endOfTrack}),
         false, 0, 0, 0},
        {"fewer tracks than announced", cat({header(1, 2), track(endOfTrack)}), false, 0, 0, 0},
        {"bad second track", cat({header(1, 2), track(endOfTrack), track({0x00, 0xF8})}), false, 0, 0, 0},
        {"bytes after the last track", cat({header(0, 1), track(endOfTrack), {0xDE, 0xAD, 0xBE}}), true, 1, 0, 96},
        {"chunks beyond the count are not read", cat({header(0, 1), track(endOfTrack), track({0x00, 0xF8})}), true, 1,
         0, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MIDISong song;
        // A full song first: parsing again must clear it whatever happens.
        ASSERT_TRUE(song.Parse(goodSong.data(), goodSong.size()));
        EXPECT_EQ(song.Parse(c.file.data(), c.file.size()), c.ok);
        EXPECT_EQ(song.parsedOk, c.ok);
        EXPECT_EQ(song.numTracks, c.numTracks);
        // A null array goes with a count of zero in both outcomes: after a refusal and after the
        // valid file without tracks.
        if (c.numTracks == 0) {
            EXPECT_EQ(song.tracks, nullptr);
        }
        // Format and division are compared for accepted files only; this test leaves their values
        // after a refusal open.
        if (c.ok) {
            EXPECT_EQ(song.format, c.format);
            EXPECT_EQ(song.division, c.division);
        }
        for (int i = 0; i < song.numTracks; ++i) {
            EXPECT_EQ(song.tracks[i]->song, &song);
            // Parse leaves each track positioned behind its last event, so a song has to be Reset
            // before its events can be stepped through from the start.
            EXPECT_EQ(song.tracks[i]->playIndex, song.tracks[i]->eventCount());
        }
    }
}

// Follows one song through its states: fresh, parsed, rewound by Reset, emptied by Clear. The
// tempo is changed by hand before Reset and again before Clear, because otherwise a call that
// forgot to restore the default would go unnoticed.
TEST(MIDISong, ResetRewindsAndClearEmpties)
{
    MIDISong song;
    EXPECT_EQ(song.tempo, kMidiDefaultTempo);
    EXPECT_FALSE(song.parsedOk);
    EXPECT_EQ(song.numTracks, 0);

    // A set-tempo event does not move the song's tempo.
    const Bytes file = cat({header(0, 1), track({0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, 0x00, 0x90, 0x3C, 0x40,
                                                 0x00, 0xFF, 0x2F, 0x00})});
    ASSERT_TRUE(song.Parse(file.data(), file.size()));
    // The event's 03 D0 90 is 250000 microseconds per quarter, or 240 BPM, and still the song
    // stays at its default.
    EXPECT_EQ(song.tempo, kMidiDefaultTempo);
    // This reference is good only until Clear, which drops the tracks; the checks after that look
    // at the song alone.
    MIDITrack& t = *song.tracks[0];
    // Null here means the play position is at the end, not that the track is empty.
    EXPECT_EQ(t.GetCurEvent(), nullptr);

    song.tempo = 90;
    song.Reset();
    EXPECT_EQ(song.tempo, kMidiDefaultTempo);
    // Index, cursor and tick describe one position and have to go back together.
    EXPECT_EQ(t.playIndex, 0);
    EXPECT_EQ(t.cursor, t.data);
    EXPECT_EQ(t.tick, 0);
    // The note comes first although a set-tempo event precedes it in the file, because set tempo
    // is not kept as an event. The string reads: status nibble 9, channel 0, key 60, velocity 64,
    // tick 0.
    EXPECT_EQ(miditest::describe(t.GetCurEvent()), "note9 ch0 60/64 @0");

    song.tempo = 90;
    song.Clear();
    EXPECT_EQ(song.numTracks, 0);
    EXPECT_EQ(song.tracks, nullptr);
    EXPECT_EQ(song.tempo, kMidiDefaultTempo);
    EXPECT_FALSE(song.parsedOk);
    song.Reset();  // nothing to rewind
    song.Clear();  // twice is harmless
}

// Seconds are ticks / division * 60 / tempo. For 9600 ticks at 960 per quarter and tempo 100 that
// is 10 quarters of 0.6 s, so 6.0. A division of 0, or one with bit 15 set, gives 0.0 instead of a
// meaningless quotient.
TEST(MIDISong, TempoTimeCountsQuartersOnly)
{
    struct Case {
        int division;
        int tempo;
        double ticks;
        double seconds;
    };
    const Case cases[] = {
        {480, 120, 960, 1.0},
        {96, 60, 48, 0.5},
        {960, 100, 9600, 6.0},
        {0, 120, 960, 0.0},       // no ticks per quarter to divide by
        {0xE728, 120, 960, 0.0},  // 25 frames of 40 ticks: no quarters at all
        {0x8000, 120, 960, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.division);
        MIDISong song;
        // The calculation needs only these two fields, so no file is parsed.
        song.division = c.division;
        song.tempo = c.tempo;
        EXPECT_DOUBLE_EQ(song.TempoTime(c.ticks), c.seconds);
    }
}

namespace {

std::string fixturePath(const std::string& name)
{
    return std::string(ZEN_MIDIFILE_FIXTURES) + "/" + name;
}

// A file that cannot be opened yields an empty result rather than an error, so the caller has to
// check for that.
Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Splits at every comma, even inside quotes, and strips leading spaces from each field. Numeric
// records survive this intact; quoted text may not, which is why readDump takes it from the raw
// line.
std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream s(line);
    std::string f;
    while (std::getline(s, f, ',')) {
        const auto first = f.find_first_not_of(' ');
        fields.push_back(first == std::string::npos ? "" : f.substr(first));
    }
    return fields;
}

// What midicsv says a file holds, written as describe() writes our events.
struct Dump {
    // The -1 values last until a Header record is read. A missing dump file therefore shows up as
    // numTracks -1 and fails the caller's ASSERT_GT.
    int format = -1;
    int numTracks = -1;
    int division = -1;
    // Indexed by the dump's track number minus one, with the events in file order.
    std::vector<std::vector<std::string>> tracks;
};

// Turns each record into the string that describe() should produce for the same event. Channel
// events are formatted completely in b; the others have their payload bytes rebuilt and written as
// hex. Both get the tick appended and go to the list of their track.
Dump readDump(const std::string& path)
{
    static const struct {
        const char* name;
        int type;
    } textMetas[] = {{"Text_t", 0x01},        {"Copyright_t", 0x02}, {"Title_t", 0x03},
                     {"Instrument_name_t", 0x04}, {"Lyric_t", 0x05}, {"Marker_t", 0x06}, {"Cue_point_t", 0x07}};
    Dump dump;
    std::ifstream in(path);
    std::string line;
    char b[160];
    while (std::getline(in, line)) {
        const std::vector<std::string> f = splitFields(line);
        // Every record has at least a track, a time and a kind, so shorter lines, blank ones
        // included, are passed over.
        if (f.size() < 3)
            continue;
        const int trackNo = std::stoi(f[0]);
        const std::string at = " @" + f[1];
        const std::string& kind = f[2];
        // at() and stoi throw on a missing or non-numeric field, so a damaged dump fails the test
        // instead of supplying made-up values.
        auto num = [&f](size_t i) { return std::stoi(f.at(i)); };
        if (kind == "Header") {
            dump.format = num(3);
            dump.numTracks = num(4);
            dump.division = num(5);
            // Sized once from the header, which must therefore precede all events: the at()
            // further down throws for a track that has no slot.
            dump.tracks.resize(size_t(dump.numTracks));
            continue;
        }
        if (kind == "Start_track" || kind == "End_of_file" || kind == "Tempo")
            continue;  // set tempo is dropped by the reader
        std::string ev;
        if (kind == "Note_on_c" || kind == "Note_off_c") {
            // A note-on with velocity 0 is expected as a release, so key 60 with velocity 0 on
            // channel 0 becomes "note8 ch0 60/0".
            const int nibble = kind == "Note_on_c" && num(5) > 0 ? 9 : 8;
            std::snprintf(b, sizeof b, "note%d ch%d %d/%d", nibble, num(3), num(4), num(5));
        } else if (kind == "Poly_aftertouch_c" || kind == "Control_c") {
            std::snprintf(b, sizeof b, "double%d ch%d %d/%d", kind == "Control_c" ? 11 : 10, num(3), num(4), num(5));
        } else if (kind == "Pitch_bend_c") {
            // The dump holds one 14-bit value, the event two 7-bit bytes with the low one first.
            // The centre, 8192, becomes 0/64.
            std::snprintf(b, sizeof b, "double14 ch%d %d/%d", num(3), num(4) & 0x7F, num(4) >> 7);
        } else if (kind == "Program_c" || kind == "Channel_aftertouch_c") {
            std::snprintf(b, sizeof b, "single%d ch%d %d", kind == "Program_c" ? 12 : 13, num(3), num(4));
        } else {
            // Events without a channel: rebuild the payload bytes.
            Bytes payload;
            int status = 0;
            if (kind == "System_exclusive" || kind == "System_exclusive_packet" || kind == "Sequencer_specific") {
                // Field 3 is the byte count and the bytes follow from field 4 on.
                for (int i = 0; i < num(3); ++i)
                    payload.push_back(uint8_t(num(4 + size_t(i))));
                status = kind == "System_exclusive" ? 0xF0 : kind == "System_exclusive_packet" ? 0xF7 : 0x7F;
            } else if (kind == "End_track") {
                status = 0x2F;
            } else if (kind == "Time_signature") {
                payload = {uint8_t(num(3)), uint8_t(num(4)), uint8_t(num(5)), uint8_t(num(6))};
                status = 0x58;
            } else if (kind == "Key_signature") {
                // Flats are negative in the dump and wrap to the byte the file holds: -3 becomes
                // 0xFD.
                payload = {uint8_t(num(3)), uint8_t(f.at(4) == "\"minor\"" ? 1 : 0)};
                status = 0x59;
            } else {
                for (const auto& m : textMetas) {
                    if (kind == m.name) {
                        // Cut from the raw line between the first and the last quote, so commas
                        // and leading spaces inside the text are preserved.
                        const auto open = line.find('"');
                        const auto close = line.rfind('"');
                        payload.assign(line.begin() + long(open) + 1, line.begin() + long(close));
                        status = m.type;
                    }
                }
            }
            // Zero means that no branch recognised the record. It counts as a failure rather than
            // being skipped, since a silent gap would later look like an extra event from the
            // parser.
            if (status == 0) {
                ADD_FAILURE() << "dump record not known to the test: " << line;
                continue;
            }
            const bool sysex = status == 0xF0 || status == 0xF7;
            // Only the short prefix passes through the fixed buffer. The hex is appended to a
            // std::string, so a long payload is not cut off at 160 characters.
            std::snprintf(b, sizeof b, "%s%02x ch255 ", sysex ? "sys" : "meta", status);
            ev = b + miditest::hexBytes(payload.data(), int(payload.size())) + at;
        }
        // Still empty for channel events, whose text is so far only in b.
        if (ev.empty())
            ev = b + at;
        dump.tracks.at(size_t(trackNo - 1)).push_back(ev);
    }
    return dump;
}

}  // namespace

// Reads each .mid twice over: through MIDISong, and through the .csv dump of the same name. Both
// end up as lists of strings, so a mismatch shows the differing events in readable form.
TEST(MIDISong, ReadsFilesOfOtherProgramsAsTheirDumpsSay)
{
    for (const char* name : {"abc-riff", "abc-voices", "csv-pattern"}) {
        SCOPED_TRACE(name);
        const Bytes file = readFile(fixturePath(std::string(name) + ".mid"));
        ASSERT_FALSE(file.empty());
        const Dump dump = readDump(fixturePath(std::string(name) + ".csv"));
        // Rules out an unreadable dump before the comparison, and with it a pass over zero tracks.
        ASSERT_GT(dump.numTracks, 0);

        MIDISong song;
        ASSERT_TRUE(song.Parse(file.data(), file.size()));
        EXPECT_EQ(song.format, dump.format);
        EXPECT_EQ(song.division, dump.division);
        // Must stop the test on a mismatch, because the loop indexes dump.tracks by the song's own
        // count.
        ASSERT_EQ(song.numTracks, dump.numTracks);
        for (int i = 0; i < song.numTracks; ++i) {
            // Counted from 1 to match the track numbers in the .csv.
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(miditest::describeAll(*song.tracks[i]), dump.tracks[size_t(i)]);
        }
    }
}
