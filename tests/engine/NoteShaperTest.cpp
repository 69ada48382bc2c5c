// The voice filter's design and set-up, and the shared bass boost.

#include "engine/NoteShaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <thread>

namespace {

// Gain of the biquad at frequency hz.
double magnitudeAt(const NoteShaper& s, double hz, double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * 3.141592653589793 * hz / rate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs((s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2));
}

TEST(NoteShaper, FilterIsAStableLowPassFromThreeHertzToTwelveKilohertzAtEveryRate)
{
    const double rates[] = {22050, 44100, 48000, 88200, 96000, 192000};
    const double cutoffs[] = {3.0 - 0.017 * 2.0, 3.0, 150.0, 280.0, 2000.0, 12000.0};
    for (double rate : rates) {
        for (double c : cutoffs) {
            SCOPED_TRACE(testing::Message() << "rate " << rate << " cutoff " << c);
            NoteShaper s;
            s.designFilter(c, rate);
            EXPECT_EQ(s.damping, 1.4);
            EXPECT_EQ(s.b1, 2.0 * s.b0);
            EXPECT_EQ(s.b2, s.b0);
            // Poles strictly inside the unit circle (the stability triangle).
            EXPECT_LT(std::fabs(s.a2), 1.0);
            EXPECT_LT(std::fabs(s.a1), 1.0 + s.a2);
            // Unity at DC, a falling response above the cutoff.
            EXPECT_NEAR(magnitudeAt(s, 0.0, rate), 1.0, 1e-6);
            if (c * 8.0 < rate / 2.0) {
                EXPECT_LT(magnitudeAt(s, c * 8.0, rate), 0.1);
            }
        }
    }
}

TEST(NoteShaper, SetUpStartsTheFilterAtTheAttackCutoffAndKeepsTheReleaseStartWhenAsked)
{
    struct Case {
        float attack;
        double cutoff;
    };
    const Case cases[] = {{0.0f, 2000.0}, {0.5f, 7000.0}, {1.0f, 12000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attack);
        NoteShaper s;
        s.attack = c.attack;
        s.inPrev1 = s.inPrev2 = s.outPrev1 = s.outPrev2 = 123.0;
        s.releaseStart = 77.0;
        s.resetFadingFilter(0.0, 44100.0);
        EXPECT_EQ(s.cutoff, c.cutoff);
        EXPECT_EQ(s.releaseStart, 77.0);
        EXPECT_EQ(s.inPrev1 + s.inPrev2 + s.outPrev1 + s.outPrev2, 0.0);
        NoteShaper reference;
        reference.designFilter(c.cutoff, 44100.0);
        EXPECT_EQ(s.b0, reference.b0);
        EXPECT_EQ(s.a1, reference.a1);
        EXPECT_EQ(s.a2, reference.a2);

        // Without the filter part only the release start moves.
        s.cutoff = 5.0;
        s.outPrev1 = 9.0;
        s.initNoteShaper(44100.0f, 24000.0, 0.0, false);
        EXPECT_EQ(s.releaseStart, 24000.0);
        EXPECT_EQ(s.cutoff, 5.0);
        EXPECT_EQ(s.outPrev1, 9.0);
        s.initNoteShaper(48000.0f, 0.0, 0.0, true);
        EXPECT_EQ(s.releaseStart, 0.0);
        EXPECT_EQ(s.cutoff, c.cutoff);
        EXPECT_EQ(s.outPrev1, 0.0);
    }
}

TEST(NoteShaper, BassBoostFollowsItsSharedMemoryAndClips)
{
    // Whatever earlier calls left: one call of 0 shows the memory m, as the
    // result is 3 m (unclipped while m is small, which we make sure of).
    for (int i = 0; i < 20000; ++i)
        NoteShaper::BassBoosta(0.0);
    const double m = NoteShaper::BassBoosta(0.0) / 3.0;
    ASSERT_LT(std::fabs(m), 1e-6);

    const double x = 0.25;
    const double cap = (x + 600.0 * m) / 601.0;
    EXPECT_DOUBLE_EQ(NoteShaper::BassBoosta(x), x + 3.0 * cap);

    // Clipping to [-1, 1], the ends themselves included.
    EXPECT_EQ(NoteShaper::BassBoosta(5.0), 1.0);
    EXPECT_EQ(NoteShaper::BassBoosta(-5.0), -1.0);
    for (int i = 0; i < 20000; ++i)
        NoteShaper::BassBoosta(0.0);
    EXPECT_LT(NoteShaper::BassBoosta(0.9), 1.0);  // 0.9 plus a little memory
    EXPECT_LE(NoteShaper::BassBoosta(1e9), 1.0);
}

TEST(NoteShaper, BassBoostMemoryNeverTakesANonFiniteValue)
{
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max(),
                          -std::numeric_limits<double>::max()};
    for (double x : bad) {
        SCOPED_TRACE(x);
        const double out = NoteShaper::BassBoosta(x);
        EXPECT_TRUE(std::isfinite(out));
        EXPECT_LE(std::fabs(out), 1.0);
        // What follows still boosts ordinary signals: the memory stayed a number.
        for (int i = 0; i < 20000; ++i)
            NoteShaper::BassBoosta(0.0);
        const double after = NoteShaper::BassBoosta(0.0);
        EXPECT_TRUE(std::isfinite(after));
        EXPECT_LT(std::fabs(after), 1e-3);
    }
}

TEST(NoteShaper, BassBoostIsSharedSafelyBetweenAudioThreadsOfTwoInstances)
{
    // Under ThreadSanitizer this shows that the shared memory is no data race.
    auto run = [](double x) {
        for (int i = 0; i < 100000; ++i)
            EXPECT_LE(std::fabs(NoteShaper::BassBoosta(x * (i % 7 - 3))), 1.0);
    };
    std::thread a(run, 0.1);
    std::thread b(run, -0.2);
    a.join();
    b.join();
}

}  // namespace
