/*
 * Runs the host's offline commands, where one thread makes the calls and blocks are rendered
 * without waiting for real time. Each command makes its own HostEffect, checks that it is valid,
 * drives it and prints its results to out. The fullest order is start, parameters, then for each
 * block transport, events and audio, and at last stop and close. The command line part picks the
 * command, fills its options and refuses bad ones before an effect is made. Results come back as
 * exit codes: 0 for success, 1 for a failed run, 2 for bad usage.
 */
#include "host/HostSession.h"

#include "host/EventList.h"
#include "host/HostEffect.h"
#include "host/SmfReader.h"
#include "host/WavWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace {

std::string text(HostEffect& fx, EffOp op, VstInt32 index = 0)
{
    // Zeroed first and ended with a zero afterwards, so a plug-in that writes nothing gives an
    // empty string and one that fills all 256 bytes still gives a terminated one.
    char buffer[256] = {};
    fx.call(op, index, 0, buffer);
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

std::string flagNames(VstInt32 flags)
{
    static const struct {
        VstInt32 flag;
        const char* name;
    } names[] = {{effFlags::hasEditor, "editor"},
                 {effFlags::canReplacing, "processReplacing"},
                 {effFlags::programChunks, "programChunks"},
                 {effFlags::isSynth, "synth"},
                 {effFlags::noSoundInStop, "noSoundInStop"},
                 {effFlags::canDoubleReplacing, "doubleReplacing"}};
    std::string s;
    for (const auto& n : names)
        if (flags & n.flag)
            s += std::string(s.empty() ? "" : " ") + n.name;
    return s;
}

void renderBlock(HostEffect& fx, std::vector<float>& left, std::vector<float>& right, size_t at, int frames)
{
    float* outputs[2] = {left.data() + at, right.data() + at};
    fx.processReplacing(outputs, frames);
}

}  // namespace

int runInfo(PluginEntryProc entry, FILE* out)
{
    hostlog::setOutput(out);
    HostEffect fx(entry);
    if (!fx.valid()) {
        std::fprintf(out, "error: the plug-in made no effect\n");
        return 1;
    }
    AEffect* e = fx.get();
    // Only open is sent, not the rate, block size or resume of HostEffect::start; the destructor
    // of fx sends the close on return.
    fx.call(EffOp::open);
    std::fprintf(out, "effect: %s\n", text(fx, EffOp::getEffectName).c_str());
    std::fprintf(out, "vendor: %s\n", text(fx, EffOp::getVendorString).c_str());
    std::fprintf(out, "product: %s\n", text(fx, EffOp::getProductString).c_str());
    std::fprintf(out, "vendorVersion: %d\n", int(fx.call(EffOp::getVendorVersion)));
    std::fprintf(out, "vstVersion: %d\n", int(fx.call(EffOp::getVstVersion)));
    std::fprintf(out, "category: %d\n", int(fx.call(EffOp::getPlugCategory)));
    // The id is four characters, the first in the top byte: 0x41424344 prints as 'ABCD'. Going
    // through uint32_t keeps the shifts free of sign bits.
    const uint32_t id = uint32_t(e->uniqueID);
    std::fprintf(out, "uniqueId: 0x%08X '%c%c%c%c'\n", unsigned(id), char(id >> 24), char(id >> 16),
                 char(id >> 8), char(id));
    std::fprintf(out, "flags: 0x%X %s\n", unsigned(e->flags), flagNames(e->flags).c_str());
    std::fprintf(out, "inputs: %d\n", int(e->numInputs));
    std::fprintf(out, "outputs: %d\n", int(e->numOutputs));
    std::fprintf(out, "parameters: %d\n", int(e->numParams));
    std::fprintf(out, "programs: %d\n", int(e->numPrograms));
    static const char* const capabilities[] = {"receiveVstEvents", "receiveVstMidiEvent", "midiProgramNames",
                                               "sendVstEvents",    "sendVstMidiEvent",    "receiveVstTimeInfo",
                                               "offline",          "bypass"};
    for (const char* capability : capabilities) {
        char query[64];
        std::strcpy(query, capability);
        const VstIntPtr answer = fx.call(EffOp::canDo, 0, 0, query);
        std::fprintf(out, "canDo.%s: %s\n", capability, answer > 0 ? "yes" : answer < 0 ? "no" : "unknown");
    }
    for (VstInt32 i = 0; i < e->numParams; ++i) {
        std::fprintf(out, "param.%d.name: %s\n", int(i), text(fx, EffOp::getParamName, i).c_str());
        std::fprintf(out, "param.%d.label: %s\n", int(i), text(fx, EffOp::getParamLabel, i).c_str());
        std::fprintf(out, "param.%d.display: %s\n", int(i), text(fx, EffOp::getParamDisplay, i).c_str());
        std::fprintf(out, "param.%d.value: %.6f\n", int(i), double(e->getParameter(e, i)));
    }
    return 0;
}

int runRender(PluginEntryProc entry, const RenderOptions& options, FILE* out)
{
    hostlog::setOutput(out);
    SmfContents song;
    std::string error;
    if (!readSmfFile(options.midiPath, options.tempo, song, error)) {
        std::fprintf(out, "error: %s\n", error.c_str());
        return 1;
    }
    HostEffect fx(entry);
    if (!fx.valid()) {
        std::fprintf(out, "error: the plug-in made no effect\n");
        return 1;
    }
    const double rate = options.sampleRate;
    const double last = song.events.empty() ? 0.0 : song.events.back().seconds;
    // A last event at 2.0 s with a tail of 1.5 s at 44100 Hz gives 154350 frames. Rounding up
    // keeps the final part of a frame.
    const size_t total = size_t(std::ceil((last + options.tailSeconds) * rate));
    std::vector<float> left(total + size_t(options.blockSize), 0.0f);
    std::vector<float> right(left.size(), 0.0f);

    fx.start(options.sampleRate, options.blockSize);
    for (const auto& [index, value] : options.parameters)
        fx.get()->setParameter(fx.get(), index, value);
    EventList list;
    size_t next = 0;
    for (size_t at = 0; at < total; at += size_t(options.blockSize)) {
        // The last block may be short: 1000 frames in blocks of 512 are rendered as 512 and 488.
        // frames, not blockSize, also bounds which events are due.
        const int frames = int(std::min<size_t>(size_t(options.blockSize), total - at));
        list.clear();
        for (; next < song.events.size(); ++next) {
            // next carries on from block to block, so the events must be in time order. With
            // blocks of 512 at 44100 Hz, an event at 0.02 s rounds to frame 882, is left alone by
            // the block at 0 and goes into the block at 512 with delta 370.
            const size_t frame = size_t(std::llround(song.events[next].seconds * rate));
            if (frame >= at + size_t(frames))
                break;
            list.add(song.events[next].bytes, VstInt32(frame - at));
        }
        // Position first, then events, then audio: the plug-in may ask for the time while it
        // handles either of the later two.
        fx.setTransport(double(at), rate, song.firstTempoBpm);
        if (!list.empty())
            fx.call(EffOp::processEvents, 0, 0, list.record());
        renderBlock(fx, left, right, at, frames);
    }
    fx.stop();
    fx.close();
    left.resize(total);
    right.resize(total);

    double peak = 0.0;
    for (size_t i = 0; i < total; ++i)
        peak = std::max(peak, double(std::fabs(left[i])));
    if (!writeWav16Stereo(options.wavPath, options.sampleRate, left, right)) {
        std::fprintf(out, "error: cannot write %s\n", options.wavPath.c_str());
        return 1;
    }
    std::fprintf(out, "rendered: %zu frames, %zu events, peak %.6f, automation calls %d\n", total,
                 song.events.size(), peak, HostEffect::automations());
    return 0;
}

int runCycle(PluginEntryProc entry, int count, FILE* out)
{
    hostlog::setOutput(out);
    const int rates[] = {44100, 48000, 96000};
    std::vector<float> left(512), right(512);
    EventList list;
    for (int i = 0; i < count; ++i) {
        // A new effect each time round, at 44100, 48000 and 96000 Hz in turn, so creation, start,
        // stop and close are repeated from scratch in one process.
        HostEffect fx(entry);
        if (!fx.valid()) {
            std::fprintf(out, "error: no effect in cycle %d\n", i);
            return 1;
        }
        fx.start(rates[i % 3], 512);
        for (int block = 0; block < 4; ++block) {
            list.clear();
            // Each block has a whole note, on at frame 10 and off at 400, with keys 40 to 43 over
            // the four blocks.
            const uint8_t on[3] = {0x90, uint8_t(40 + block), 100};
            const uint8_t off[3] = {0x80, uint8_t(40 + block), 0};
            list.add(on, 10);
            list.add(off, 400);
            fx.setTransport(block * 512.0, rates[i % 3], 120.0);
            fx.call(EffOp::processEvents, 0, 0, list.record());
            renderBlock(fx, left, right, 0, 512);
        }
        fx.stop();
        // Resumes the stopped effect without a new start and renders once more, so a plug-in that
        // frees its state on suspend must build it again. The second stop then suspends it as the
        // first did.
        fx.call(EffOp::mainsChanged, 0, 1);
        renderBlock(fx, left, right, 0, 512);
        fx.stop();
        fx.close();
    }
    std::fprintf(out, "cycles: %d\n", count);
    return 0;
}

namespace {

// Plays blocks on one effect and keeps count of what came out.
class HostilePlayer {
public:
    static constexpr int kBlock = 512;

    HostilePlayer(HostEffect& fx, int rate) : fx_(fx), rate_(rate), left_(kBlock), right_(kBlock) {}

    // The event is handed over at once and counts for the next block rendered, offset being a
    // frame from its start. list_ is a member, so the record outlives the call and lasts until the
    // next send.
    void send(uint8_t status, uint8_t data1, uint8_t data2, VstInt32 offset = 0)
    {
        list_.clear();
        const uint8_t bytes[3] = {status, data1, data2};
        list_.add(bytes, offset);
        fx_.call(EffOp::processEvents, 0, 0, list_.record());
    }

    // Renders whole blocks for about `seconds`; returns their peak.
    double play(double seconds)
    {
        double peak = 0.0;
        // Whole blocks only, so the time is rounded up: 0.25 s at 44100 Hz is 11025 frames, played
        // as 22 blocks or 11264 frames. Each block overwrites the same buffers.
        for (int at = 0; at < int(seconds * rate_); at += kBlock) {
            renderBlock(fx_, left_, right_, 0, kBlock);
            for (int i = 0; i < kBlock; ++i) {
                // Adds at most one per frame. A frame also counts when the two channels differ, so
                // this expects a plug-in with equal left and right output; NaN is unequal to
                // itself and caught either way.
                nonFinite_ += !std::isfinite(left_[i]) || !std::isfinite(right_[i]) || left_[i] != right_[i];
                if (std::isfinite(left_[i]))
                    peak = std::max(peak, double(std::fabs(left_[i])));
            }
        }
        return peak;
    }

    // Lets the last sounds die away, then a note and a palm noise from the
    // top of its velocity range: their peak is the instrument's level.
    double probe()
    {
        // The peak of this stretch is thrown away, since it belongs to whatever sounded before.
        play(1.5);
        send(0x90, 64, 100);
        double peak = play(0.5);
        send(0x80, 64, 0);
        send(0x90, 19, 127);
        peak = std::max(peak, play(0.5));
        send(0x80, 19, 0);
        return peak;
    }

    AEffect* effect() { return fx_.get(); }
    HostEffect& fx() { return fx_; }
    std::vector<float>& left() { return left_; }
    std::vector<float>& right() { return right_; }
    // Reading also resets the count, so each step is charged only with frames since the last
    // reading.
    long takeNonFinite() { return std::exchange(nonFinite_, 0); }

private:
    HostEffect& fx_;
    int rate_;
    std::vector<float> left_, right_;
    EventList list_;
    long nonFinite_ = 0;
};

struct HostileStep {
    std::string name;
    std::function<void(HostilePlayer&)> act;
};

std::vector<HostileStep> hostileSteps()
{
    std::vector<HostileStep> steps;
    // A block with no output array, or with some of its channels missing.
    auto nullOutputs = [](VstInt32 frames, bool array, bool left, bool right) {
        // Captured by value, because the step runs long after the factory call and its arguments
        // are gone.
        return [=](HostilePlayer& p) {
            float* channels[2] = {left ? p.left().data() : nullptr, right ? p.right().data() : nullptr};
            // Goes through the effect's own pointer, as HostEffect::processReplacing would put in
            // an input array; here the inputs are null too.
            p.effect()->processReplacing(p.effect(), nullptr, array ? channels : nullptr, frames);
        };
    };
    steps.push_back({"null outputs, 0 frames", nullOutputs(0, false, false, false)});
    steps.push_back({"null outputs, 512 frames", nullOutputs(512, false, false, false)});
    steps.push_back({"null channels, 0 frames", nullOutputs(0, true, false, false)});
    steps.push_back({"null channels, 512 frames", nullOutputs(512, true, false, false)});
    steps.push_back({"null left channel", nullOutputs(512, true, false, true)});
    steps.push_back({"null right channel", nullOutputs(512, true, true, false)});
    steps.push_back({"null outputs while suspended", [](HostilePlayer& p) {
                         // Suspended for the call and resumed after it, so the probe that follows
                         // can play again.
                         p.fx().call(EffOp::mainsChanged, 0, 0);
                         p.effect()->processReplacing(p.effect(), nullptr, nullptr, 512);
                         p.fx().call(EffOp::mainsChanged, 0, 1);
                     }});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int index : {1, 2, 3, 7, 14}) {
        for (float value : {nan, inf, -inf}) {
            char name[64];
            std::snprintf(name, sizeof name, "parameter %d = %g while a note sounds", index, double(value));
            steps.push_back({name, [=](HostilePlayer& p) {
                                 // Remembered so the old value can go back after the odd one;
                                 // otherwise the later probes would be measured with a different
                                 // setting.
                                 const float before = p.effect()->getParameter(p.effect(), index);
                                 p.effect()->setParameter(p.effect(), index, value);
                                 p.play(0.25);
                                 p.effect()->setParameter(p.effect(), index, before);
                             }});
        }
    }
    // Keys 64 to 79 are sent with the largest 32-bit offset, far past the blocks rendered here.
    // One variant then suspends and resumes, the other sends controller 123, the MIDI all notes
    // off, and the probe afterwards shows whether a new note still sounds at its usual level.
    for (bool resume : {false, true}) {
        steps.push_back({resume ? "16 notes due far ahead, then suspend and resume"
                                : "16 notes due far ahead, then all notes off",
                         [=](HostilePlayer& p) {
                             for (int i = 0; i < 16; ++i)
                                 p.send(0x90, uint8_t(64 + i), 100, INT32_MAX);
                             if (resume) {
                                 p.fx().call(EffOp::mainsChanged, 0, 0);
                                 p.fx().call(EffOp::mainsChanged, 0, 1);
                             } else {
                                 p.send(0xB0, 123, 0);
                             }
                         }});
    }
    return steps;
}

}  // namespace

int runHostile(PluginEntryProc entry, int rate, FILE* out)
{
    hostlog::setOutput(out);
    HostEffect fx(entry);
    if (!fx.valid()) {
        std::fprintf(out, "error: the plug-in made no effect\n");
        return 1;
    }
    fx.start(rate, HostilePlayer::kBlock);
    fx.get()->setParameter(fx.get(), 13, 0.0f);  // no humanised timing
    HostilePlayer player(fx, rate);
    const double usual = player.probe();
    std::fprintf(out, "usual level: peak %.6f at %d Hz\n", usual, rate);
    // Starts at 1 if the undisturbed effect is too quiet or gives bad frames, so such a run fails
    // even when the steps all pass.
    int failures = usual > 0.01 && player.takeNonFinite() == 0 ? 0 : 1;
    const std::vector<HostileStep> steps = hostileSteps();
    // The steps run on one effect with no restart between them, so a state that one leaves behind
    // carries on into the next.
    for (const HostileStep& step : steps) {
        player.send(0x90, 64, 100);
        player.play(0.1);  // a note sounds when the step comes
        step.act(player);
        player.send(0x80, 64, 0);
        const double level = player.probe();
        const long bad = player.takeNonFinite();
        // With a usual peak of 0.2, a step passes from 0.1 to 0.4, provided no bad frame came
        // during the note before it, the step itself or the probe.
        const bool ok = bad == 0 && level >= 0.5 * usual && level <= 2.0 * usual;
        std::fprintf(out, "%s: next note peak %.6f, non-finite frames %ld, %s\n", step.name.c_str(), level, bad,
                     ok ? "ok" : "WRONG");
        failures += !ok;
    }
    fx.stop();
    fx.close();
    std::fprintf(out, "hostile: %zu steps, %d wrong\n", steps.size(), failures);
    return failures == 0 ? 0 : 1;
}

int runBench(PluginEntryProc entry, const BenchOptions& options, FILE* out)
{
    hostlog::setOutput(out);
    HostEffect fx(entry);
    if (!fx.valid()) {
        std::fprintf(out, "error: the plug-in made no effect\n");
        return 1;
    }
    const int block = options.blockSize;
    std::vector<float> left(size_t(block), 0.0f), right(size_t(block), 0.0f);
    fx.start(options.sampleRate, block);
    for (const auto& [index, value] : options.parameters)
        fx.get()->setParameter(fx.get(), index, value);
    EventList list;
    for (int key : options.keys) {
        // The mask keeps the key in the 7 bits of a MIDI data byte: 60 stays 60, 188 becomes 60.
        const uint8_t on[3] = {0x90, uint8_t(key & 0x7F), 110};
        list.add(on, 0);
    }
    fx.setTransport(0.0, options.sampleRate, 120.0);
    if (!list.empty())
        fx.call(EffOp::processEvents, 0, 0, list.record());
    // Past the strum and the humanised start delays.
    const int warmBlocks = options.sampleRate / 5 / block + 1;
    // At 44100 Hz and 512 frames this is 8820 / 512 + 1 = 18 blocks, a little over 0.2 s, rendered
    // but not timed.
    for (int i = 0; i < warmBlocks; ++i)
        renderBlock(fx, left, right, 0, block);

    using Clock = std::chrono::steady_clock;
    // Two seconds at 44100 Hz in blocks of 512 give 172 + 1 = 173 blocks; the added one keeps the
    // count above zero for very short times.
    const int blocks = int(options.seconds * options.sampleRate / block) + 1;
    double best = 0.0;
    double peak = 0.0;
    // The keys are not struck again, so each run times the same notes further into their sound.
    for (int run = 0; run < options.runs; ++run) {
        Clock::duration spent{};
        for (int i = 0; i < blocks; ++i) {
            const Clock::time_point start = Clock::now();
            renderBlock(fx, left, right, 0, block);
            spent += Clock::now() - start;
            for (float x : left)
                peak = std::max(peak, double(std::fabs(x)));
        }
        // 8.8576 ms spent on 173 blocks of 512, or 88576 frames, is 100 ns a frame. The lowest run
        // is kept, being the one least held up by other work on the machine.
        const double ns = std::chrono::duration<double, std::nano>(spent).count() / (double(blocks) * block);
        if (run == 0 || ns < best)
            best = ns;
    }
    fx.stop();
    fx.close();
    std::fprintf(out, "bench: %.1f ns/frame, %d frames a run, best of %d, peak %.4f\n", best, blocks * block,
                 options.runs, peak);
    return 0;
}

namespace {

// The options render and bench share: --rate R, --block N, --param I=V.
// 1: argv[i] and its value taken (i moved past them); 0: none of them;
// -1: a --param that is not INDEX=VALUE.
int takeSharedOption(int argc, char** argv, int& i, int& rate, int& block,
                     std::vector<std::pair<int, float>>& parameters, FILE* out)
{
    const std::string arg = argv[i];
    if (i + 1 >= argc)
        return 0;
    if (arg == "--rate") {
        rate = std::atoi(argv[++i]);
        return 1;
    }
    if (arg == "--block") {
        block = std::atoi(argv[++i]);
        return 1;
    }
    if (arg == "--param") {
        std::pair<int, float> assignment;
        if (!parseParameterAssignment(argv[++i], assignment)) {
            std::fprintf(out, "error: --param wants INDEX=VALUE\n");
            return -1;
        }
        parameters.push_back(assignment);
        return 1;
    }
    return 0;
}

}  // namespace

int runCommand(PluginEntryProc entry, int argc, char** argv, FILE* out)
{
    if (argc < 1) {
        std::fprintf(out, "usage: zhost info|render|cycle|hostile|bench ...\n");
        return 2;
    }
    const std::string command = argv[0];
    if (command == "info")
        return runInfo(entry, out);
    if (command == "cycle")
        return runCycle(entry, argc > 1 ? std::atoi(argv[1]) : 100, out);
    if (command == "hostile") {
        const int rate = argc > 2 && std::string(argv[1]) == "--rate" ? std::atoi(argv[2]) : 44100;
        if (rate <= 0) {
            std::fprintf(out, "usage: zhost hostile DLL [--rate R]\n");
            return 2;
        }
        return runHostile(entry, rate, out);
    }
    if (command == "bench") {
        BenchOptions options;
        for (int i = 1; i < argc; ++i) {
            // This may move i on to the option's value, so arg below is only meaningful when
            // shared is 0; the continue keeps that value from being taken as a key.
            const int shared = takeSharedOption(argc, argv, i, options.sampleRate, options.blockSize, options.parameters, out);
            if (shared < 0)
                return 2;
            const std::string arg = argv[i];
            const bool hasValue = i + 1 < argc;
            if (shared > 0)
                continue;
            if (arg == "--seconds" && hasValue)
                options.seconds = std::atof(argv[++i]);
            else if (arg == "--runs" && hasValue)
                options.runs = std::atoi(argv[++i]);
            else if (arg[0] != '-')
                options.keys.push_back(std::atoi(arg.c_str()));
            else {
                std::fprintf(out, "usage: zhost bench DLL [--rate R] [--block N] [--seconds S] [--runs N] [--param I=V]... KEY...\n");
                return 2;
            }
        }
        // A block size of 0 would divide by zero in runBench, and the negated comparison also
        // refuses a seconds value of NaN.
        if (options.sampleRate <= 0 || options.blockSize <= 0 || options.blockSize > 65536 || options.runs < 1 ||
            !(options.seconds > 0.0)) {
            std::fprintf(out, "error: bad bench options\n");
            return 2;
        }
        return runBench(entry, options, out);
    }
    if (command == "render") {
        RenderOptions options;
        // Counts the file names taken so far: at 0 the next one is the MIDI file, at 1 the WAV
        // file. The ++ inside each condition yields at least 1, so it never turns the test false.
        int positional = 0;
        for (int i = 1; i < argc; ++i) {
            const int shared = takeSharedOption(argc, argv, i, options.sampleRate, options.blockSize, options.parameters, out);
            if (shared < 0)
                return 2;
            const std::string arg = argv[i];
            const bool hasValue = i + 1 < argc;
            if (shared > 0)
                continue;
            if (arg == "--tempo" && hasValue)
                options.tempo = std::atof(argv[++i]);
            else if (arg == "--tail" && hasValue)
                options.tailSeconds = std::atof(argv[++i]);
            else if (positional == 0 && ++positional)
                options.midiPath = arg;
            else if (positional == 1 && ++positional)
                options.wavPath = arg;
            else {
                std::fprintf(out, "error: unexpected argument %s\n", arg.c_str());
                return 2;
            }
        }
        // With a block size of 0 the render loop would never move on. Exactly two names are
        // needed.
        if (positional != 2 || options.sampleRate <= 0 || options.blockSize <= 0 || options.blockSize > 65536) {
            std::fprintf(out, "usage: zhost render DLL MIDIFILE OUT.wav [--rate R] [--block N] [--tempo BPM] [--tail S] [--param I=V]...\n");
            return 2;
        }
        return runRender(entry, options, out);
    }
    std::fprintf(out, "error: unknown command %s\n", command.c_str());
    return 2;
}
