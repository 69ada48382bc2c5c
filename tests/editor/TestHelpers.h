#pragma once
// Helpers of the editor's tests, natively and under Wine: a host that
// writes down what the plug-in tells it (from any thread, with the thread
// that told it), the kit's live counts, and the instrument with its editor.

#include "editor/Gui.h"
#include "guikit/KitCounters.h"
#include "plugin/ZendrasilGuitar.h"
#include "vst/VstAbi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace editortest {

// "automate 8 0.5250", "beginEdit 8", "endEdit 8": the host's log.
class HostLog {
public:
    static HostLog& get()
    {
        static HostLog log;
        return log;
    }
    void add(const std::string& entry)
    {
        std::lock_guard<std::mutex> hold(lock);
        entries.push_back(entry);
        threads.push_back(std::this_thread::get_id());
    }
    // The log so far, emptied.
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<std::string> out;
        out.swap(entries);
        threads.clear();
        return out;
    }
    // Entries written on another thread than the caller's.
    int fromOtherThreads()
    {
        std::lock_guard<std::mutex> hold(lock);
        int n = 0;
        for (auto id : threads)
            n += id != std::this_thread::get_id();
        return n;
    }

private:
    std::mutex lock;
    std::vector<std::string> entries;
    std::vector<std::thread::id> threads;
};

inline std::string hostEntry(const char* what, VstInt32 index, float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %d %.4f", what, int(index), double(value));
    return text;
}

inline VstIntPtr VST_CALL hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
    switch (HostOp(opcode)) {
    case HostOp::version:
        return kVstVersion;
    case HostOp::automate:
        HostLog::get().add(hostEntry("automate", index, opt));
        return 0;
    case HostOp::beginEdit:
        HostLog::get().add("beginEdit " + std::to_string(index));
        return 1;
    case HostOp::endEdit:
        HostLog::get().add("endEdit " + std::to_string(index));
        return 1;
    default:
        return 0;
    }
}

inline std::vector<long> liveKitCounts()
{
    const VSTGUI::KitCounts counts = VSTGUI::kitCounts();
    std::vector<long> live;
    for (const VSTGUI::KitCount& c : counts.of)
        live.push_back(c.live());
    return live;
}

// The resumed instrument with its editor, closed. Whatever a test leaves
// open goes with the plug-in, and then every kit object and window
// resource must be gone again.
class InstrumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        baseline = liveKitCounts();
        fx = std::make_unique<ZendrasilGuitar>(hostCallback);
        fx->resume();
        gui = fx->gui;
        HostLog::get().take();
    }
    void TearDown() override
    {
        fx.reset();
        settle();
        EXPECT_EQ(liveKitCounts(), baseline) << "the editor left kit objects or window resources behind";
        HostLog::get().take();
    }
    // What the backend needs before the counts can be compared.
    virtual void settle() {}

    std::unique_ptr<ZendrasilGuitar> fx;
    Gui* gui = nullptr;
    std::vector<long> baseline;
};

}  // namespace editortest
