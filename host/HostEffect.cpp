/*
 * Holds both directions of the talk between host and plug-in: methods that forward to the effect's
 * function pointers, and a callback that answers its questions. The callback has no object to work
 * with, so it and the methods meet in one file-wide record of rate, block size, tempo, transport
 * and window. Starting fills that record, setting the transport updates it, and closing takes the
 * window out. A mark on each thread decides which time record it gets.
 */
#include "host/HostEffect.h"

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

enum class ProcessLevel : VstIntPtr { unknown = 0, user = 1, realtime = 2 };

// One effect at a time; the callback finds the host's state here.
struct HostState {
    FILE* log = stdout;
    std::atomic<int> automations{0};
    // Written by the thread that renders (the audio thread in an edit
    // session), read by the plug-in on that thread through getTime.
    VstTimeInfo time{};
    // Set on the dispatcher thread before any block; read anywhere.
    std::atomic<double> sampleRate{44100.0};
    std::atomic<int> blockSize{512};
    std::atomic<double> tempo{120.0};
    HostWindow* window = nullptr;
};

HostState host;
// Starts as unknown in each thread; a thread that is never marked reports level 0 and reads the
// transport record, as the audio thread does.
thread_local ProcessLevel threadLevel = ProcessLevel::unknown;

// Time questions from the GUI thread get a copy of their own, never the
// audio thread's record while it is being written.
const VstTimeInfo* guiTime()
{
    // Static per thread, so the pointer handed to the plug-in stays good after the return, until
    // this thread asks again and the fields are overwritten.
    thread_local VstTimeInfo copy;
    copy = VstTimeInfo{};
    copy.sampleRate = host.sampleRate.load(std::memory_order_relaxed);
    copy.tempo = host.tempo.load(std::memory_order_relaxed);
    copy.timeSigNumerator = 4;
    copy.timeSigDenominator = 4;
    copy.flags = timeFlags::tempoValid | timeFlags::timeSigValid;
    return &copy;
}

VstIntPtr VST_CALL hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt)
{
    switch (HostOp(opcode)) {
    case HostOp::version:
        return kVstVersion;
    case HostOp::automate:
        host.automations.fetch_add(1, std::memory_order_relaxed);
        hostlog::line("host: automate %d %.6f", int(index), double(opt));
        return 0;
    case HostOp::beginEdit:
        hostlog::line("host: beginEdit %d", int(index));
        return 1;
    case HostOp::endEdit:
        hostlog::line("host: endEdit %d", int(index));
        return 1;
    case HostOp::getTime:
        if (threadLevel == ProcessLevel::user)
            return reinterpret_cast<VstIntPtr>(guiTime());
        return reinterpret_cast<VstIntPtr>(&host.time);
    case HostOp::getSampleRate:
        return VstIntPtr(host.sampleRate.load(std::memory_order_relaxed));
    case HostOp::getBlockSize:
        return host.blockSize.load(std::memory_order_relaxed);
    case HostOp::getCurrentProcessLevel:
        return VstIntPtr(threadLevel);
    case HostOp::sizeWindow: {
        // The plug-in is told 1 only if a window is there, has a handler and that handler agrees;
        // an effect made without a window gets 0.
        const bool done = host.window != nullptr && host.window->sizeWindow &&
                          host.window->sizeWindow(int(index), int(value));
        hostlog::line("host: sizeWindow %d %d", int(index), int(value));
        return done ? 1 : 0;
    }
    case HostOp::updateDisplay:
        return 1;
    case HostOp::getVendorString:
        if (ptr != nullptr)
            std::strcpy(static_cast<char*>(ptr), "Zendrasil test host");
        return 1;
    case HostOp::getProductString:
        if (ptr != nullptr)
            std::strcpy(static_cast<char*>(ptr), "zhost");
        return 1;
    case HostOp::getVendorVersion:
        return 1;
    case HostOp::canDo:
        // Only resizing is promised, and only with a window to resize; other questions get 0.
        return ptr != nullptr && host.window != nullptr && std::strcmp(static_cast<char*>(ptr), "sizeWindow") == 0
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

}  // namespace

namespace hostlog {

void setOutput(FILE* out)
{
    host.log = out;
}

void line(const char* format, ...)
{
    // Text past 511 characters is cut off by vsnprintf, which still ends it with a zero.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // One call per line: the C library keeps lines of two threads whole.
    std::fprintf(host.log, "%s\n", text);
    std::fflush(host.log);
}

}  // namespace hostlog

bool parseParameterAssignment(const std::string& text, std::pair<int, float>& out)
{
    const size_t eq = text.find('=');
    if (eq == std::string::npos)
        return false;
    // `7=0.25` splits into index 7 and value 0.25; the index is not checked against the effect.
    out = {std::atoi(text.substr(0, eq).c_str()), float(std::atof(text.substr(eq + 1).c_str()))};
    return true;
}

HostEffect::HostEffect(PluginEntryProc entry, HostWindow* window)
{
    // Set before the entry call, because the plug-in may already use the callback while it builds
    // its effect.
    host.window = window;
    effect_ = entry(hostCallback);
}

VstIntPtr HostEffect::call(EffOp op, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return effect_->dispatcher(effect_, VstInt32(op), index, value, ptr, opt);
}

VstIntPtr HostEffect::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void HostEffect::start(int rate, int block)
{
    // The record is filled before open, so a plug-in that asks for the rate or block size inside
    // one of these calls gets the new values.
    host.time = VstTimeInfo{};
    host.time.sampleRate = rate;
    host.sampleRate.store(rate, std::memory_order_relaxed);
    host.blockSize.store(block, std::memory_order_relaxed);
    call(EffOp::open);
    call(EffOp::setSampleRate, 0, 0, nullptr, float(rate));
    call(EffOp::setBlockSize, 0, block);
    call(EffOp::mainsChanged, 0, 1);
    call(EffOp::startProcess);
}

void HostEffect::stop()
{
    call(EffOp::stopProcess);
    call(EffOp::mainsChanged, 0, 0);
}

void HostEffect::close()
{
    // An explicit close followed by the destructor's sends the opcode once, since effect_ is null
    // the second time. Dispatching and rendering must not follow a close, as they go through
    // effect_.
    if (effect_ != nullptr)
        call(EffOp::close);
    effect_ = nullptr;
    host.window = nullptr;
}

void HostEffect::setTransport(double samplePos, double rate, double tempo)
{
    host.tempo.store(tempo, std::memory_order_relaxed);
    VstTimeInfo& t = host.time;
    t.samplePos = samplePos;
    t.sampleRate = rate;
    t.tempo = tempo;
    // Frame 110250 at 44100 Hz is 2.5 s, which at 120 BPM is 5 quarter notes; the bar of four
    // began at 4.
    t.ppqPos = samplePos / rate * tempo / 60.0;
    t.barStartPos = std::floor(t.ppqPos / 4.0) * 4.0;
    t.timeSigNumerator = 4;
    t.timeSigDenominator = 4;
    t.flags = timeFlags::transportPlaying | timeFlags::tempoValid | timeFlags::ppqPosValid | timeFlags::barsValid |
              timeFlags::timeSigValid;
}

void HostEffect::processReplacing(float** outputs, int frames)
{
    float* inputs[2] = {nullptr, nullptr};
    effect_->processReplacing(effect_, inputs, outputs, frames);
}

int HostEffect::automations()
{
    return host.automations.load(std::memory_order_relaxed);
}

void HostEffect::markAudioThread()
{
    threadLevel = ProcessLevel::realtime;
}

void HostEffect::markGuiThread()
{
    threadLevel = ProcessLevel::user;
}
