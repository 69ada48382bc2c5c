// The riff-pattern player on the real plug-in, with its editor open on the
// kit's headless window: patterns are real MIDI files in the bank's
// riff_patterns folder, the play switch is clicked, and every event the
// player hands to the MIDI intake is written down with its block.

#include "plugin/RiffFixture.h"

#include "engine/EngineConfig.h"
#include "guikit/COnOffButton.h"
#include "midifile/MIDISong.h"
#include "plugin/PatternFile.h"
#include "plugin/RiffTiming.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>
#include <thread>

using namespace rifftest;

namespace {

// Values no tempo or due time can sensibly have. The timing test feeds them in as due times and
// the tempo test as host tempos, so both ends of the calculation are covered.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The channel goes into the low four bits of the status byte, so channel 5 gives 0x95. The
// arguments go in unchecked, which lets the cases below build a velocity of 0 or a key of 0xFF.
Timed noteOn(uint32_t tick, uint8_t key, uint8_t velocity = 100, uint8_t channel = 0)
{
    return event(tick, {uint8_t(0x90 | channel), key, velocity});
}

// The release velocity is fixed at 64, which is why a note off built here reads "80 .. 40" in the
// expected events, while one made from a note on of velocity 0 ends in "00".
Timed noteOff(uint32_t tick, uint8_t key)
{
    return event(tick, {0x80, key, 64});
}

Timed controller(uint32_t tick, uint8_t number, uint8_t value)
{
    return event(tick, {0xB0, number, value});
}

}  // namespace

TEST(RiffTiming, DueTimesFollowTempoAndRate)
{
    // 27.56 samples a tick, not 27.5625: tick 960 is not 26460.
    EXPECT_NEAR(riffDueSample(960, 120.0, 48000.0), 23997.8, 0.05);
    // At 100 bpm and 44.1 kHz both scale factors are 1, so this is the bare 960 * 27.56 = 26457.6.
    // The line above scales the same product by 100/120 and 48000/44100.
    EXPECT_NEAR(riffDueSample(960, 100.0, 44100.0), 26457.6, 1e-6);
    // Two whole blocks of 512 make 1024, which leaves 276.5, cut down to frame 276.
    EXPECT_EQ(riffDeltaFrames(1300.5, 512), 276);
    EXPECT_EQ(riffDeltaFrames(5e9, 512), VstInt32(std::fmod(5e9, 512.0)));
    // A due time that is negative or not finite must still give a frame inside the block, and that
    // frame is 0. For -1 this means no wrapping round to 511.
    for (double due : {kNaN, kInf, -kInf, -1.0})
        EXPECT_EQ(riffDeltaFrames(due, 512), 0) << due;
    // A block of no frames has no remainder to take, so the answer is 0 here too.
    EXPECT_EQ(riffDeltaFrames(1300.5, 0), 0);
}

// Each case: a pattern, the host's tempo (none: no time information), the
// rate and block length; the pattern is chosen, the play switch clicked on,
// and `blocks` blocks rendered. Block 0 is the one in which it loads.
TEST_F(RiffPlayer, SendsEveryEventInTheBlockWhereItFallsDue)
{
    // The due-time formula solved for the tempo: 26457.6 * 100 / tempo = 1300.5 gives about 2034
    // bpm. The half sample shows that the frame is cut down, not rounded.
    const double tempoFor1300 = 27.56 * 960 * 100.0 / 1300.5;
    // The heard events read as block, frame, then the three MIDI bytes in hex: "b0 +0 90 28 64" is
    // key 40 at velocity 100 in the first frame of block 0. The playhead stands at 0 in block 0
    // and reaches b * 512 in block b, so a note due at 26457.6 waits for block 52 (26624), and its
    // frame is 26457 - 51 * 512 = 345.
    struct Case {
        const char* what;
        Bytes file;
        double tempo;  // 0: the host gives no time information
        float rate;
        int blocks;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"tick 960 at 120 bpm and 48 kHz: 23997.8", song({noteOn(0, 40), noteOn(960, 41), endAt(1920)}), 120.0,
         48000.0f, 48, {"b0 +0 90 28 64", "b47 +445 90 29 64"}},
        {"tick 960 at 100 bpm and 44.1 kHz: 26457.6", song({noteOn(0, 40), noteOn(960, 41), endAt(1920)}), 100.0,
         44100.0f, 53, {"b0 +0 90 28 64", "b52 +345 90 29 64"}},
        {"due at 1300.5: the block where the playhead reaches it, frame 276",
         song({noteOn(0, 40), noteOn(960, 41), endAt(1920)}), tempoFor1300, 44100.0f, 4,
         {"b0 +0 90 28 64", "b3 +276 90 29 64"}},
        {"the file's channel is dropped, the velocity kept", song({noteOn(0, 64, 100, 5), endAt(960)}), 100.0,
         44100.0f, 1, {"b0 +0 90 40 64"}},
        {"a note on of velocity 0 goes as a note off", song({noteOn(0, 64), noteOn(0, 64, 0), endAt(960)}), 100.0,
         44100.0f, 1, {"b0 +0 90 40 64", "b0 +0 80 40 00"}},
        {"volume is skipped; controller 1 goes at once, at its own frame",
         song({controller(0, 7, 100), noteOn(0, 40), controller(960, 1, 64), noteOff(1920, 40), endAt(1920)}), 100.0,
         44100.0f, 1, {"b0 +0 90 28 64", "b0 +345 b0 01 40"}},
        {"a note of key 0xFF keeps time and is not sent",
         song({noteOn(0, 40), noteOn(480, 0xFF), controller(480, 1, 10), noteOn(960, 41), endAt(1920)}), 100.0,
         44100.0f, 27, {"b0 +0 90 28 64", "b26 +428 b0 01 0a"}},
        {"a track ending in a note: that note never sounds, the rest loops",
         song({noteOn(0, 40), noteOn(480, 41)}), 100.0, 44100.0f, 3,
         {"b0 +0 90 28 64", "b1 +0 90 28 64", "b2 +0 90 28 64"}},
        // The first pass lasts a block more: its first block plays tick 0
        // with the playhead still at 0.
        {"after its last note the pattern starts again in the next block",
         song({noteOn(0, 40), noteOff(480, 40), endAt(960)}), 100.0, 44100.0f, 54,
         {"b0 +0 90 28 64", "b26 +428 80 28 40", "b27 +0 90 28 64", "b52 +428 80 28 40", "b53 +0 90 28 64"}},
        {"a format-1 file plays its first track only",
         cat({header(1, 3, 960), track(events({noteOn(0, 40), noteOff(480, 40), endAt(480)})),
              track(events({noteOn(0, 50), endAt(480)})), track(events({noteOn(0, 60), endAt(480)}))}),
         100.0, 44100.0f, 2, {"b0 +0 90 28 64"}},
        {"no time information: 100 bpm", song({noteOn(0, 40), noteOn(960, 41), endAt(1920)}), 0.0, 44100.0f, 53,
         {"b0 +0 90 28 64", "b52 +345 90 29 64"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh start for each case, so that block numbers count from 0 again and no playhead or
        // held note carries over from the case before.
        restart(c.rate, c.tempo);
        writePattern("rock_case.mid", c.file);
        choose("rock_case.mid");
        setPlay(true);
        for (int b = 0; b < c.blocks; ++b)
            block();
        // The whole list is compared, so an event too many fails the case just as a missing or
        // late one does.
        EXPECT_EQ(heard, c.heard);
    }
}

TEST_F(RiffPlayer, HostileTemposPlayAt100)
{
    // A tempo that no arithmetic can use times the pattern as no tempo
    // does; one so small that the note lies beyond any block never comes,
    // and the controller before it still goes without a frame of infinity.
    for (double tempo : {kNaN, kInf, -kInf, -0.0, -120.0}) {
        SCOPED_TRACE(tempo);
        restart(44100.0f, tempo);
        writePattern("rock_case.mid", song({noteOn(0, 40), noteOn(960, 41), endAt(1920)}));
        choose("rock_case.mid");
        setPlay(true);
        // 53 blocks number 0 to 52, just enough to reach the second note at the fallback tempo of
        // 100 bpm.
        for (int b = 0; b < 53; ++b)
            block();
        EXPECT_EQ(heard, (std::vector<std::string>{"b0 +0 90 28 64", "b52 +345 90 29 64"}));
    }
    restart(44100.0f, 1e-306);  // 100 / tempo overflows
    writePattern("rock_case.mid", song({controller(960, 1, 20), noteOn(960, 41), endAt(1920)}));
    choose("rock_case.mid");
    setPlay(true);
    for (int b = 0; b < 4; ++b)
        block();
    // The controller does not wait for its due time, and its frame falls back to 0, as
    // riffDeltaFrames gives for an infinite due time. The note at the same tick has to wait for
    // the playhead, which four blocks bring nowhere near it.
    EXPECT_EQ(heard, (std::vector<std::string>{"b0 +0 b0 01 14"}));
}

TEST_F(RiffPlayer, FarDueTimesAndEmptyBlocksStayExact)
{
    struct Case {
        const char* what;
        uint32_t tick;
    };
    // 2.76e9 samples lies past 2^31, 5.5e9 past 2^32: neither fits an int.
    for (const Case& c : {Case{"past 2^31", 100000000u}, Case{"past 2^32", 200000000u}}) {
        SCOPED_TRACE(c.what);
        restart(44100.0f, 100.0);
        // The end of track lies after the far note because a note that is the last event of its
        // track is not sounded.
        writePattern("rock_far.mid", song({noteOn(0, 40), noteOn(c.tick, 41), endAt(c.tick + 960)}));
        choose("rock_far.mid");
        setPlay(true);
        block();
        const double due = riffDueSample(c.tick, 100.0, 44100.0);
        // Guards the case itself: a due time below 2^31 would fit an int and prove nothing.
        ASSERT_GT(due, 2147483648.0);
        // Playing up to the far note would take more than five million blocks, so the playhead is
        // moved by hand. From due - 1000 one block reaches due - 488 and the next due + 24, which
        // puts the note in block 2.
        fx->riffPlayhead = uint64_t(due) - 1000;
        block();  // the playhead reaches due - 488: not yet
        block();
        const std::string expected = "b2 +" + std::to_string(uint64_t(due) % 512) + " 90 29 64";
        EXPECT_EQ(heard, (std::vector<std::string>{"b0 +0 90 28 64", expected}));
    }

    restart(44100.0f, 100.0);
    writePattern("rock_near.mid", song({noteOn(10, 40), endAt(960)}));  // due at 275.6
    choose("rock_near.mid");
    setPlay(true);
    block();
    // Past the note's due time of 275.6, so the length of the next block is the one thing that can
    // hold the note back.
    fx->riffPlayhead = 300;
    block(0);  // due, but a block of no frames sends nothing
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(fx->riffPlayhead, 300u);
    block();
    // The empty block counted as block 1, hence b2. The note is late by now and still goes at the
    // frame of its own due time, 275, not at frame 0.
    EXPECT_EQ(heard, (std::vector<std::string>{"b2 +275 90 28 64"}));
}

// What the player does as the musician works the editor, each from a
// pattern playing chords.
TEST_F(RiffPlayer, FollowsTheEditor)
{
    // Key 33 starts at tick 480 and is held until tick 1920, which at 100 bpm and 44.1 kHz is
    // block 104. Whatever a scenario does after 30 blocks therefore meets a sounding note.
    const Bytes chords = song({noteOn(0, 28, 110), noteOff(480, 28), noteOn(480, 33, 110), noteOff(1920, 33),
                               endAt(1920)});
    // Renders blocks 0 to 29 and then empties the list. The block count runs on, so the first
    // block a scenario renders itself is b30.
    auto startPlaying = [&](float rate = 44100.0f) {
        restart(rate, 100.0);
        writePattern("rock_chords.mid", chords);
        choose("rock_chords.mid");
        setPlay(true);
        for (int b = 0; b < 30; ++b)
            block();
        ASSERT_GT(heldVoices(), 0);
        heard.clear();
    };

    {
        SCOPED_TRACE("the first choice loads at once and waits for the switch");
        restart(44100.0f, 100.0);
        writePattern("rock_chords.mid", chords);
        choose("rock_chords.mid");
        const char* selection = gui->getSelectedMIDIFileNameFromList();
        block();
        // Both sides are char pointers, so this compares addresses: the loaded name must be the
        // very string the list handed out. The scenarios that use EXPECT_STREQ compare the text.
        EXPECT_EQ(gui->loadedName.load(), selection);
        EXPECT_EQ(gui->getDragFile(), bank->folder() + "\\riff_patterns\\rock_chords.mid");
        ASSERT_NE(fx->engine->polyPhony.riffTrack, nullptr);
        for (int b = 0; b < 5; ++b)
            block();
        EXPECT_TRUE(heard.empty());
    }
    {
        SCOPED_TRACE("a file that does not parse keeps its name and path and plays nothing");
        restart(44100.0f, 100.0);
        writePattern("rock_broken.mid", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 7});
        choose("rock_broken.mid");
        setPlay(true);
        for (int b = 0; b < 5; ++b)
            block();
        EXPECT_STREQ(gui->loadedName.load(), "rock_broken.mid");
        EXPECT_EQ(gui->getDragFile(), bank->folder() + "\\riff_patterns\\rock_broken.mid");
        // A song without a track marks a file that was tried and gave nothing to play. With no
        // selection, as in the next scenario, the song itself stays null.
        EXPECT_NE(fx->engine->polyPhony.riffSong, nullptr);
        EXPECT_EQ(fx->engine->polyPhony.riffTrack, nullptr);
        EXPECT_TRUE(heard.empty());
    }
    {
        SCOPED_TRACE("no selection with the switch on: nothing loads, every block counts as activity");
        restart(44100.0f, 100.0);
        setPlay(true);
        for (int b = 0; b < 3; ++b) {
            // The clock moves before each block, so a stamp left by an earlier block cannot pass
            // for a new one.
            platform::testing::advanceTicks(20000);
            block();
            EXPECT_EQ(fx->lastActivityTick, platform::tickCount());
        }
        EXPECT_EQ(fx->engine->polyPhony.riffSong, nullptr);
        EXPECT_EQ(gui->loadedName.load(), nullptr);
        EXPECT_TRUE(heard.empty());
    }
    {
        SCOPED_TRACE("the switch off stops: every voice let go, nothing queued, the playhead at 0");
        startPlaying();
        setPlay(false);
        block();
        EXPECT_EQ(heldVoices(), 0);
        EXPECT_EQ(fx->queueCount, 0);
        EXPECT_EQ(fx->riffPlayhead, 0u);
        EXPECT_EQ(gui->playing, 0);
        // Letting go of the voices takes one block, but their sound may still be fading. 200
        // blocks, about 2.3 seconds, pass before the count of active voices must be 0.
        for (int b = 0; b < 200; ++b)
            block();
        EXPECT_EQ(enginetest::activeVoiceCount(fx->engine->polyPhony), 0);
        EXPECT_TRUE(quiet(block(), 1e-6f)) << "only the echo's last whisper may remain";
        EXPECT_TRUE(heard.empty());
    }
    {
        SCOPED_TRACE("closing the editor stops the pattern in the next block");
        startPlaying();
        gui->close();
        block();
        EXPECT_EQ(heldVoices(), 0);
        EXPECT_EQ(gui->playing, 0);
        EXPECT_FALSE(gui->synced);
        for (int b = 0; b < 60; ++b)
            block();
        EXPECT_TRUE(heard.empty());
    }
    // With no block in between, the player has no block in which it could see the editor closed,
    // yet the reopened editor must be brought up to date all the same.
    for (bool blockBetween : {true, false}) {
        SCOPED_TRACE("a reopened editor shows the performance state's filters and offers the pattern after one block");
        SCOPED_TRACE(blockBetween ? "a block while closed" : "closed and opened between two blocks");
        startPlaying();
        setPlay(false);
        block();
        gui->close();
        if (blockBetween)
            block();
        fx->state.showRock = 0;
        fx->state.showMetal = 1;
        fx->state.showPop = 0;
        fx->state.showMelody = 1;
        ASSERT_TRUE(gui->open(&parentWindow));
        // Read before any block has run, to show that the first block brings the filters into line
        // and not the opening itself. Without the comparison of before and after, an editor that
        // opened with the right values would also pass.
        const float before[4] = {gui->rockFilter->getValue(), gui->metalFilter->getValue(),
                                 gui->popFilter->getValue(), gui->melodyFilter->getValue()};
        block();
        EXPECT_TRUE(gui->synced);
        const float after[4] = {gui->rockFilter->getValue(), gui->metalFilter->getValue(), gui->popFilter->getValue(),
                                gui->melodyFilter->getValue()};
        EXPECT_NE(std::vector<float>(before, before + 4), std::vector<float>(after, after + 4));
        EXPECT_EQ(std::vector<float>(after, after + 4), (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f}));
        EXPECT_EQ(gui->getDragFile(), bank->folder() + "\\riff_patterns\\rock_chords.mid");
    }
    {
        SCOPED_TRACE("another choice while playing: voices let go, loaded, played from the next block");
        startPlaying();
        writePattern("pop_other.mid", song({noteOn(0, 30, 90), noteOff(960, 30), endAt(960)}));
        choose("pop_other.mid");
        block();
        EXPECT_EQ(heldVoices(), 0);
        EXPECT_STREQ(gui->loadedName.load(), "pop_other.mid");
        EXPECT_TRUE(heard.empty());
        block();
        // The choice is loaded in b30, which sends nothing, and tick 0 follows in b31. A pattern
        // chosen before playing begins differs: it sounds in the block that loads it.
        EXPECT_EQ(heard, (std::vector<std::string>{"b31 +0 90 1e 5a"}));
    }
    {
        SCOPED_TRACE("a new rate while playing: the pattern loads again and starts over");
        startPlaying();
        fx->setSampleRate(48000.0f);
        // The rate change drops the song at once, outside any block. The next block has to load it
        // again from the selection that still stands.
        ASSERT_EQ(fx->engine->polyPhony.riffSong, nullptr);
        block();
        ASSERT_NE(fx->engine->polyPhony.riffTrack, nullptr);
        EXPECT_EQ(gui->playing, 1);
        // Tick 480 at 48 kHz: 14398.7 samples, in the 29th block after the load.
        for (int b = 0; b < 29; ++b)
            block();
        // b30 both loads the pattern and plays tick 0. The playhead reaches 29 * 512 = 14848 in
        // b59, the first point past 14398.7, and the frame is 14398 - 28 * 512 = 62. The two
        // events of tick 480 keep their order in the file, note off first.
        EXPECT_EQ(heard, (std::vector<std::string>{"b30 +0 90 1c 6e", "b59 +62 80 1c 40", "b59 +62 90 21 6e"}));
    }
}

// The library that make-sample-bank writes: every pattern parses with the
// reader, one genre filter sorts each name, and played by the player each
// loops on its last bar line, the loop as long as its bars to the block.
TEST_F(RiffPlayer, EveryLibraryPatternLoopsOnItsBarLine)
{
    const std::string patterns = bank->folder() + "/riff_patterns";
    const std::string command = "python3 " ZEN_TOOLS_DIR "/make-riff-patterns " + bank->folder() + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(patterns))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting makes the patterns run in the same order each time.
    std::sort(names.begin(), names.end());

    std::set<std::string> genres;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Melody and metal names both begin with m, so the third letter tells them apart. It is
        // tested whatever the first letter is, so a name beginning with p or r that has an l there
        // would count twice and fail the check below.
        const bool melody = name.size() > 2 && name[2] == 'l';
        const bool rock = name[0] == 'r', metal = name[0] == 'm' && !melody, pop = name[0] == 'p';
        ASSERT_EQ(int(melody) + int(rock) + int(metal) + int(pop), 1) << "one filter sorts each name";
        genres.insert(melody ? "melody" : rock ? "rock" : metal ? "metal" : "pop");

        MIDISong song;
        ASSERT_TRUE(loadPatternFile((patterns + "/" + name).c_str(), song));
        ASSERT_EQ(song.numTracks, 1);
        EXPECT_EQ(song.division, 960);
        const MIDITrack& t = *song.tracks[0];
        const int count = t.numOther + t.numNotes;
        ASSERT_GE(count, 2);
        // The cast gives null if the last event is no meta event. The type must then be 0x2F, the
        // MIDI end of track.
        const auto* end = dynamic_cast<const MIDIMeta*>(t.events[count - 1]);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->metaType, 0x2F);
        // A bar of four quarter notes is 3840 ticks, so an end at tick 7680 gives 2 bars and one
        // at 7000 a fraction that fails the check below.
        const double bars = end->time / (4 * 960);
        EXPECT_EQ(bars, std::floor(bars)) << "the end of track lies on a bar line";
        EXPECT_GE(bars, 1.0);
        // The loop comes as the last note ends: that must be the bar line.
        double lastNote = 0.0;
        int sounding = 0;
        for (int i = 0; i < count - 1; ++i)
            if (const auto* n = dynamic_cast<const MIDINote*>(t.events[i])) {
                lastNote = std::max(lastNote, n->time);
                // A running balance: note ons count up, the other note events down, and 0 at the
                // end means as many ends as starts.
                sounding += n->statusNibble == 9 ? 1 : -1;
            }
        EXPECT_EQ(lastNote, end->time);
        EXPECT_EQ(sounding, 0) << "every note ends";

        restart(44100.0f, 240.0);
        choose(name.c_str());
        setPlay(true);
        const double due = riffDueSample(end->time, 240.0, 44100.0);
        // One bar at 240 bpm lasts 3840 * 27.56 * 100 / 240 = 44096 samples, or 86.125 blocks. The
        // playhead moves in whole blocks, so the loop takes 87.
        const int period = int(std::ceil(due / 512.0));
        for (int b = 0; b < 3 * period + 4; ++b)
            block();
        ASSERT_FALSE(heard.empty());
        // The text after the block number, that is frame and bytes, is the mark by which a new
        // pass is recognised. Two equal events in one block count as a single start.
        const std::string first = heard[0].substr(heard[0].find(' '));
        std::vector<int> starts;
        for (const std::string& h : heard)
            if (h.substr(h.find(' ')) == first && (starts.empty() || std::stoi(h.substr(1)) != starts.back()))
                starts.push_back(std::stoi(h.substr(1)));
        ASSERT_GE(starts.size(), 3u);
        // The first pass is a block longer than the rest, so the length is taken between the
        // second and third starts. For a one-bar pattern these are blocks 88 and 175, which are 87
        // apart.
        EXPECT_EQ(starts[2] - starts[1], period) << "the loop is as long as the pattern's bars";
    }
    // All four genres must have turned up, which also keeps an empty folder from passing.
    EXPECT_EQ(genres, (std::set<std::string>{"melody", "metal", "pop", "rock"}));
}

// Blocks render on an audio thread of their own while the GUI thread opens
// and closes the editor, chooses patterns and clicks the play switch: the
// player only ever meets the editor through what it keeps for other
// threads (the thread sanitizer watches this one).
TEST_F(RiffPlayer, PlaysBesideOpeningsChoicesAndClicks)
{
    const Bytes chords = song({noteOn(0, 28, 110), noteOff(240, 28), noteOn(240, 33, 110), noteOff(480, 33),
                               endAt(480)});
    writePattern("rock_a.mid", chords);
    writePattern("pop_b.mid", chords);
    writePattern("rock_broken.mid", Bytes{'M', 'T', 'h', 'd'});
    const char* names[] = {"rock_a.mid", "pop_b.mid", "rock_broken.mid"};
    gui->close();

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        while (!done.load()) {
            fx->processReplacing(nullptr, outputs, 256);
            blocks.fetch_add(1);
        }
    });
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(gui->open(&parentWindow));
        VSTGUI::CFrame* f = gui->getFrame();
        // The count at opening lets the loop below run for at least six turns and also until four
        // more blocks have been rendered, so that no opening goes by without the audio thread at
        // work.
        const int start = blocks.load();
        for (int j = 0; j < 6 || blocks.load() < start + 4; ++j) {
            // As j is a multiple of 3 here, the name depends on i alone: one opening publishes the
            // same name again and again, and the next opening moves on to another, the broken file
            // included.
            if (j % 3 == 0)
                gui->publishSelection(names[(i + j) % 3]);
            if (j % 2 == 1)
                VSTGUI::headless::click(f, centre(gui->playButton));
            VSTGUI::headless::idle(f);
            VSTGUI::headless::fireTimer(f);
            const char* path = gui->getDragFile();
            // The path may be null or empty while nothing has been loaded. Otherwise it must hold
            // the folder's name, which a half-written string might not.
            EXPECT_TRUE(path == nullptr || path[0] == 0 || std::strstr(path, "riff_patterns") != nullptr) << path;
            std::this_thread::yield();
        }
        gui->close();
    }
    // A block already under way when the editor closed may account for the first count. Waiting
    // for four makes sure that whole blocks have run with the editor closed.
    const int closedAt = blocks.load();
    while (blocks.load() < closedAt + 4)
        std::this_thread::yield();
    done = true;
    // The checks below read plain fields that the audio thread wrote. Joining it first puts all
    // its writes before these reads.
    audio.join();
    EXPECT_EQ(gui->playing, 0) << "a closed editor plays nothing";
    EXPECT_EQ(heldVoices(), 0);
    // Without this, a player that stayed silent throughout would satisfy the checks above.
    EXPECT_FALSE(heard.empty()) << "nothing played at all";
}
