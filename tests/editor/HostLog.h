#pragma once
// The host of the editor's tests: it writes down what the plug-in tells it
// (from any thread, with the thread that told it), and the kit's live
// counts to compare with a baseline.

#include "guikit/KitCounters.h"
#include "vst/VstAbi.h"

#include <cstdio>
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

}  // namespace editortest
