// The 16 parameters as the host and the editor see them.

#include "plugin/PluginFixture.h"

#include <cstring>
#include <string>

class Parameters : public PluginFixture {};

// The table holds what a freshly constructed plug-in reports before any setParameter call. Two
// entries share the name "Portam.": 9 is a percentage and 12 a switch-like "e" value, so the
// index, not the name, identifies a parameter.
TEST_F(Parameters, NamesLabelsAndDefaultDisplays)
{
    struct Case {
        VstInt32 index;
        const char* name;
        const char* label;
        const char* display;
    };
    const Case cases[] = {
        {0, "Release", "s", "0.4200"}, {1, "Low", "%", "100"},   {2, "Mid", "%", "85"},
        {3, "High", "%", "100"},       {4, "Attack", "e", "7"},   {5, "Lo FQ", "e", "21"},
        {6, "Hi FQ", "e", "20"},       {7, "Gain", "%", "0"},     {8, "Strum", "%", "15"},
        {9, "Portam.", "%", "34"},     {10, "Thirds", "e", "0"},  {11, "Hammer", "e", "0"},
        {12, "Portam.", "e", "0"},     {13, "Human.", "%", "10"}, {14, "", "%", "10"},
        {15, "Dynamics", "%", "40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        char text[64] = "";
        fx->getParameterName(c.index, text);
        EXPECT_STREQ(text, c.name);
        fx->getParameterLabel(c.index, text);
        EXPECT_STREQ(text, c.label);
        fx->getParameterDisplay(c.index, text);
        EXPECT_STREQ(text, c.display);
    }
    // Parameter 14 is named by an empty string, and the loop's buffer starts empty, so there a
    // getter that wrote nothing would pass. Preloading the buffer shows that the terminator really
    // is written.
    char named[16] = "host text";
    fx->getParameterName(14, named);
    EXPECT_STREQ(named, "");  // an empty name, not the host's leftovers
    // Past the last parameter the two getters differ: the name getter leaves the buffer alone,
    // while the display getter writes an empty string.
    char untouched[16] = "keep";
    fx->getParameterName(16, untouched);
    EXPECT_STREQ(untouched, "keep");
    fx->getParameterDisplay(20, untouched);
    EXPECT_STREQ(untouched, "");
}

TEST_F(Parameters, ValuesAreStoredPushedAndReadBack)
{
    struct Case {
        VstInt32 index;
        float value;
        float readBack;
    };
    // Parameters 10 to 12 hold whole numbers, cut towards zero: 0.99 reads back as 0, 1.7 as 1 and
    // -2.5 as -2. Indexes 16 and -1 lie outside the range and read back 0. Parameter 10 is set
    // twice, so the checks below see the later 1.
    const Case cases[] = {
        {10, 0.99f, 0.0f}, {10, 1.0f, 1.0f}, {11, 1.7f, 1.0f}, {12, -2.5f, -2.0f},
        {7, 0.5f, 0.5f},   {0, 0.9f, 0.9f},  {16, 1.0f, 0.0f}, {-1, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        fx->setParameter(c.index, c.value);
        EXPECT_EQ(fx->getParameter(c.index), c.readBack);
    }
    EXPECT_FLOAT_EQ(fx->engine->gain, 0.5f);
    // The expected value is the widened float, because double(0.9f) differs from 0.9 by far more
    // than this comparison allows.
    EXPECT_DOUBLE_EQ(fx->engine->release, double(0.9f));
    EXPECT_EQ(fx->programs[0].values.getInt(10), 1);
    EXPECT_FLOAT_EQ(fx->programs[0].values.getFloat(4), 0.5f);  // Gain's storage slot
    EXPECT_FLOAT_EQ(fx->programs[1].values.getFloat(4), 0.0f);

    fx->setParameter(4, 0.6f);
    fx->setParameter(3, 0.25f);
    for (const Voice& v : fx->engine->polyPhony.voices)
        EXPECT_FLOAT_EQ(v.shaper.attack, 0.6f);
    EXPECT_DOUBLE_EQ(fx->engine->eqHolder->eqState->highGain, 0.25);

    // Even a status channel or a stray index pushes every value.
    fx->engine->gain = 0.0f;
    // Zeroing the engine's gain behind the plug-in's back means that only a fresh push can bring
    // 0.5 back. It is zeroed again before the second call, or that check would pass on the first
    // call's push.
    fx->setParameter(100, 2.5f);
    EXPECT_FLOAT_EQ(fx->engine->gain, 0.5f);
    fx->engine->gain = 0.0f;
    fx->setParameter(50, 1.0f);
    EXPECT_FLOAT_EQ(fx->engine->gain, 0.5f);
}

TEST_F(Parameters, ValuesSetWhileSuspendedAreKept)
{
    // A host restores the project before it resumes the plug-in.
    fx->suspend();
    fx->setParameter(7, 0.75f);
    EXPECT_FLOAT_EQ(fx->getParameter(7), 0.75f);
    EXPECT_FLOAT_EQ(fx->engine->gain, 0.75f);
    // Programs still change only while running (only the constructor asks).
    fx->setProgram(0);
    EXPECT_FLOAT_EQ(fx->getParameter(7), 0.75f);
}

TEST_F(Parameters, HostileValuesConvertSafely)
{
    // 1e30 is finite but far beyond a 32-bit integer, so it tests the whole-number parameters and
    // the display text differently from NaN and infinity.
    const float wild[] = {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()};
    for (float value : wild) {
        SCOPED_TRACE(value);
        for (VstInt32 index = 0; index < 16; ++index) {
            fx->setParameter(index, value);
            char text[64];
            fx->getParameterDisplay(index, text);
            EXPECT_LE(std::strlen(text), 8u);
        }
        // All 16 parameters hold the wild value by now, so the block renders with them in
        // combination.
        render(256);
    }
}

TEST_F(Parameters, NonFiniteValuesKeepTheLastFiniteOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (VstInt32 index = 0; index < 16; ++index) {
        // The whole-number parameters would cut 0.625 to 0, so they get 1 instead. Both values are
        // exact in binary, which lets the checks below use plain equality.
        fx->setParameter(index, index >= 10 && index <= 12 ? 1.0f : 0.625f);
        const float kept = fx->getParameter(index);
        char shown[64];
        fx->getParameterDisplay(index, shown);
        for (float value : {nan, inf, -inf}) {
            SCOPED_TRACE(testing::Message() << "parameter " << index << " = " << value);
            fx->setParameter(index, value);
            EXPECT_EQ(fx->getParameter(index), kept);
            // The stored program is checked as well as the getter; kParameterSlot turns the
            // parameter index into its storage slot.
            EXPECT_EQ(fx->programs[0].values.asFloat(kParameterSlot[index]), kept);
            char text[64];
            fx->getParameterDisplay(index, text);
            EXPECT_STREQ(text, shown);
        }
    }
    // What reaches the engine is the kept value too.
    EXPECT_EQ(fx->engine->eqHolder->eqState->lowGain, double(0.625f));
    EXPECT_EQ(fx->engine->gain, 0.625f);
    EXPECT_EQ(fx->engine->polyPhony.voices[12].shaper.hiFq, 0.625f);
}

TEST_F(Parameters, ProgramNames)
{
    char text[64];
    EXPECT_TRUE(fx->getProgramNameIndexed(0, 127, text));
    EXPECT_STREQ(text, "");
    // Known text in the buffer shows that a refused index, 128 or -1, leaves it untouched.
    std::strcpy(text, "unchanged");
    EXPECT_FALSE(fx->getProgramNameIndexed(0, 128, text));
    EXPECT_FALSE(fx->getProgramNameIndexed(0, -1, text));
    EXPECT_STREQ(text, "unchanged");

    // The text has 29 characters and only the first 24 are kept, so it reads back as "A name of
    // thirty charact".
    char name[] = "A name of thirty characters!!";
    fx->setProgramName(name);
    fx->getProgramName(text);
    EXPECT_EQ(std::string(text), std::string(name, 24));
}
