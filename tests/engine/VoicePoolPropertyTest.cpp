// Whatever is played, once every key is let go and a second has been
// rendered, all 13 voices are free again: with a full bank, with a
// recording missing and with the palm files missing.

#include "engine/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace enginetest;

namespace {

constexpr int kSequences = 200;
// At 40 operations for each of 200 sequences, every bank is put through 8000 random operations.
constexpr int kOpsPerSequence = 40;
// Counted in frames at the 44100 Hz the engines below are made with; a different rate there needs
// a different count here.
constexpr int kOneSecond = 44100;
constexpr int kMissingRecording = 2;  // string 0, frets 4 and 5

enum class Bank { Full, RecordingMissing, PalmsMissing };

void prepareBank(const TempBank& bank, Bank kind)
{
    // Short recordings keep the renders quick; they end long before a
    // second is over, like a note that has rung out.
    bank.writeFullBank(3000, 2000);
    // The recording is deleted for every take, so whichever take a note picks, it finds no data.
    if (kind == Bank::RecordingMissing)
        for (int take = 0; take < kNumTakes; ++take)
            std::remove(bank.path(TempBank::recordingName(take, kMissingRecording)).c_str());
    if (kind == Bank::PalmsMissing) {
        std::remove(bank.path("palm_down.wav").c_str());
        std::remove(bank.path("palm_up.wav").c_str());
    }
}

// Used only in failure messages: the operands streamed into an assertion are evaluated just when
// it fails. The int casts keep flags from printing as characters should their type be char-sized.
std::string describe(const PolyPhonyMaster& p)
{
    std::ostringstream out;
    for (int i = 0; i < kNumVoices; ++i) {
        const Voice& v = p.voices[i];
        out << "voice " << i << ": active " << int(v.active) << " note " << v.note << " kind " << v.kind
            << " env " << v.envState << " slide " << v.slideHeld << " legato " << int(v.legato) << " hammer "
            << int(v.hammerReleased) << " articulation " << v.chordArticulation << " delay " << v.startDelay
            << " gain " << v.attackGain << " offset " << v.blockOffset << " timer " << v.slideTimer << " release " << v.releasePos
            << " attack " << v.attackPos << " position " << v.position << " rate " << v.rate << " level " << v.level
            << "\n";
    }
    return out.str();
}

// A player at random: switches, chords, solo lines with and without the
// techniques, palm noises, note-offs and panics, with time passing.
class RandomPlayer {
public:
    // The settings are drawn anew for each player, but the engine is shared by all sequences, so
    // key switches pressed in an earlier one may still be in force.
    RandomPlayer(ZendrasilMaster& engine, HeldClock& clock, uint32_t seed)
        : engine_(engine), clock_(clock), random_(seed)
    {
        engine_.release = uniform(0.0, 1.0);
        engine_.portamento = uniform(0.0, 1.0);
        engine_.strum = uniform(0.0, 1.0);
    }

    void play(int ops)
    {
        for (int i = 0; i < ops; ++i) {
            // The clock moves independently of rendering, so notes can be far apart in time with
            // no frame between them, or fall on the same clock value when 0 is drawn.
            clock_.advance(uint32_t(pick(0, 700)));
            // The limits are cumulative percentages: 12 switches, 18 chords, 25 solo notes, 5 palm
            // noises, 3 string holds, 20 note-offs, 3 panics, and the remaining 14 render up to
            // 3000 frames.
            const int what = pick(0, 99);
            if (what < 12)
                press(switchKey());
            else if (what < 30)
                press(pick(24, 47));
            else if (what < 55)
                press(pick(64, 107));
            else if (what < 60)
                press(pick(19, 20));
            else if (what < 63)
                press(62);
            else if (what < 83)
                release();
            else if (what < 86)
                engine_.remove(kAllNotes);
            else
                renderFrames(engine_, pick(0, 3000), hammer_, portamento_);
        }
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); }

    int switchKey()
    {
        // Keys 19, 20 and 62 are left out because play() gives them branches of their own.
        static const int keys[] = {12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 48, 50, 53, 55, 58, 59, 60, 61, 63};
        return keys[pick(0, int(sizeof keys / sizeof keys[0]) - 1)];
    }

    float human()
    {
        // One value in twenty is NaN and one is -1; the rest reach 1.2, so values past 1 are tried
        // as well.
        const int k = pick(0, 19);
        if (k == 0)
            return std::numeric_limits<float>::quiet_NaN();
        if (k == 1)
            return -1.0f;  // as the slide stepper passes it
        return float(uniform(0.0, 1.2));
    }

    void press(int key)
    {
        // Kept as members because the render branch hands them to the mix: frames are rendered
        // with the switches of the latest key press.
        hammer_ = pick(0, 1);
        portamento_ = pick(0, 1);
        // The MIDI intake hands every note over with delta 0.
        engine_.add(key, pick(1, 127), 0, pick(0, 1), hammer_, portamento_, human());
        // A key may be listed more than once, and each entry then leads to a note-off of its own.
        pressed_.push_back(key);
    }

    void release()
    {
        // Eight times in ten a pressed key is let go. Otherwise any key from 0 to 127 is tried,
        // held or not, and a held one stays in the list, so it can be released twice.
        if (!pressed_.empty() && pick(0, 9) < 8) {
            const int at = pick(0, int(pressed_.size()) - 1);
            engine_.remove(pressed_[at]);
            pressed_.erase(pressed_.begin() + at);
        } else {
            engine_.remove(pick(0, 127));
        }
    }

    ZendrasilMaster& engine_;
    HeldClock& clock_;
    std::mt19937 random_;
    int hammer_ = 0;
    int portamento_ = 0;
    std::vector<int> pressed_;
};

void letEverythingGo(ZendrasilMaster& engine)
{
    // A solo note-off frees one voice, so a key struck several times would keep some after this
    // sweep. The call for all notes that follows takes those.
    for (int key = 0; key < 128; ++key)
        engine.remove(key);
    engine.remove(kAllNotes);
    renderFrames(engine, kOneSecond);
}

class VoicePoolPropertyTest : public ::testing::TestWithParam<Bank> {};

TEST_P(VoicePoolPropertyTest, EveryVoiceIsFreeASecondAfterAllKeysAreReleased)
{
    HeldClock clock(100000);
    TempBank bank;
    prepareBank(bank, GetParam());
    StateClass state;
    // The state is prepared before the engine is built on it. Being declared earlier, bank and
    // state are also destroyed after the engine.
    setFreshState(state);
    EnginePtr engine = makeEngine(44100.0f, &state);

    for (int sequence = 0; sequence < kSequences; ++sequence) {
        // The seed depends on the sequence number alone: 17 for sequence 0, 7936 for sequence 1.
        // The number in a failure message is enough to find the seed again.
        RandomPlayer player(*engine, clock, 7919u * uint32_t(sequence) + 17u);
        player.play(kOpsPerSequence);
        letEverythingGo(*engine);
        ASSERT_EQ(freeVoiceCount(engine->polyPhony), kNumVoices)
            << "sequence " << sequence << "\n" << describe(engine->polyPhony);
    }
}

TEST_P(VoicePoolPropertyTest, ThirteenNotesOnMissingDataNeverUseUpThePool)
{
    HeldClock clock(100000);
    TempBank bank;
    prepareBank(bank, GetParam());
    StateClass state;
    setFreshState(state);
    EnginePtr engine = makeEngine(44100.0f, &state);

    // Key 69 in the fret-position mode is string 0 fret 5, on the missing
    // recording; keys 19 and 20 are the palm noises.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < kNumVoices; ++i) {
            clock.advance(50);
            ASSERT_EQ(engine->addNote(69, 100, 0, 0, 0, 0.5f), i);
        }
        // One note-off releases one of the sounding voices on that key.
        for (int i = 0; i < kNumVoices; ++i)
            engine->remove(69);
        renderFrames(*engine, kOneSecond);
        ASSERT_EQ(freeVoiceCount(engine->polyPhony), kNumVoices) << describe(engine->polyPhony);

        // The palm noises get no note-off at all; rendering for a second must be enough to free
        // them.
        for (int i = 0; i < kNumVoices; ++i) {
            clock.advance(50);
            engine->add(19 + i % 2, 100, 0, 0, 0, 0, 0.5f);
        }
        renderFrames(*engine, kOneSecond);
        ASSERT_EQ(freeVoiceCount(engine->polyPhony), kNumVoices) << describe(engine->polyPhony);
    }
}

// Both tests run once per bank, six in all. The function supplies the name suffix, which has to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Banks, VoicePoolPropertyTest,
                         ::testing::Values(Bank::Full, Bank::RecordingMissing, Bank::PalmsMissing),
                         [](const ::testing::TestParamInfo<Bank>& info) {
                             switch (info.param) {
                             case Bank::Full:
                                 return std::string("FullBank");
                             case Bank::RecordingMissing:
                                 return std::string("RecordingMissing");
                             case Bank::PalmsMissing:
                                 return std::string("PalmsMissing");
                             }
                             return std::string("Unknown");
                         });

}  // namespace
