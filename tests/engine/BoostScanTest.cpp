// The shared bass boost in its parallel form against the voice-by-voice
// order it stands in for: the same memory to within rounding, and outputs
// that differ at most where the boost rounds to a 32-bit float.

#include "engine/BoostScan.h"

#include "engine/VoiceFormulas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

using namespace voiceformula;

struct Case {
    int slots;
    int frames;
    double inputScale;  // filter outputs at full scale (32768 is the top)
    bool perFrameGains;
};

// The boost as every voice of every frame meets it, one after another.
double boostInOrder(RunBuffers& b, int count, double cap, std::vector<double>& out)
{
    for (int f = 0; f < count; ++f)
        for (int j = 0; j < b.slotCount; ++j) {
            const FilterSlot& s = b.slots[j];
            const int g = f & s.gainMask;
            out[size_t(j * kMaxRunFrames + f)] = boostFullScale(b.filterOutput(j)[f], cap) * b.swell[j][g] *
                                                 b.envelope[j][g] * s.level * kSampleOutputScale;
        }
    return cap;
}

TEST(BoostScan, FollowsTheVoiceByVoiceBoostToWithinRounding)
{
    const Case cases[] = {
        {1, 1, 20000.0, false},    {1, 128, 20000.0, false}, {2, 37, 30000.0, true},   {5, 127, 8000.0, false},
        {12, 64, 30000.0, true},   {13, 128, 30000.0, false}, {13, 1, 30000.0, true},   {13, 128, 300.0, false},
        // Loud enough to clip at the output, and far past the input limit.
        {13, 128, 200000.0, true}, {7, 99, 1e12, false},
    };
    std::mt19937 random(12);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    auto bufferA = std::make_unique<RunBuffers>();
    auto bufferB = std::make_unique<RunBuffers>();
    RunBuffers& a = *bufferA;
    size_t outputs = 0;
    size_t rounded = 0;
    double worstMemory = 0.0;
    for (const Case& c : cases) {
        for (int repeat = 0; repeat < 20; ++repeat) {
            SCOPED_TRACE(testing::Message() << c.slots << " voices, " << c.frames << " frames, inputs up to "
                                            << c.inputScale << ", repeat " << repeat);
            a.slotCount = c.slots;
            for (int j = 0; j < c.slots; ++j) {
                FilterSlot& s = a.slots[j];
                s = FilterSlot{};
                s.voice = (j * 5) % kNumVoices;
                s.level = 20.0 + 107.0 * (unit(random) + 1.0) / 2.0;
                s.gainMask = c.perFrameGains ? kEveryFrame : kConstant;
                s.boostedThroughout = true;
                // A slow wave plus noise: a filtered voice's output.
                const double phase = unit(random) * 3.0;
                for (int f = 0; f < c.frames; ++f)
                    a.filterOutput(j)[f] = c.inputScale * (0.7 * std::sin(phase + 0.05 * f) + 0.3 * unit(random));
                for (int f = 0; f < kMaxRunFrames; ++f) {
                    a.swell[j][f] = 0.5 + 0.25 * (unit(random) + 1.0);
                    a.envelope[j][f] = 1.2 * (unit(random) + 1.0) / 2.0;
                }
                if (!c.perFrameGains) {
                    a.swell[j][1] = a.swell[j][0];
                    a.envelope[j][1] = a.envelope[j][0];
                }
            }
            *bufferB = a;
            RunBuffers& b = *bufferB;
            std::vector<double> expected(size_t(kNumVoices * kMaxRunFrames));
            const double capIn = unit(random) * 0.5;
            const double capExpected = boostInOrder(a, c.frames, capIn, expected);
            double cap = capIn;
            boostScan(b, c.frames, cap);

            // Relative to full scale, or to the memory where it holds more.
            const double memoryError = std::fabs(cap - capExpected) / std::max(1.0, std::fabs(capExpected));
            worstMemory = std::max(worstMemory, memoryError);
            EXPECT_LE(memoryError, 1e-12);
            for (int j = 0; j < c.slots; ++j) {
                const FilterSlot& s = a.slots[j];
                for (int f = 0; f < c.frames; ++f) {
                    const double want = expected[size_t(j * kMaxRunFrames + f)];
                    const double got = b.out[s.voice][f];
                    ++outputs;
                    if (got == want)
                        continue;
                    // Only where the boost's output rounds to a float, and
                    // then by one step of it.
                    ++rounded;
                    const int g = f & s.gainMask;
                    const double factors = a.swell[j][g] * a.envelope[j][g] * s.level * kSampleOutputScale;
                    const float boosted = float(want / factors);
                    const double step = double(std::nextafter(std::fabs(boosted), INFINITY) - std::fabs(boosted));
                    EXPECT_LE(std::fabs(got - want), step * factors * 1.000001)
                        << "voice " << j << " frame " << f << ": " << got << " vs " << want;
                }
            }
        }
    }
    std::printf("%zu outputs, %zu a float step apart; memory off by at most %.3g of full scale\n", outputs, rounded, worstMemory);
    EXPECT_LT(rounded, outputs / 1000);
}

TEST(BoostScan, PowersAreThoseOfTheRecurrence)
{
    // The frame's decay and every voice's weight come from these.
    EXPECT_EQ(boostscan::kPowers.of[0], 1.0);
    EXPECT_EQ(boostscan::kPowers.of[1], boostscan::kDecay);
    for (int k = 1; k <= boostscan::kMaxPower; ++k)
        EXPECT_NEAR(boostscan::kPowers.of[k], std::pow(600.0 / 601.0, k), 1e-15) << k;
}

}  // namespace
