// The riff player beside a real editor window (Wine under Xvfb), with the
// plug-in linked in: blocks render on an audio thread of their own while
// the window takes real clicks on its play switch. The pattern is chosen
// through the list's published selection; every event the player hands to
// the MIDI intake is written down with its block.

#include "guikit/win32/HostWindows.h"

#include "editor/Gui.h"
#include "engine/EngineConfig.h"
#include "engine/ZendrasilMaster.h"
#include "guikit/CFrame.h"
#include "plugin/ZendrasilGuitar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

using namespace kittest::windows;

namespace {

VstTimeInfo hostTime = [] {
    VstTimeInfo t{};
    t.tempo = 120.0;
    t.sampleRate = 44100.0;
    t.flags = timeFlags::tempoValid;
    return t;
}();

VstIntPtr VST_CALL host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    switch (HostOp(opcode)) {
    case HostOp::version:
        return kVstVersion;
    case HostOp::getTime:
        return reinterpret_cast<VstIntPtr>(&hostTime);
    default:
        return 0;
    }
}

struct Heard {
    long block;
    int delta;
    unsigned bytes[3];
};

// The plug-in, writing down what reaches its intake and in which block.
class LoggingGuitar : public ZendrasilGuitar {
public:
    LoggingGuitar() : ZendrasilGuitar(host) {}
    VstInt32 processEvents(VstEvents* list) override
    {
        for (VstInt32 i = 0; list != nullptr && i < list->numEvents; ++i) {
            const auto* e = reinterpret_cast<const VstMidiEvent*>(list->events[i]);
            std::lock_guard<std::mutex> hold(lock);
            log.push_back({block.load(), int(e->deltaFrames),
                           {unsigned(uint8_t(e->midiData[0])), unsigned(uint8_t(e->midiData[1])),
                            unsigned(uint8_t(e->midiData[2]))}});
        }
        return ZendrasilGuitar::processEvents(list);
    }
    std::vector<Heard> heard()
    {
        std::lock_guard<std::mutex> hold(lock);
        return log;
    }

    std::atomic<long> block{0};  // written by the audio thread before each block

private:
    std::mutex lock;
    std::vector<Heard> log;
};

// The host's audio thread: 512-frame blocks, about one a millisecond.
class AudioThread {
public:
    explicit AudioThread(LoggingGuitar& effect) : fx(effect), thread([this] { run(); }) {}
    ~AudioThread() { stop(); }
    void stop()
    {
        done = true;
        if (thread.joinable())
            thread.join();
    }

private:
    void run()
    {
        std::vector<float> left(512), right(512);
        float* outputs[2] = {left.data(), right.data()};
        while (!done.load()) {
            fx.processReplacing(nullptr, outputs, 512);
            fx.block.fetch_add(1);
            Sleep(1);
        }
    }

    LoggingGuitar& fx;
    std::atomic<bool> done{false};
    std::thread thread;
};

std::vector<unsigned char> patternFile()
{
    // Ticks 0: E5 chord; 480: A5 chord; both end by 1920, the last bar line.
    const unsigned char track[] = {0x00, 0x90, 28,   110,  0x83, 0x60, 0x80, 28,   64,   0x00, 0x90, 33, 110,
                                   0x8B, 0x20, 0x80, 33,   64,   0x00, 0xFF, 0x2F, 0x00};
    std::vector<unsigned char> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0,
                                        'M', 'T', 'r', 'k', 0, 0, 0, sizeof track};
    bytes.insert(bytes.end(), track, track + sizeof track);
    return bytes;
}

class RiffWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        topLevelWindow();
        fx = std::make_unique<LoggingGuitar>();
        fx->setSampleRate(44100.0f);
        fx->resume();
        gui = fx->gui;
        // A folder of the test's own stands in for the samples folder.
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        std::snprintf(folder, sizeof folder, "%szen-riff-%lu", temp, GetCurrentProcessId());
        CreateDirectoryA(folder, nullptr);
        CreateDirectoryA((std::string(folder) + "\\riff_patterns").c_str(), nullptr);
        FILE* f = std::fopen((std::string(folder) + "\\riff_patterns\\rock_window.mid").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const auto bytes = patternFile();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        std::snprintf(fx->engine->polyPhony.samplesFolder, sizeof fx->engine->polyPhony.samplesFolder, "%s", folder);

        parent = makeHostWindow(775, 362);
        ASSERT_TRUE(gui->open(parent));
        pump(30);
        gui->publishSelection("rock_window.mid");
        ASSERT_STREQ(gui->getSelectedMIDIFileNameFromList(), "rock_window.mid");
    }
    void TearDown() override
    {
        if (gui->isOpen())
            gui->close();
        DestroyWindow(parent);
        fx.reset();
        DeleteFileA((std::string(folder) + "\\riff_patterns\\rock_window.mid").c_str());
        RemoveDirectoryA((std::string(folder) + "\\riff_patterns").c_str());
        RemoveDirectoryA(folder);
    }

    // A click on the play switch as Windows delivers it to the editor.
    void clickPlay()
    {
        on = !on;
        HWND w = static_cast<HWND>(gui->getFrame()->getSystemWindow());
        SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(622, 306));
        SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(622, 306));
        EXPECT_EQ(gui->getParameter(106), on ? 1.0f : 0.0f) << "the click missed the play switch";
    }
    // Pumps the window's messages until at least count events are heard.
    bool waitForEvents(size_t count)
    {
        for (int i = 0; i < 2000; ++i) {
            if (fx->heard().size() >= count)
                return true;
            pump(10);
        }
        return false;
    }
    void waitForBlocks(long count)
    {
        const long until = fx->block.load() + count;
        while (fx->block.load() < until)
            pump(5);
    }
    int heldVoices() const
    {
        int n = 0;
        for (const Voice& v : fx->engine->polyPhony.voices)
            n += v.active != 0 && v.envState != kEnvRelease && v.envState != kEnvFastRelease;
        return n;
    }
    static std::string describe(const Heard& h, long firstBlock)
    {
        char text[48];
        std::snprintf(text, sizeof text, "b%ld +%d %02x %02x %02x", h.block - firstBlock, h.delta, h.bytes[0],
                      h.bytes[1], h.bytes[2]);
        return text;
    }

    bool on = false;  // the play switch, as the clicks have left it
    char folder[MAX_PATH] = {};
    HWND parent = nullptr;
    std::unique_ptr<LoggingGuitar> fx;
    Gui* gui = nullptr;
};

}  // namespace

TEST_F(RiffWindow, ThePlaySwitchPlaysThePatternInHostTempoLoopsAndStops)
{
    AudioThread audio(*fx);
    clickPlay();
    ASSERT_TRUE(waitForEvents(10)) << "the pattern did not play";
    const std::vector<Heard> heard = fx->heard();
    const long first = heard[0].block;
    std::vector<std::string> seen;
    for (size_t i = 0; i < 10; ++i)
        seen.push_back(describe(heard[i], first));
    // 120 bpm, 44.1 kHz: tick 480 falls due at 11024 samples, tick 1920 at
    // 44096; after its last note the pattern starts again in the next block.
    EXPECT_EQ(seen, (std::vector<std::string>{"b0 +0 90 1c 6e", "b22 +272 80 1c 40", "b22 +272 90 21 6e",
                                              "b87 +64 80 21 40", "b88 +0 90 1c 6e", "b109 +272 80 1c 40",
                                              "b109 +272 90 21 6e", "b174 +64 80 21 40", "b175 +0 90 1c 6e",
                                              "b196 +272 80 1c 40"}));

    clickPlay();  // off
    waitForBlocks(3);
    const size_t afterStop = fx->heard().size();
    waitForBlocks(120);
    EXPECT_EQ(fx->heard().size(), afterStop) << "the pattern went on after the switch went off";
    EXPECT_EQ(gui->playing, 0);

    clickPlay();  // on again: from its start
    ASSERT_TRUE(waitForEvents(afterStop + 1));
    EXPECT_EQ(describe(fx->heard()[afterStop], fx->heard()[afterStop].block), "b0 +0 90 1c 6e");
    gui->close();
    waitForBlocks(3);
    const size_t afterClose = fx->heard().size();
    waitForBlocks(120);
    audio.stop();
    EXPECT_EQ(fx->heard().size(), afterClose) << "the pattern went on with the editor closed";
    EXPECT_EQ(gui->playing, 0);
    EXPECT_EQ(heldVoices(), 0);
}
