// The drive's own sine and arc tangent against the C library's, over dense
// and edge-case inputs; and a fingerprint of their bits that every build
// must reproduce.

#include "plugin/DriveMath.h"
#include "plugin/DriveMathLanes.h"
#include "plugin/DriveWide.h"

#include "engine/WideLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using drivemath::driveAtan;
using drivemath::driveSin;

uint64_t bitsOf(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

uint32_t bitsOf(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Distance in units in the last place between two finite doubles of one sign.
int64_t ulpDistance(double a, double b)
{
    auto ordered = [](double v) {
        const int64_t i = int64_t(bitsOf(v));
        return i < 0 ? int64_t(0x8000000000000000ull) - i : i;
    };
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// Inputs where reductions and kernels change hands, and the special values.
std::vector<double> edgeInputs()
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> xs = {0.0,    -0.0,    5e-324,  -5e-324, 2.2250738585072014e-308, 1e-300, 0x1p-27,
                              0x1p-26, 0x1p-25, 0.4375,  0.6875,  1.1875, 2.4375,  0x1p66,  0x1p28,
                              1.79e308, inf,     -inf,    std::nan("")};
    std::vector<double> out;
    for (double x : xs)
        for (double v : {x, std::nextafter(x, inf), std::nextafter(x, -inf)})
            for (double s : {v, -v})
                out.push_back(s);
    // Near multiples of pi/4, where the quarter turns change and the
    // remainder nearly cancels.
    for (int k = 1; k < 200000; k += (k < 100 ? 1 : 97)) {
        double x = double(k) * 0.7853981633974483;
        for (int step = 0; step < 4; ++step) {
            out.push_back(x);
            out.push_back(-x);
            x = std::nextafter(x, inf);
        }
    }
    return out;
}

std::vector<double> denseInputs(double top, int count, uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> uniform(-top, top);
    std::vector<double> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        out.push_back(uniform(random));
    return out;
}

// Every exponent from 2^-40 to 2^70, mantissas at random, both signs.
std::vector<double> spreadInputs(int perExponent, uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::vector<double> out;
    for (int e = -40; e <= 70; ++e)
        for (int i = 0; i < perExponent; ++i) {
            const double x = std::ldexp(mantissa(random), e);
            out.push_back(i % 2 == 0 ? x : -x);
        }
    return out;
}

// The edge cases, then dense values up to top, then every exponent.
std::vector<double> mixedInputs(double top, int dense, int perExponent, uint64_t seed)
{
    std::vector<double> inputs = edgeInputs();
    for (double x : denseInputs(top, dense, seed))
        inputs.push_back(x);
    for (double x : spreadInputs(perExponent, seed + 1))
        inputs.push_back(x);
    return inputs;
}

// The yardstick is glibc's; other C libraries round their own way.
#if defined(__GLIBC__)
#define SKIP_WITHOUT_GLIBC()
#else
#define SKIP_WITHOUT_GLIBC() GTEST_SKIP() << "compared with glibc's functions only"
#endif

TEST(DriveMath, SineRoundsToTheCLibrarysFloat)
{
    SKIP_WITHOUT_GLIBC();
    struct Case {
        const char* name;
        std::vector<double> inputs;
    };
    std::vector<Case> cases = {{"edges", edgeInputs()},
                               {"one turn", denseInputs(6.3, 1000000, 1)},
                               {"full scale", denseInputs(6.481 * 32768.0, 1000000, 2)},
                               {"far out", denseInputs(0x1p28, 500000, 3)},
                               {"every exponent", spreadInputs(3000, 4)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int mismatches = 0;
        for (double x : c.inputs) {
            if (!(std::fabs(x) < 0x1p28) && std::isfinite(x))
                continue;  // beyond the exact range the builds agree, not the libraries
            const float ours = float(driveSin(x));
            const float theirs = float(std::sin(x));
            const bool same = std::isnan(theirs) ? std::isnan(ours) : bitsOf(ours) == bitsOf(theirs);
            if (!same && ++mismatches <= 5)
                ADD_FAILURE() << "sin(" << std::hexfloat << x << ") = " << ours << ", not " << theirs;
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(DriveMath, ArcTangentIsWithinOneUnitInTheLastPlace)
{
    SKIP_WITHOUT_GLIBC();
    struct Case {
        const char* name;
        std::vector<double> inputs;
    };
    std::vector<Case> cases = {{"edges", edgeInputs()},
                               {"drive range", denseInputs(50.0, 1000000, 5)},
                               {"reduction bands", denseInputs(3.0, 1000000, 6)},
                               {"every exponent", spreadInputs(3000, 7)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t worst = 0;
        for (double x : c.inputs) {
            const double ours = driveAtan(x);
            const double theirs = std::atan(x);
            if (std::isnan(theirs)) {
                EXPECT_TRUE(std::isnan(ours)) << x;
                continue;
            }
            ASSERT_EQ(std::signbit(ours), std::signbit(theirs)) << std::hexfloat << x;
            worst = std::max(worst, ulpDistance(ours, theirs));
        }
        EXPECT_LE(worst, 1);
    }
}

// Arc tangents two at a time (the drive over a run) give the bits of one at
// a time.
TEST(DriveMath, PairedArcTangentsGiveTheBitsOfSingleValues)
{
    std::vector<double> inputs = edgeInputs();
    for (double x : denseInputs(6.481 * 65536.0, 300000, 10))
        inputs.push_back(x);
    for (double x : denseInputs(4.0, 300000, 11))
        inputs.push_back(x);
    for (double x : spreadInputs(500, 12))
        inputs.push_back(x);
    int mismatches = 0;
    for (size_t i = 0; i + 1 < inputs.size(); i += 2) {
        alignas(16) double atans[2];
        _mm_store_pd(atans, drivemath::pair::driveAtan(_mm_set_pd(inputs[i + 1], inputs[i])));
        for (int lane = 0; lane < 2; ++lane) {
            const double x = inputs[i + size_t(lane)];
            const bool bothNaN = std::isnan(driveAtan(x)) && std::isnan(atans[lane]);
            if (bitsOf(atans[lane]) != bitsOf(driveAtan(x)) && !bothNaN && ++mismatches <= 5)
                ADD_FAILURE() << std::hexfloat << x << ": " << atans[lane] << " vs " << driveAtan(x);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// A stretch of values, each kernel only where the quarter turn needs it,
// gives the bits of one at a time, also with far-out values and ones that
// are not numbers among them.
TEST(DriveMath, StretchesOfSinesGiveTheBitsOfSingleValues)
{
    const std::vector<double> inputs = mixedInputs(65536.0, 200000, 500, 13);
    int mismatches = 0;
    double out[drivemath::pair::kSineStretch];
    // As they stand, and as the drive scales them.
    for (double scale : {1.0, 6.481}) {
        for (size_t at = 0; at + 1 < inputs.size(); at += drivemath::pair::kSineStretch) {
            const int count = int(std::min<size_t>(drivemath::pair::kSineStretch, inputs.size() - at)) & ~1;
            drivemath::pair::driveSinStretchOf<__m128d>(inputs.data() + at, scale, out, count);
            for (int i = 0; i < count; ++i) {
                const double x = scale * inputs[at + size_t(i)];
                const double expected = driveSin(x);
                const bool bothNaN = std::isnan(expected) && std::isnan(out[i]);
                if (bitsOf(out[i]) != bitsOf(expected) && !bothNaN && ++mismatches <= 5)
                    ADD_FAILURE() << std::hexfloat << x << ": " << out[i] << " vs " << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The settled drive four lanes at a time (where the processor can) gives
// the bits of two at a time: over stretches of every even length, with
// far-out values, zeros and values that are not numbers among them.
TEST(DriveMath, TheFourLaneDriveGivesTheBitsOfTheTwoLaneOne)
{
    if (!widelanes::available())
        GTEST_SKIP() << "this processor has no AVX";
    const std::vector<double> inputs = mixedInputs(40000.0, 200000, 200, 15);
    int mismatches = 0;
    const double curve = 0.0009000081;
    const double curveAtan = drivemath::driveAtan(curve);
    int count = 2;
    for (size_t at = 0; at + 64 <= inputs.size(); at += size_t(count)) {
        count = count % 64 + 2;  // 2, 4, ... 64, 2, ...
        std::vector<double> two(inputs.begin() + long(at), inputs.begin() + long(at) + count);
        std::vector<double> four = two;
        drivemath::pair::settledDriveOf<__m128d>(curve, curveAtan, 0.5, two.data(), count);
        drivewide::settledDrive(curve, curveAtan, 0.5, four.data(), count);
        for (int i = 0; i < count; ++i)
            if (bitsOf(two[size_t(i)]) != bitsOf(four[size_t(i)]) && !(std::isnan(two[size_t(i)]) && std::isnan(four[size_t(i)])) &&
                ++mismatches <= 5)
                ADD_FAILURE() << std::hexfloat << inputs[at + size_t(i)] << ": " << two[size_t(i)] << " vs "
                              << four[size_t(i)];
    }
    EXPECT_EQ(mismatches, 0);
}

// The same inputs give the same bits in every build (the Windows build
// runs this under Wine): a fingerprint made natively.
TEST(DriveMath, EveryBuildComputesTheSameBits)
{
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            hash ^= (v >> (8 * i)) & 0xFF;
            hash *= 1099511628211ull;
        }
    };
    // Inputs from the generator's raw bits alone, which every library
    // produces alike.
    std::mt19937_64 random(8);
    for (int i = 0; i < 400000; ++i) {
        const uint64_t r = random();
        const double unit = double(r >> 11) * 0x1p-53;
        const double x = i % 2 == 0 ? (unit - 0.5) * (6.481 * 65536.0) : std::ldexp(unit + 0.5, int(r & 63) - 30);
        mix(bitsOf(driveSin(x)));
        mix(bitsOf(driveAtan(x * 0.0009095)));
    }
    EXPECT_EQ(hash, 0xfe00050bce392b87ull) << std::hex << hash;
}

}  // namespace
