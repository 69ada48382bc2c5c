// The output chain by its properties: equaliser, drive and echo.

#include "plugin/OutputChain.h"

#include "engine/EngineTables.h"
#include "engine/EqHolder.h"
#include "plugin/cwaveguide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>

namespace {

constexpr double kPi = 3.141592653589793;

// Sets only the two split factors, 2 sin(pi f / rate), for 1000 and 2600 Hz; at 44100 these are
// about 0.142 and 0.368. The gains stay as EqHolder creates them, and a test that needs others
// must set them itself.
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
        // The filter starts from silence and approaches the steady value over many frames, so only
        // the last of the 20000 outputs is compared.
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
    // The sine and the five-step stair repeat at different lengths, so an output late by any other
    // number of frames would not match.
    for (int i = 0; i < 64; ++i)
        in[i] = std::sin(i * 0.7) * 3000.0 + (i % 5) * 100.0;
    for (int i = 0; i < 64; ++i) {
        const double q = equalise(*eq, in[i]);
        // A new equaliser has an empty history, so the first three outputs are 0, and output 3 is
        // input 0. The gains are never set here: the test relies on EqHolder starting with all
        // three at 1.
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
    // The curve is state in the holder and moves towards its target with each call, so the first
    // output is not yet the settled one; ten calls are enough.
    double q = 0.0;
    for (int i = 0; i < 10; ++i)
        q = drive(*settled, 1.0, 1000.0);
    EXPECT_NEAR(settled->driveCurve, 0.0009095, 1e-6);
    EXPECT_NEAR(q, 3286.0, 20.0);
    // Odd: a negative input gives the mirrored output.
    auto a = makeEq(44100.0), b = makeEq(44100.0);
    // Each sign gets a new holder. With a shared one the second call would run on a curve already
    // moved by the first, and the two outputs would differ.
    EXPECT_NEAR(drive(*a, 0.7, 500.0), -drive(*b, 0.7, -500.0), 1e-9);
}

TEST(Echo, ImpulseRepeatsAtTheDelayWithFeedbackGain)
{
    struct Case {
        double amount;
        int delay;
    };
    // The delay is 2800 frames times the amount: 0.1 gives 280 and 0.5 gives 1400.
    const Case cases[] = {{1.0, 2800}, {0.1, 280}, {0.5, 1400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        auto line = std::make_unique<cwaveguide>();
        std::vector<double> out;
        // Three delays and ten frames take in the second repeat at twice the delay. The dry
        // impulse passes at once, the first repeat is 0.32 and the second 0.32 * 0.32 = 0.1024.
        for (int i = 0; i < 3 * c.delay + 10; ++i)
            out.push_back(echo(*line, c.amount, i == 0 ? 1.0 : 0.0));
        EXPECT_DOUBLE_EQ(out[0], 1.0);
        EXPECT_NEAR(out[c.delay], 0.32, 1e-6);
        EXPECT_NEAR(out[2 * c.delay], 0.32 * 0.32, 1e-6);
        EXPECT_NEAR(out[c.delay - 1], 0.0, 1e-6);
        // These delays are whole frames, so reading between samples must not spread the impulse
        // onto the frames beside it.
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
    // The ring holds 10000 frames, so the write index goes from 9998 to 9999 on this call and back
    // to 0 on the next.
    EXPECT_EQ(line->writeIndex, 9999);
    echo(*line, 0.5, 0.0);
    EXPECT_EQ(line->writeIndex, 0);

    // 3.6 asks for 10080 frames, just more than the ring holds. NaN fails every comparison, so a
    // clamp has to be written to catch it, and 1e30 or infinity cannot be turned into an index at
    // all.
    const double wild[] = {-1.0, 3.6, 1e30, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()};
    for (double amount : wild) {
        SCOPED_TRACE(amount);
        auto fresh = std::make_unique<cwaveguide>();
        fresh->writeIndex = 100;
        const double y = echo(*fresh, amount, 1.0);
        EXPECT_TRUE(std::isfinite(y));
        // Even with a wild amount the call counts as one frame.
        EXPECT_EQ(fresh->writeIndex, 101);
    }
}

TEST(Equaliser, NoRateLiftsTheSignalAboveItsOwnLevel)
{
    // The worst inputs for a one-pole chain: a tone at half the rate, and
    // noise. The bands of a stable split never add up to more than three
    // times the input, whatever the gains between 0 and 1.
    struct Gains {
        double low, mid, high;
    };
    const Gains gainSets[] = {{1.0, 0.85, 1.0}, {1.0, 0.85, 0.0}, {1.0, 0.0, 1.0}, {0.0, 0.0, 1.0}};
    for (float rate : {8000.0f, 11025.0f, 16000.0f, 22050.0f, 44100.0f, 192000.0f}) {
        for (const Gains& g : gainSets) {
            for (bool noise : {false, true}) {
                SCOPED_TRACE(testing::Message() << rate << " Hz, gains " << g.low << "/" << g.mid << "/" << g.high
                                                << (noise ? ", noise" : ", half-rate tone"));
                // A new equaliser for each of the 48 runs, so the state of a loud run cannot
                // colour the next.
                EqHolder eq;
                // The low rates are the hard ones. The plain formula in makeEq gives about 1.7 for
                // the upper split at 8000 Hz, and a one-pole step with a factor above 1 overshoots
                // its input. That is why the setup under test is initEqState.
                initEqState(*eq.eqState, rate);
                eq.eqState->lowGain = g.low;
                eq.eqState->midGain = g.mid;
                eq.eqState->highGain = g.high;
                uint32_t seed = 1;
                double loudest = 0.0;
                for (int i = 0; i < 20000; ++i) {
                    // Unsigned arithmetic wraps by definition, so the noise is the same on every
                    // platform.
                    seed = seed * 1664525u + 1013904223u;
                    // The upper 16 bits are brought into -1000 to 1000: 65535 % 2001 is 1503,
                    // which gives 503. The cast to a signed type comes before the subtraction, or
                    // small values would wrap to huge ones.
                    const double s = noise ? double(int32_t(seed >> 16) % 2001 - 1000) : (i % 2 ? 1000.0 : -1000.0);
                    loudest = std::max(loudest, std::fabs(equalise(eq, s)));
                }
                // Three bands of an input that peaks at 1000 can reach 3000 at most.
                EXPECT_LE(loudest, 3000.0);
            }
        }
    }
}

TEST(OutputChain, AStageThatTurnsNonFiniteStartsAgainFromSilence)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    enum Stage { None, Equaliser, Drive, Echo };
    struct Case {
        const char* what;
        std::function<void(EqHolder&, cwaveguide&)> poison;
        int32_t echoed;  // frames the echo ran in the block
        Stage restarted;
    };
    // Each case spoils one value and names the one stage that must restart. The frames echoed
    // decide which part of the ring is looked at: with the write index at 100, one frame means
    // only slot 99, while 512 frames reach back over the end to slot 9588. So slot 9990 is found
    // and slot 5000 is not.
    const Case cases[] = {
        {"all finite", [](EqHolder&, cwaveguide&) {}, 512, None},
        {"low pole", [=](EqHolder& e, cwaveguide&) { e.eqState->lowPoles[3] = nan; }, 512, Equaliser},
        {"high pole", [=](EqHolder& e, cwaveguide&) { e.eqState->highPoles[1] = inf; }, 0, Equaliser},
        {"history", [=](EqHolder& e, cwaveguide&) { e.eqState->history[2] = -inf; }, 0, Equaliser},
        {"drive curve", [=](EqHolder& e, cwaveguide&) { e.driveCurve = nan; }, 0, Drive},
        {"ring, written this block", [=](EqHolder&, cwaveguide& l) { l.buffer[l.writeIndex - 1] = float(nan); }, 1,
         Echo},
        {"ring, written across its end", [=](EqHolder&, cwaveguide& l) { l.buffer[9990] = float(inf); }, 512, Echo},
        // Not written in this block: the frame that reads it writes it.
        {"ring, not written this block", [=](EqHolder&, cwaveguide& l) { l.buffer[5000] = float(nan); }, 512, None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EqHolder eq;
        initEqState(*eq.eqState, 44100.0f);
        auto line = std::make_unique<cwaveguide>();
        // Running the whole chain leaves real, non-zero values in every stage, so that a restart
        // to zero can be told from a stage that was left alone.
        for (int i = 0; i < 600; ++i)
            echo(*line, 0.1, drive(eq, 0.5, equalise(eq, 1000.0 * std::sin(i * 0.3))));
        line->writeIndex = 100;  // the last block wrote 9588..9999 and 0..99
        c.poison(eq, *line);
        // The copies are taken after the poison, so a stage that must not restart is expected to
        // keep even the bad value.
        const EqState before = *eq.eqState;
        const double curveBefore = eq.driveCurve;
        const auto ringBefore = std::make_unique<cwaveguide>(*line);

        restartNonFiniteStages(eq, *line, c.echoed);

        // history[0] is not poisoned in any case. Its being 0 shows that a restart clears the
        // whole state and not just the bad value.
        const bool eqZero = eq.eqState->lowPoles[3] == 0.0 && eq.eqState->highPoles[1] == 0.0 &&
                            eq.eqState->history[2] == 0.0 && eq.eqState->history[0] == 0.0;
        EXPECT_EQ(eqZero, c.restarted == Equaliser);
        if (c.restarted != Equaliser) {
            // Bytes are compared, since a NaN never equals itself.
            EXPECT_EQ(std::memcmp(eq.eqState->lowPoles, before.lowPoles, sizeof before.lowPoles), 0);
            EXPECT_EQ(std::memcmp(eq.eqState->history, before.history, sizeof before.history), 0);
        }
        // A restarted drive has its curve at 0 and its settled flag down. Both are needed, as a
        // curve at 0 has yet to move to its target again.
        EXPECT_EQ(eq.driveCurve == 0.0 && !eq.driveSettled, c.restarted == Drive);
        if (c.restarted != Drive) {
            EXPECT_EQ(std::memcmp(&eq.driveCurve, &curveBefore, sizeof curveBefore), 0);
        }
        const bool ringSilent =
            std::all_of(std::begin(line->buffer), std::end(line->buffer), [](float x) { return x == 0.0f; });
        // One bad frame among those just written empties the whole ring, and nothing short of that
        // may touch it.
        EXPECT_EQ(ringSilent, c.restarted == Echo);
        if (c.restarted != Echo) {
            EXPECT_EQ(std::memcmp(line->buffer, ringBefore->buffer, sizeof line->buffer), 0);
        }
        // The write index stays put even when the ring is emptied, so the echo carries on from the
        // same place.
        EXPECT_EQ(line->writeIndex, 100);
    }
}
