// The filter stage of a run: the biquads of voices that filter every frame
// (feed-forward halves at once, recursions two voices to a register) must
// give the bits of the frame-by-frame biquad, also when one of them breaks.

#include "engine/FilterStage.h"

#include "engine/VoiceFormulas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

namespace {

using namespace voiceformula;

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Case {
    const char* name;
    int slots;
    int frames;
    bool floors;      // two alternating designs, else one per frame
    int brokenSlot;   // -1, or a voice whose input turns infinite mid-run
};

// Voices as a run leaves them: recorded samples (halved, as chords are),
// designs from a gliding cutoff, the memories of the run before.
void fill(RunBuffers& b, const Case& c, std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const double warp = 0.5 * kPi / 44100.0;
    b.slotCount = c.slots;
    for (int j = 0; j < c.slots; ++j) {
        FilterSlot& s = b.slots[j];
        s.voice = kNumVoices - 1 - j;
        s.level = 110.0;
        s.gainMask = kConstant;
        s.designMask = c.floors ? kAlternating : kEveryFrame;
        s.boostedThroughout = true;
        s.in1 = 8000.0 * unit(random);
        s.in2 = 8000.0 * unit(random);
        s.out1 = 8000.0 * unit(random);
        s.out2 = 8000.0 * unit(random);
        b.swell[j][0] = b.swell[j][1] = 1.0;
        b.envelope[j][0] = b.envelope[j][1] = 1.0017;
        for (int f = 0; f < c.frames; ++f)
            b.filterInput(j)[f] = std::floor(16000.0 * unit(random)) * 0.5;
        double cutoff = c.floors ? 3.0 : 400.0 + 2000.0 * (unit(random) + 1.0);
        for (int f = 0; f < (c.floors ? 2 : c.frames); ++f) {
            const FilterDesign d = designFromWarp(cutoff * warp);
            b.b0[j][f] = d.b0;
            b.a1[j][f] = d.a1;
            b.a2[j][f] = d.a2;
            cutoff = c.floors ? 3.0 - 0.017 * (f + 1) : cutoff - 0.7;
        }
    }
    if (c.brokenSlot >= 0)
        b.filterInput(c.brokenSlot)[c.frames / 2] = std::numeric_limits<double>::infinity();
}

TEST(FilterStage, SteadyBiquadsGiveTheBitsOfTheFrameByFrameBiquad)
{
    const Case cases[] = {
        {"one voice, one frame", 1, 1, true, -1},       {"one voice at its floor", 1, 128, true, -1},
        {"two gliding voices", 2, 127, false, -1},       {"five at their floors", 5, 64, true, -1},
        {"thirteen gliding", 13, 128, false, -1},        {"thirteen at their floors", 13, 37, true, -1},
        {"a broken voice among twelve", 12, 128, false, 7}, {"the last of thirteen broken", 13, 99, true, 12},
    };
    std::mt19937 random(7);
    auto steadyBuffers = std::make_unique<RunBuffers>();
    auto exactBuffers = std::make_unique<RunBuffers>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunBuffers& steady = *steadyBuffers;
        fill(steady, c, random);
        // The same voices the frame-by-frame way: a frame flag each.
        RunBuffers& exact = *exactBuffers;
        exact = steady;
        for (int j = 0; j < c.slots; ++j) {
            exact.slots[j].boostedThroughout = false;
            std::memset(exact.boosted[j], 1, sizeof exact.boosted[j]);
        }
        double steadyCap = 0.25;
        double exactCap = 0.25;
        filterAndBoost(steady, c.frames, steadyCap);
        filterAndBoost(exact, c.frames, exactCap);

        for (int j = 0; j < c.slots; ++j) {
            SCOPED_TRACE(testing::Message() << "voice " << j);
            const FilterSlot& s = steady.slots[j];
            const FilterSlot& e = exact.slots[j];
            EXPECT_TRUE(sameBits(s.in1, e.in1) && sameBits(s.in2, e.in2) && sameBits(s.out1, e.out1) &&
                        sameBits(s.out2, e.out2));
            EXPECT_TRUE(std::isfinite(s.out1) && std::isfinite(s.out2));
            if (j == c.brokenSlot) {
                // Restarted from silence at the broken frame.
                EXPECT_EQ(exact.filterOutput(j)[c.frames / 2], 0.0);
            }
            // The steady stage leaves the boost's inputs: y / 32768, exactly.
            size_t differing = 0;
            for (int f = 0; f < c.frames; ++f)
                differing += !sameBits(steady.filterOutput(j)[f], exact.filterOutput(j)[f] * (1.0 / kFullScale));
            EXPECT_EQ(differing, 0u);
            // Both went through the boost: the same sound.
            for (int f = 0; f < c.frames; ++f)
                EXPECT_NEAR(steady.out[s.voice][f], exact.out[e.voice][f], 1e-3) << "frame " << f;
        }
        EXPECT_NEAR(steadyCap, exactCap, 1e-12);
    }
}

}  // namespace
