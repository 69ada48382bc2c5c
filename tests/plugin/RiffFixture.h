#pragma once
// The riff player's tests: the plug-in on a bank of its own, on a held
// clock, with its editor open on the kit's headless window and a host
// that answers the time question with the tempo a test asks for; pattern
// files written into the bank's riff_patterns folder; and a log of every
// event that reaches the MIDI intake, with the block it came in.

#include "engine/TestHelpers.h"
#include "midifile/TestHelpers.h"

#include "editor/Gui.h"
#include "guikit/CFrame.h"
#include "guikit/COnOffButton.h"
#include "guikit/headless/HeadlessTesting.h"
#include "platform/PlatformTesting.h"
#include "plugin/ZendrasilGuitar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rifftest {

using miditest::Bytes;
using miditest::cat;
using miditest::header;
using miditest::track;

// An event at an absolute tick.
struct Timed {
    uint32_t tick;
    Bytes bytes;
};

inline Timed event(uint32_t tick, Bytes bytes)
{
    return {tick, std::move(bytes)};
}

inline Timed endAt(uint32_t tick)
{
    return {tick, {0xFF, 0x2F, 0x00}};
}

inline Bytes varLen(uint32_t value)
{
    Bytes out{uint8_t(value & 0x7F)};
    while ((value >>= 7) != 0)
        out.insert(out.begin(), uint8_t(0x80 | (value & 0x7F)));
    return out;
}

// The bytes of a track's events, in the order given (ticks never fall).
inline Bytes events(const std::vector<Timed>& timed)
{
    Bytes out;
    uint32_t now = 0;
    for (const Timed& t : timed) {
        out = cat({out, varLen(t.tick - now), t.bytes});
        now = t.tick;
    }
    return out;
}

// A format-0 file at 960 ticks a quarter.
inline Bytes song(const std::vector<Timed>& timed)
{
    return cat({header(0, 1, 960), track(events(timed))});
}

// What the host answers when the plug-in asks for the time.
struct HostClock {
    bool gives = true;
    VstTimeInfo time{};
};

inline HostClock& hostClock()
{
    static HostClock clock;
    return clock;
}

inline VstIntPtr VST_CALL riffHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    switch (HostOp(opcode)) {
    case HostOp::version:
        return kVstVersion;
    case HostOp::getTime:
        return hostClock().gives ? reinterpret_cast<VstIntPtr>(&hostClock().time) : 0;
    default:
        return 0;
    }
}

// The plug-in, writing down every MIDI event handed to its intake.
class LoggingGuitar : public ZendrasilGuitar {
public:
    explicit LoggingGuitar(std::vector<std::string>& log, const int& block)
        : ZendrasilGuitar(riffHost), log_(log), block_(block)
    {
    }
    VstInt32 processEvents(VstEvents* list) override
    {
        for (VstInt32 i = 0; list != nullptr && i < list->numEvents; ++i) {
            const auto* e = reinterpret_cast<const VstMidiEvent*>(list->events[i]);
            if (e->type != kVstMidiType)
                continue;
            char text[48];
            std::snprintf(text, sizeof text, "b%d +%d %02x %02x %02x", block_, int(e->deltaFrames),
                          unsigned(uint8_t(e->midiData[0])), unsigned(uint8_t(e->midiData[1])),
                          unsigned(uint8_t(e->midiData[2])));
            log_.push_back(text);
        }
        return ZendrasilGuitar::processEvents(list);
    }

private:
    std::vector<std::string>& log_;
    const int& block_;
};

class RiffPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::testing::holdTicks(1000000);
        bank = std::make_unique<enginetest::TempBank>();
        bank->writeFullBank(4000, 500);
        std::filesystem::create_directories(bank->folder() + "/riff_patterns");
        restart(44100.0f, 120.0);
    }
    void TearDown() override
    {
        fx.reset();
        bank.reset();
        hostClock() = HostClock{};
        platform::testing::releaseTicks();
    }

    // A new plug-in at rate with its editor open; tempo 0 means the host
    // gives no time information.
    void restart(float rate, double tempo)
    {
        fx.reset();
        hostClock().gives = tempo != 0.0;
        hostClock().time = VstTimeInfo{};
        hostClock().time.tempo = tempo;
        hostClock().time.sampleRate = rate;
        hostClock().time.flags = timeFlags::tempoValid;
        heard.clear();
        blockIndex = 0;
        fx = std::make_unique<LoggingGuitar>(heard, blockIndex);
        fx->setSampleRate(rate);
        fx->resume();
        gui = fx->gui;
        ASSERT_TRUE(gui->open(&parentWindow));
    }

    std::string patternPath(const std::string& name) const { return bank->folder() + "/riff_patterns/" + name; }
    void writePattern(const std::string& name, const Bytes& bytes) const
    {
        FILE* f = std::fopen(patternPath(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // The list's selection, as a click on an item publishes it.
    void choose(const char* name) { gui->publishSelection(name); }
    // A real click on the play switch when it does not show `on`.
    void setPlay(bool on)
    {
        if ((gui->playButton->getValue() == 1.0f) != on)
            VSTGUI::headless::click(gui->getFrame(), centre(gui->playButton));
        ASSERT_EQ(gui->getParameter(106), on ? 1.0f : 0.0f);
    }
    static VSTGUI::CPoint centre(VSTGUI::CView* v)
    {
        const VSTGUI::CRect& r = v->getViewSize();
        return VSTGUI::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    // One block of frames; its left channel.
    std::vector<float> block(int frames = 512)
    {
        std::vector<float> left(size_t(frames) + 1), right(size_t(frames) + 1);
        float* outputs[2] = {left.data(), right.data()};
        fx->processReplacing(nullptr, outputs, frames);
        ++blockIndex;
        left.resize(size_t(frames));
        return left;
    }
    static bool quiet(const std::vector<float>& v, float below)
    {
        return std::all_of(v.begin(), v.end(), [below](float x) { return std::fabs(x) < below; });
    }
    int heldVoices() const { return enginetest::heldVoiceCount(fx->engine->polyPhony); }

    int parentWindow = 0;  // any pointer serves the headless window as its parent
    std::unique_ptr<enginetest::TempBank> bank;
    std::vector<std::string> heard;
    int blockIndex = 0;
    std::unique_ptr<LoggingGuitar> fx;
    Gui* gui = nullptr;
};

}  // namespace rifftest
