// The plug-in's entry, identity and lifecycle, seen from a host.

#include "plugin/PluginHost.h"

#include "engine/ZendrasilMaster.h"
#include "platform/PlatformTesting.h"
#include "plugin/ZendrasilGuitar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

using namespace testhost;

namespace {

// The host side sees only an AEffect, whose object pointer is untyped. It is turned back into the
// AudioEffect base first and only then cast down to the plug-in class, because a void pointer may
// only return to the type it was stored as. The cast is unchecked, so use this only on effects
// made by this plug-in.
ZendrasilGuitar* guitarOf(AEffect* e)
{
    return static_cast<ZendrasilGuitar*>(static_cast<AudioEffect*>(e->object));
}

// Asks for one text through the dispatcher, as a host does. The op must write a terminated string
// that fits 80 bytes.
std::string textOf(AEffect* e, EffOp op)
{
    char buffer[80];
    // Filled with 'x' rather than zeros, so a text written without its terminator shows up in the
    // comparison instead of ending by luck on a zero.
    std::memset(buffer, 'x', sizeof buffer);
    call(e, op, 0, 0, buffer);
    return buffer;
}

}  // namespace

TEST(ZendrasilGuitar, EntryAnswersOnlyAVst2Host)
{
    // A refusal is a null return, so there is no effect to close for these two calls.
    EXPECT_EQ(VSTPluginMain(oldHost), nullptr);
    EXPECT_EQ(VSTPluginMain(nullptr), nullptr);

    AEffect* e = VSTPluginMain(callback);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->magic, kEffectMagic);
    // The close op ends the effect's life; e must not be touched after it.
    call(e, EffOp::close);
}

TEST(ZendrasilGuitar, IdentityAndCapabilities)
{
    AEffect* e = VSTPluginMain(callback);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->numInputs, 0);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->numParams, 16);
    EXPECT_EQ(e->numPrograms, 0);
    EXPECT_EQ(e->uniqueID, kUniqueId);
    EXPECT_TRUE(e->flags & effFlags::isSynth);
    EXPECT_TRUE(e->flags & effFlags::canReplacing);
    // Without the chunk flag a host saves and restores the parameters one by one instead of asking
    // for a block of data.
    EXPECT_FALSE(e->flags & effFlags::programChunks);
    EXPECT_FALSE(e->flags & effFlags::canDoubleReplacing);

    EXPECT_EQ(textOf(e, EffOp::getEffectName), "Zendrasil R Z112");
    EXPECT_EQ(textOf(e, EffOp::getVendorString), "Valdrecht Software");
    EXPECT_EQ(textOf(e, EffOp::getProductString), "ZEZu Zezadove Rezudi Vozir");
    EXPECT_EQ(call(e, EffOp::getVendorVersion), 112);
    EXPECT_EQ(call(e, EffOp::getVstVersion), 2400);
    EXPECT_EQ(call(e, EffOp::getPlugCategory), kPlugCategorySynth);
    EXPECT_EQ(call(e, EffOp::startProcess), 0);
    EXPECT_EQ(call(e, EffOp::stopProcess), 0);

    struct Case {
        const char* text;
        VstIntPtr answer;
    };
    // An answer of 1 means yes and -1 means no. The near misses "receiveVstEvent", one letter
    // short, and "receiveVstEventsX", one letter long, would catch a comparison that accepts a
    // prefix in either direction.
    const Case cases[] = {
        {"receiveVstEvents", 1},  {"receiveVstMidiEvent", 1}, {"midiProgramNames", 1},
        {"receiveVstEvent", -1},  {"sendVstEvents", -1},      {"offline", -1},
        {"receiveVstEventsX", -1}, {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The dispatcher takes a non-const pointer, so the literal is copied into a writable
        // buffer; the longest text, 19 characters, fits easily.
        char text[64];
        std::strcpy(text, c.text);
        EXPECT_EQ(call(e, EffOp::canDo, 0, 0, text), c.answer);
    }
    call(e, EffOp::close);
}

TEST(ZendrasilGuitar, NamesStopAtTheirLength)
{
    ZendrasilGuitar fx(callback);
    char buffer[40];
    // The name has 16 characters, filling indexes 0 to 15 with the terminator at 16, so index 17
    // is the first byte that must keep its 'x'.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_TRUE(fx.getEffectName(buffer));
    EXPECT_STREQ(buffer, "Zendrasil R Z112");
    EXPECT_EQ(buffer[17], 'x');  // nothing written past the terminator
}

TEST(ZendrasilGuitar, ConstructionLeavesItSuspendedWithEngineAndQueue)
{
    AEffect* e = VSTPluginMain(callback);
    ZendrasilGuitar* fx = guitarOf(e);
    EXPECT_TRUE(fx->suspended);
    ASSERT_NE(fx->engine, nullptr);
    EXPECT_FALSE(fx->engineAbsent);
    EXPECT_FLOAT_EQ(fx->engine->sampleRate, 44100.0f);
    EXPECT_EQ(fx->engine->stateObject, &fx->state);
    ASSERT_NE(fx->noteQueue, nullptr);
    EXPECT_EQ(fx->queueCapacity, 16);
    EXPECT_EQ(fx->queueCount, 0);
    // A free slot is recognised by its deltaFrames marker, so each slot has to carry it before the
    // first event is queued.
    for (int i = 0; i < fx->queueCapacity; ++i) {
        EXPECT_EQ(fx->noteQueue[i].deltaFrames, kFreeQueueSlot);
        EXPECT_EQ(fx->noteQueue[i].midiData[0], 0);
    }
    EXPECT_EQ(fx->echoLine.writeIndex, 0);
    EXPECT_EQ(fx->echoLine.buffer[9999], 0.0f);
    EXPECT_EQ(fx->riffPlayhead, 0);

    const StateClass& s = fx->state;
    EXPECT_EQ(s.fret, 5);
    EXPECT_EQ(s.articulation, 0);
    EXPECT_EQ(s.rootString, 0);
    EXPECT_EQ(s.soloMode, 0);
    EXPECT_EQ(s.chordVariant, 0);
    EXPECT_EQ(s.chordAlternate, 1);
    EXPECT_EQ(s.fingeringMode, 0);
    // With flags of 0 or 1, a sum of 4 means that all four filters start switched on.
    EXPECT_EQ(s.showRock + s.showMetal + s.showPop + s.showMelody, 4);

    // The value argument carries the switch: 1 resumes the plug-in, 0 suspends it.
    call(e, EffOp::mainsChanged, 0, 1);
    EXPECT_FALSE(fx->suspended);
    call(e, EffOp::mainsChanged, 0, 0);
    EXPECT_TRUE(fx->suspended);
    call(e, EffOp::close);
}

TEST(ZendrasilGuitar, WithoutAHostCallbackTheSdkDefaultsStay)
{
    // VSTPluginMain turns a null callback away, so the instance is made directly. The engine and
    // the queue are still built, while the synth flag, the unique ID and the input count keep the
    // base class values.
    AudioEffect* made = createEffectInstance(nullptr);
    auto* fx = static_cast<ZendrasilGuitar*>(made);
    AEffect* e = fx->getAeffect();
    EXPECT_NE(fx->engine, nullptr);
    EXPECT_NE(fx->noteQueue, nullptr);
    EXPECT_FALSE(e->flags & effFlags::isSynth);
    EXPECT_NE(e->uniqueID, kUniqueId);
    EXPECT_NE(e->numInputs, 0);
    EXPECT_TRUE(e->flags & effFlags::canReplacing);  // initProcess sets it again
    call(e, EffOp::close);
}

TEST(ZendrasilGuitar, SampleRateRebuildsTheEngineAndKeepsTheState)
{
    AEffect* e = VSTPluginMain(callback);
    ZendrasilGuitar* fx = guitarOf(e);
    // These differ from the values a new plug-in starts with (5, 1 and 1), so a state that was
    // reset along with the engine would be noticed.
    fx->state.fret = 9;
    fx->state.chordAlternate = -1;
    fx->state.showPop = 0;

    struct Case {
        float rate;
        bool taken;
    };
    // Refused rates must leave the previous one in force: after 48000 the four bad values still
    // expect 48000. NaN needs its own row because it compares false with everything, so a plain
    // "not above zero" test lets it through. The last row shows that a fractional rate is kept
    // unrounded.
    const Case cases[] = {
        {48000.0f, true},
        {48000.0f, true},  // the same rate rebuilds too
        {0.0f, false},
        {-44100.0f, false},
        {std::numeric_limits<float>::quiet_NaN(), false},
        {std::numeric_limits<float>::infinity(), false},
        {96000.0f, true},
        {22050.5f, true},
    };
    float expected = 44100.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        if (c.taken)
            expected = c.rate;
        call(e, EffOp::setSampleRate, 0, 0, nullptr, c.rate);
        ASSERT_NE(fx->engine, nullptr);
        EXPECT_FALSE(fx->engineAbsent);
        EXPECT_FLOAT_EQ(fx->engine->sampleRate, expected);
        EXPECT_FLOAT_EQ(fx->getSampleRate(), expected);
        // The ratio is relative to 44.1 kHz: 48000 gives 0.91875, and 96000 gives 0.459375.
        EXPECT_FLOAT_EQ(fx->engine->sampleRateRatio, 44100.0f / expected);
    }
    EXPECT_EQ(fx->state.fret, 9);
    EXPECT_EQ(fx->state.chordAlternate, -1);
    EXPECT_EQ(fx->state.showPop, 0);
    call(e, EffOp::close);
}

TEST(ZendrasilGuitar, SilentBlocksForAnyHostOrder)
{
    AEffect* e = VSTPluginMain(callback);
    float left[512], right[512];
    // Starting from ones proves that the zeros below were written by the render call and were not
    // there before.
    std::fill(left, left + 512, 1.0f);
    std::fill(right, right + 512, 1.0f);
    render(e, left, right, 512);  // rendering while suspended
    EXPECT_EQ(left[0], 0.0f);
    EXPECT_EQ(right[511], 0.0f);
    // A block of zero frames is a legal request and only has to return.
    render(e, left, right, 0);
    call(e, EffOp::close);
}

// Many open/close cycles with host calls in any order; the sanitizer build
// checks that nothing leaks, is used after free or read uninitialised.
TEST(ZendrasilGuitar, RandomHostCallSequencesRunClean)
{
    // A fixed seed repeats the same sequence on a given C library, so a failure can be reproduced.
    std::srand(7);
    float left[256], right[256];
    for (int cycle = 0; cycle < 100; ++cycle) {
        AEffect* e = VSTPluginMain(callback);
        ASSERT_NE(e, nullptr);
        for (int step = 0; step < 30; ++step) {
            switch (std::rand() % 9) {
            case 0:
                call(e, EffOp::mainsChanged, 0, std::rand() % 2);
                break;
            case 1: {
                // Includes two rates the plug-in refuses, so a refusal can land between any other
                // calls.
                const float rates[] = {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 0.0f, -1.0f};
                call(e, EffOp::setSampleRate, 0, 0, nullptr, rates[std::rand() % 7]);
                break;
            }
            case 2:
                call(e, EffOp::setBlockSize, 0, 1 + std::rand() % 4096);
                break;
            case 3:
                // Gives 0 to 256 frames, which never exceeds the two buffers.
                render(e, left, right, std::rand() % 257);
                break;
            case 4: {
                char text[80] = {};
                const EffOp ops[] = {EffOp::getEffectName, EffOp::getVendorString, EffOp::getProductString,
                                     EffOp::getParamName,  EffOp::getParamLabel,   EffOp::getParamDisplay,
                                     EffOp::getProgramName};
                // The index runs from -2 to 17 while the plug-in has 16 parameters, so both ends
                // are overstepped by two.
                call(e, ops[std::rand() % 7], std::rand() % 20 - 2, 0, text);
                break;
            }
            case 5:
                call(e, std::rand() % 2 ? EffOp::startProcess : EffOp::stopProcess);
                break;
            case 6: {
                const VstInt32 opcode = 2 + std::rand() % 88;  // anything but open and close
                // The pointer is null for every opcode here, including those that normally fill a
                // text or read an event list.
                e->dispatcher(e, opcode, std::rand() % 20, 0, nullptr, 0.0f);
                break;
            }
            case 7:
                e->setParameter(e, std::rand() % 20 - 2, float(std::rand()) / RAND_MAX);
                (void)e->getParameter(e, std::rand() % 20 - 2);
                break;
            default:
                // Open may come several times in one life, and also after other calls.
                call(e, EffOp::open);
                break;
            }
        }
        call(e, EffOp::close);
    }
}
