#pragma once
// The host side of one loaded effect: the callback that answers the
// plug-in's questions and logs what it reports (one flushed line each, so a
// test can wait for a line), and the calls a host makes on the effect.

#include "vst/VstAbi.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

using PluginEntryProc = AEffect*(VST_CALL*)(audioMasterCallback);

namespace hostlog {
// Where the log goes (stdout unless set); set before the effect exists.
void setOutput(FILE* out);
// One line, written whole and flushed; any thread.
void line(const char* format, ...) __attribute__((format(printf, 1, 2)));
}  // namespace hostlog

// "INDEX=VALUE" of a --param option; false without the '='.
bool parseParameterAssignment(const std::string& text, std::pair<int, float>& out);

// What the plug-in asks of the host's window (the edit session answers;
// other commands have none). Called on the plug-in's GUI thread.
struct HostWindow {
    std::function<bool(int width, int height)> sizeWindow;
};

class HostEffect {
public:
    // The callback's view of the host: one effect at a time.
    explicit HostEffect(PluginEntryProc entry, HostWindow* window = nullptr);
    ~HostEffect() { close(); }
    HostEffect(const HostEffect&) = delete;
    HostEffect& operator=(const HostEffect&) = delete;

    bool valid() const { return effect_ != nullptr && effect_->magic == kEffectMagic; }
    AEffect* get() { return effect_; }

    VstIntPtr call(EffOp op, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    // The raw dispatcher, for opcodes the layer names nowhere else.
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    // Dispatcher thread: open, rate, block size, resume; stop suspends.
    void start(int rate, int block);
    void stop();
    void close();

    // Audio thread: the transport the plug-in reads through getTime.
    void setTransport(double samplePos, double rate, double tempo);
    void processReplacing(float** outputs, int frames);

    // How many automation calls the plug-in made so far.
    static int automations();
    // The calling thread is the host's audio thread from now on (its time
    // questions then read the transport, its process level is realtime).
    static void markAudioThread();
    // The host's GUI thread: its process level is user.
    static void markGuiThread();

private:
    AEffect* effect_;
};
