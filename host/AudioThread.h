#pragma once
// The host's audio thread for an edit session: renders blocks paced in real
// time with a running transport, optionally looping a MIDI file, and applies
// what the GUI thread hands it (automation, MIDI) before its next block, as
// a host's audio thread does while the editor is open.

#include "host/EventList.h"
#include "host/HostEffect.h"
#include "host/SmfReader.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

struct AudioCommand {
    enum class Kind { automate, midi } kind = Kind::automate;
    int index = 0;
    float value = 0.0f;
    uint8_t bytes[3] = {0, 0, 0};
};

class AudioThread {
public:
    struct Options {
        int sampleRate = 44100;
        int blockSize = 512;
        double tempo = 120.0;
        const SmfContents* song = nullptr;  // looped; none: no notes
        bool record = false;                // keep every rendered block
        double recordSeconds = 60.0;        // room made before the first block
    };

    // Dispatcher thread, with the effect started (resumed).
    AudioThread(HostEffect& effect, const Options& options);
    ~AudioThread() { stop(); }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    // Dispatcher thread: starts the thread and returns once a first block
    // has rendered (false if none came within seconds).
    bool start(double seconds = 10.0);
    // Dispatcher thread: lets the running block finish and joins.
    void stop();
    // GUI thread: queued for the next block; false when the queue is full.
    bool post(const AudioCommand& command);
    // Any thread.
    long blocks() const { return blocks_.load(std::memory_order_acquire); }
    // Dispatcher thread, after stop: what was rendered, when recording.
    const std::vector<float>& recordedLeft() const { return recordLeft_; }
    const std::vector<float>& recordedRight() const { return recordRight_; }

private:
    void run();
    void applyCommands(EventList& events);
    void addSongEvents(EventList& events, double from, double to);

    static constexpr size_t kQueueSize = 256;

    HostEffect& effect_;
    Options options_;
    double loopSeconds_ = 0.0;
    size_t nextEvent_ = 0;
    double loopStart_ = 0.0;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<long> blocks_{0};
    std::vector<float> recordLeft_, recordRight_;  // the audio thread's until stop
    // One producer (GUI thread), one consumer (audio thread).
    AudioCommand queue_[kQueueSize];
    std::atomic<size_t> queueHead_{0};  // written by the audio thread
    std::atomic<size_t> queueTail_{0};  // written by the GUI thread
};
