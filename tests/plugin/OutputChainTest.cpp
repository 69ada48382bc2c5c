// The output chain by its properties: equaliser, drive and echo.

#include "plugin/OutputChain.h"

#include "engine/EqHolder.h"
#include "plugin/cwaveguide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr double kPi = 3.141592653589793;

std::unique_ptr<EqHolder> makeEq(double rate)
{
    auto eq = std::make_unique<EqHolder>();
    const double r = std::trunc(rate);
    eq->eqState->lowFreq = 2.0 * std::sin(kPi * 1000.0 / r);
    eq->eqState->highFreq = 2.0 * std::sin(kPi * 2600.0 / r);
    return eq;
}

}  // namespace

TEST(Equaliser, PassesDcAtUnityGainsAndWeighsTheBands)
{
    struct Case {
        double low, mid, high;
        double expectedDcGain;  // DC lives in the low band only
    };
    const Case cases[] = {{1.0, 1.0, 1.0, 1.0}, {0.5, 1.0, 1.0, 0.5}, {1.0, 0.0, 0.0, 1.0}, {0.0, 1.0, 1.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        auto eq = makeEq(44100.0);
        eq->eqState->lowGain = c.low;
        eq->eqState->midGain = c.mid;
        eq->eqState->highGain = c.high;
        double q = 0.0;
        for (int i = 0; i < 20000; ++i)
            q = equalise(*eq, 1000.0);
        EXPECT_NEAR(q, 1000.0 * c.expectedDcGain, 0.01);
    }
}

TEST(Equaliser, UnityGainsGiveTheInputThreeFramesLate)
{
    // With all gains 1 the bands sum to the delayed input exactly: l + m + h = d.
    auto eq = makeEq(48000.0);
    double in[64];
    for (int i = 0; i < 64; ++i)
        in[i] = std::sin(i * 0.7) * 3000.0 + (i % 5) * 100.0;
    for (int i = 0; i < 64; ++i) {
        const double q = equalise(*eq, in[i]);
        EXPECT_NEAR(q, i >= 3 ? in[i - 3] : 0.0, 1e-6);
    }
}

TEST(Drive, SaturatesLoudSignalsAndLeavesGainZeroAlone)
{
    auto eq = makeEq(44100.0);
    // Gain 0: the dry signal.
    EXPECT_DOUBLE_EQ(drive(*eq, 0.0, 0.25), 0.25);
    // Once the curve has settled, full drive of a steady 1000 gives about 3286.
    auto settled = makeEq(44100.0);
    double q = 0.0;
    for (int i = 0; i < 10; ++i)
        q = drive(*settled, 1.0, 1000.0);
    EXPECT_NEAR(settled->driveCurve, 0.0009095, 1e-6);
    EXPECT_NEAR(q, 3286.0, 20.0);
    // Odd: a negative input gives the mirrored output.
    auto a = makeEq(44100.0), b = makeEq(44100.0);
    EXPECT_NEAR(drive(*a, 0.7, 500.0), -drive(*b, 0.7, -500.0), 1e-9);
}

TEST(Echo, ImpulseRepeatsAtTheDelayWithFeedbackGain)
{
    struct Case {
        double amount;
        int delay;
    };
    const Case cases[] = {{1.0, 2800}, {0.1, 280}, {0.5, 1400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        auto line = std::make_unique<cwaveguide>();
        std::vector<double> out;
        for (int i = 0; i < 3 * c.delay + 10; ++i)
            out.push_back(echo(*line, c.amount, i == 0 ? 1.0 : 0.0));
        EXPECT_DOUBLE_EQ(out[0], 1.0);
        EXPECT_NEAR(out[c.delay], 0.32, 1e-6);
        EXPECT_NEAR(out[2 * c.delay], 0.32 * 0.32, 1e-6);
        EXPECT_NEAR(out[c.delay - 1], 0.0, 1e-6);
        EXPECT_NEAR(out[c.delay + 1], 0.0, 1e-6);
    }
}

TEST(Echo, WrapsTheRingAndClampsAnyAmount)
{
    auto line = std::make_unique<cwaveguide>();
    line->writeIndex = 9998;  // read neighbours cross the end of the ring
    line->buffer[9999] = 1.0f;
    line->buffer[0] = 2.0f;
    EXPECT_TRUE(std::isfinite(echo(*line, 0.0001, 0.0)));
    EXPECT_EQ(line->writeIndex, 9999);
    echo(*line, 0.5, 0.0);
    EXPECT_EQ(line->writeIndex, 0);

    const double wild[] = {-1.0, 3.6, 1e30, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()};
    for (double amount : wild) {
        SCOPED_TRACE(amount);
        auto fresh = std::make_unique<cwaveguide>();
        fresh->writeIndex = 100;
        const double y = echo(*fresh, amount, 1.0);
        EXPECT_TRUE(std::isfinite(y));
        EXPECT_EQ(fresh->writeIndex, 101);
    }
}
