// The block renderer, which works in runs of frames, against the frame-by-
// frame reference on randomized sessions. Until the first filtered voice
// feeds the shared bass boost every output sample must have the same bits;
// from there on the run renderer takes the boost in its parallel form,
// which may differ by rounding: never by more than one step of 16-bit
// output.

#include "plugin/PluginFixture.h"
#include "plugin/ReferenceRenderer.h"

#include "engine/NoteShaper.h"
#include "engine/WideLanes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

// One host call of a session, replayed alike on both plug-ins.
struct Step {
    enum Kind { kEvents, kParameter, kRate, kRender } kind;
    std::vector<VstMidiEvent> events;
    int index = 0;
    float value = 0.0f;
    int frames = 0;
};

class RunRenderer : public PluginFixture {
protected:
    // A session that plays what a guitarist plays: chords of every articulation
    // with strums, single notes with hammer-ons, pull-offs and slides in both
    // solo modes, pinch harmonics, palm noises, all notes off, pitch bend and
    // parameter moves; blocks of 1, 37, 64, 512 and 4096 frames with events at
    // odd offsets, and a sample-rate change now and then.
    // Without filteredVoices no key chooses a filtered articulation or the
    // filtered solo mode.
    static std::vector<Step> makeSession(uint32_t seed, int blocks, bool filteredVoices = true)
    {
        std::mt19937 random(seed);
        auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const int sizes[] = {1, 37, 64, 512, 4096};
        std::vector<Step> steps;
        std::vector<int> held;
        for (int b = 0; b < blocks; ++b) {
            const int frames = sizes[pick(0, 4)];
            if (pick(0, 60) == 0) {
                const float rates[] = {22050.0f, 44100.0f, 48000.0f, 96000.0f};
                steps.push_back({Step::kRate, {}, 0, rates[pick(0, 3)], 0});
            }
            if (pick(0, 5) == 0) {
                // Hammer, portamento, release, attack, filter glides, gain, echo,
                // dynamics.
                const int indices[] = {11, 12, 11, 12, 5, 0, 1, 2, 3, 6, 7, 14, 15};
                const int index = indices[pick(0, 12)];
                const float value = index == 11 || index == 12 ? float(pick(0, 1)) : float(pick(0, 100)) / 100.0f;
                steps.push_back({Step::kParameter, {}, index, value, 0});
            }
            Step events{Step::kEvents, {}, 0, 0.0f, 0};
            const int count = pick(0, 3) == 0 ? pick(1, 5) : 0;
            for (int n = 0; n < count; ++n) {
                const VstInt32 offset = VstInt32(pick(0, frames - 1));
                const int what = pick(0, 99);
                if (what < 14) {
                    // Key switches: articulation, strum, solo mode, fingering, frets.
                    const int keys[] = {12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 48, 52, 55, 59, 60, 61, 62, 63};
                    int key = keys[pick(0, 17)];
                    if (!filteredVoices && (key == 13 || key == 15 || key == 17 || key == 61))
                        key -= 1;  // the plain neighbour
                    events.events.push_back(midi(0x90, uint8_t(key), uint8_t(pick(1, 127)), offset));
                } else if (what < 40) {
                    const int key = pick(24, 47);
                    held.push_back(key);
                    events.events.push_back(midi(0x90, uint8_t(key), uint8_t(pick(20, 127)), offset));
                } else if (what < 66) {
                    const int key = pick(64, 107);
                    held.push_back(key);
                    events.events.push_back(midi(0x90, uint8_t(key), uint8_t(pick(20, 127)), offset));
                } else if (what < 70) {
                    events.events.push_back(midi(0x90, uint8_t(pick(19, 20)), uint8_t(pick(30, 127)), offset));
                } else if (what < 90 && !held.empty()) {
                    const size_t i = size_t(pick(0, int(held.size()) - 1));
                    events.events.push_back(midi(pick(0, 1) ? 0x80 : 0x90, uint8_t(held[i]), 0, offset));
                    held.erase(held.begin() + long(i));
                } else if (what < 93) {
                    events.events.push_back(midi(0xB0, 123, 0, offset));
                    held.clear();
                } else if (what < 97) {
                    events.events.push_back(midi(0xE0, uint8_t(pick(0, 127)), uint8_t(pick(0, 127)), offset));
                } else {
                    events.events.push_back(midi(0xB0, uint8_t(pick(0, 1) ? 2 : 5), uint8_t(pick(0, 127)), offset));
                }
            }
            if (!events.events.empty())
                steps.push_back(events);
            steps.push_back({Step::kRender, {}, 0, 0.0f, frames});
        }
        return steps;
    }

    // Recordings shorter than a head (no loader threads, so both plug-ins
    // hear the same), long enough that sessions also run past their data.
    void writeBank() override { bank->writeFullBank(30000, 3000); }

    // What a session played: the output, and how many of its frames came
    // before the block in which the shared boost's memory first moved.
    struct Played {
        std::vector<float> out;
        size_t beforeBoost = 0;
    };

    // Plays the session on a fresh plug-in; reference picks the renderer.
    Played play(const std::vector<Step>& steps, bool reference)
    {
        platform::testing::holdTicks(1000000);
        NoteShaper::setBoostMemory(0.0);
        ZendrasilGuitar plugin(testhost::callback);
        plugin.resume();
        plugin.setParameter(7, 0.5f);
        plugin.setParameter(14, 0.4f);
        plugin.setParameter(13, 0.6f);
        plugin.setParameter(11, 1.0f);  // hammer-ons and pull-offs
        plugin.setParameter(12, 1.0f);  // slides
        Played played;
        std::vector<float>& out = played.out;
        bool boostMoved = false;
        std::vector<float> left, right;
        for (const Step& step : steps) {
            switch (step.kind) {
            case Step::kEvents: {
                std::vector<unsigned char> storage(sizeof(VstEvents) + step.events.size() * sizeof(VstEvent*));
                auto* list = reinterpret_cast<VstEvents*>(storage.data());
                list->numEvents = VstInt32(step.events.size());
                std::vector<VstMidiEvent> copy = step.events;
                for (size_t i = 0; i < copy.size(); ++i)
                    list->events[i] = reinterpret_cast<VstEvent*>(&copy[i]);
                plugin.processEvents(list);
                break;
            }
            case Step::kParameter:
                plugin.setParameter(step.index, step.value);
                break;
            case Step::kRate:
                plugin.setSampleRate(step.value);
                break;
            case Step::kRender: {
                left.assign(size_t(step.frames), 0.0f);
                right.assign(size_t(step.frames), 1.0f);
                float* outputs[2] = {left.data(), right.data()};
                if (reference)
                    renderReferenceBlock(plugin, outputs, step.frames);
                else
                    plugin.processReplacing(nullptr, outputs, step.frames);
                if (!boostMoved && NoteShaper::boostMemory() == 0.0)
                    played.beforeBoost = out.size() + left.size();
                else
                    boostMoved = true;
                out.insert(out.end(), left.begin(), left.end());
                EXPECT_EQ(std::memcmp(left.data(), right.data(), left.size() * sizeof(float)), 0);
                // The clock moves with the audio, so humanising windows open and close.
                platform::testing::advanceTicks(uint32_t(step.frames / 44));
                break;
            }
            }
        }
        return played;
    }

    struct Difference {
        size_t exactFrames = 0;     // frames that must have the same bits
        size_t differingExact = 0;  // ... and do not
        size_t differing = 0;
        size_t first = 0;
        double largest = 0.0;  // in steps of 16-bit output (1/32768 of full scale)
        float peak = 0.0f;
    };

    static Difference compare(const Played& expected, const Played& actual)
    {
        EXPECT_EQ(expected.out.size(), actual.out.size());
        Difference d;
        d.exactFrames = expected.beforeBoost;
        const size_t frames = std::min(expected.out.size(), actual.out.size());
        for (size_t i = 0; i < frames; ++i) {
            const float a = expected.out[i];
            const float b = actual.out[i];
            d.peak = std::max(d.peak, std::fabs(a));
            if (std::memcmp(&a, &b, sizeof(float)) == 0)
                continue;
            if (d.differing++ == 0)
                d.first = i;
            d.differingExact += i < d.exactFrames;
            // Anything not a number counts as infinitely far.
            const double lsb = std::fabs(double(a) - double(b)) * 32768.0;
            d.largest = std::max(d.largest, std::isnan(lsb) ? INFINITY : lsb);
        }
        return d;
    }
};

// Filtered chords and a filtered solo note held for seconds: the cutoffs
// glide down to their floor, the voices settle, run past the end of their
// recordings, bend, slide and let go.
TEST_F(RunRenderer, EqualsTheReferenceOnLongHeldFilteredNotes)
{
    for (float rate : {44100.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        std::vector<Step> steps;
        steps.push_back({Step::kRate, {}, 0, rate, 0});
        steps.push_back({Step::kParameter, {}, 0, 0.6f, 0});  // Attack: a slower glide
        steps.push_back({Step::kEvents, {midi(0x90, 15, 100), midi(0x90, 61, 100), midi(0x90, 28, 110, 5),
                                         midi(0x90, 35, 120, 9), midi(0x90, 70, 90, 300)}, 0, 0.0f, 0});
        auto hold = [&steps](int blocks) {
            for (int b = 0; b < blocks; ++b)
                steps.push_back({Step::kRender, {}, 0, 0.0f, 512});
        };
        hold(200);
        steps.push_back({Step::kEvents, {midi(0xE0, 0, 80, 17), midi(0x90, 74, 100, 100)}, 0, 0.0f, 0});  // bend, slide
        hold(400);
        steps.push_back({Step::kEvents, {midi(0xB0, 123, 0, 211)}, 0, 0.0f, 0});
        hold(100);
        const Played expected = play(steps, true);
        const Played actual = play(steps, false);
        const Difference d = compare(expected, actual);
        std::printf("long-held filtered notes at %.0f Hz: %zu of %zu samples differ, largest by %.3g LSB\n",
                    double(rate), d.differing, expected.out.size(), d.largest);
        EXPECT_GT(peak(expected.out), 0.01);
        EXPECT_EQ(d.differingExact, 0u);
        EXPECT_LE(d.largest, 1.0) << "first at frame " << d.first;
    }
}

TEST_F(RunRenderer, EqualsTheFrameByFrameReferenceOnRandomSessions)
{
    double largest = 0.0;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE("session " + std::to_string(seed));
        const std::vector<Step> steps = makeSession(seed, 200);
        const Played expected = play(steps, true);
        const Played actual = play(steps, false);
        const Difference d = compare(expected, actual);
        largest = std::max(largest, d.largest);
        std::printf("session %u: filtered voices from frame %zu of %zu; %zu samples differ, largest by %.3g LSB\n",
                    seed, d.exactFrames, expected.out.size(), d.differing, d.largest);
        EXPECT_GT(d.peak, 0.01f) << "the session should sound";
        EXPECT_LT(d.exactFrames, expected.out.size()) << "the session should play filtered voices";
        EXPECT_EQ(d.differingExact, 0u) << "before the boost moved, first at frame " << d.first;
        EXPECT_LE(d.largest, 1.0) << "first at frame " << d.first << ": " << expected.out[d.first] << " vs "
                                  << actual.out[d.first];
    }
    std::printf("largest difference over the sessions: %.3g LSB of 16-bit output\n", largest);
}

// Sessions that never choose a filtered sound: every stage the run renderer
// keeps exact must give every sample the same bits, with steady voices four
// frames at a time (where the processor can) and two at a time.
TEST_F(RunRenderer, EqualsTheReferenceBitForBitWithoutFilteredVoices)
{
    for (uint32_t seed = 101; seed <= 112; ++seed) {
        const bool wideLanes = seed <= 106;
        widelanes::testing::allow(wideLanes);
        SCOPED_TRACE("session " + std::to_string(seed) + (wideLanes ? ", four frames at a time" : ", two at a time"));
        const std::vector<Step> steps = makeSession(seed, 200, false);
        const Played expected = play(steps, true);
        const Played actual = play(steps, false);
        const Difference d = compare(expected, actual);
        EXPECT_GT(d.peak, 0.01f) << "the session should sound";
        EXPECT_EQ(d.exactFrames, expected.out.size()) << "no filtered voice should have sounded";
        EXPECT_EQ(d.differing, 0u) << "first at frame " << d.first << ": " << expected.out[d.first] << " vs "
                                   << actual.out[d.first];
    }
    widelanes::testing::allow(true);
}

}  // namespace
