#pragma once
// A resumed plug-in on a small sample bank of its own, with the clock held
// so that the idle rules and the humanising are the test's to move.

#include "plugin/PluginHost.h"

#include "engine/ZendrasilMaster.h"
#include "engine/TestHelpers.h"
#include "platform/PlatformTesting.h"
#include "plugin/ZendrasilGuitar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

class PluginFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::testing::holdTicks(1000000);
        bank = std::make_unique<enginetest::TempBank>();
        writeBank();
        fx = std::make_unique<ZendrasilGuitar>(testhost::callback);
        fx->resume();
    }
    void TearDown() override
    {
        fx.reset();
        bank.reset();
        platform::testing::releaseTicks();
    }
    // Short recordings unless a test wants more.
    virtual void writeBank() { bank->writeFullBank(20000, 2000); }

    static VstMidiEvent midi(uint8_t status, uint8_t data1, uint8_t data2, VstInt32 offset = 0)
    {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        e.deltaFrames = offset;
        e.midiData[0] = char(status);
        e.midiData[1] = char(data1);
        e.midiData[2] = char(data2);
        return e;
    }

    void send(std::vector<VstMidiEvent> events)
    {
        std::vector<unsigned char> storage(sizeof(VstEvents) + events.size() * sizeof(VstEvent*));
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = VstInt32(events.size());
        for (size_t i = 0; i < events.size(); ++i)
            list->events[i] = reinterpret_cast<VstEvent*>(&events[i]);
        fx->processEvents(list);
    }

    // Renders frames and returns the left channel (checking the right is the same).
    std::vector<float> render(int frames)
    {
        std::vector<float> left(size_t(frames), 99.0f), right(size_t(frames), -99.0f);
        float* outputs[2] = {left.data(), right.data()};
        fx->processReplacing(nullptr, outputs, frames);
        EXPECT_EQ(std::memcmp(left.data(), right.data(), left.size() * sizeof(float)), 0) << "channels differ";
        return left;
    }

    static double peak(const std::vector<float>& v)
    {
        double p = 0.0;
        for (float x : v)
            p = std::max(p, double(std::fabs(x)));
        return p;
    }

    static bool allFinite(const std::vector<float>& v)
    {
        for (float x : v)
            if (!std::isfinite(x))
                return false;
        return true;
    }

    // Lets whatever sounds die away, then plays a note: the peak of its first
    // frames, or -1 when any frame on the way was not finite.
    double notePeak(uint8_t key = 64, uint8_t velocity = 110, int frames = 4096)
    {
        fx->engine->remove(kAllNotes);
        bool finite = allFinite(render(44100));
        send({midi(0x90, key, velocity, 0)});
        const auto block = render(frames);
        finite = finite && allFinite(block);
        send({midi(0x80, key, 0, 0)});
        return finite ? peak(block) : -1.0;
    }

    int activeVoices() const { return enginetest::activeVoiceCount(fx->engine->polyPhony); }

    std::unique_ptr<enginetest::TempBank> bank;
    std::unique_ptr<ZendrasilGuitar> fx;
};
