/*
 * Drives an effect in real time from a thread of its own. Each pass of run() takes posted
 * commands, adds the song events that fall into the block, sets the transport, renders, optionally
 * records, and sleeps until the next block is due. Other threads hand work over through post(), a
 * lock-free ring that applyCommands empties.
 */
#include "host/AudioThread.h"

#include <chrono>
#include <cmath>

AudioThread::AudioThread(HostEffect& effect, const Options& options) : effect_(effect), options_(options)
{
    if (options_.song != nullptr && !options_.song->events.empty()) {
        // The loop runs to the end of the bar of the last event.
        const double bar = 4.0 * 60.0 / options_.tempo;
        // At tempo 120 a bar lasts 2 s, so a last event at 3.5 s gives a loop of 4 s. The small
        // addition puts an event exactly on a bar line, say at 2 s, into the bar it opens.
        loopSeconds_ = std::max(bar, std::ceil((options_.song->events.back().seconds + 1e-6) / bar) * bar);
    }
}

// Waits until a block has been rendered. On a timeout the thread keeps running, so stop() is still
// needed to join it.
bool AudioThread::start(double seconds)
{
    running_.store(true, std::memory_order_release);
    thread_ = std::thread([this] { run(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (blocks() == 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void AudioThread::stop()
{
    running_.store(false, std::memory_order_release);
    if (thread_.joinable())
        thread_.join();
}

// Allows one posting thread at a time, as only this side writes the tail. Both counters keep
// growing and are reduced only for indexing; a full ring refuses the command.
bool AudioThread::post(const AudioCommand& command)
{
    const size_t tail = queueTail_.load(std::memory_order_relaxed);
    if (tail - queueHead_.load(std::memory_order_acquire) >= kQueueSize)
        return false;
    queue_[tail % kQueueSize] = command;
    // Published after the slot is written; the release pairs with the acquire in applyCommands, so
    // the reader sees a complete command.
    queueTail_.store(tail + 1, std::memory_order_release);
    return true;
}

void AudioThread::applyCommands(EventList& events)
{
    const size_t tail = queueTail_.load(std::memory_order_acquire);
    size_t head = queueHead_.load(std::memory_order_relaxed);
    for (; head != tail; ++head) {
        const AudioCommand& c = queue_[head % kQueueSize];
        if (c.kind == AudioCommand::Kind::automate) {
            effect_.get()->setParameter(effect_.get(), c.index, c.value);
            hostlog::line("audio: automate %d %.6f", c.index, double(c.value));
        }
        else {
            events.add(c.bytes, 0);
            hostlog::line("audio: midi %02x %02x %02x", c.bytes[0], c.bytes[1], c.bytes[2]);
        }
    }
    // Moved only after the commands were used, since post() may then overwrite their slots.
    queueHead_.store(head, std::memory_order_release);
}

// Takes events in the half-open span from..to; one exactly at the end opens the next block. It
// expects them sorted by time. An event 187.5 samples in gets offset 187.
void AudioThread::addSongEvents(EventList& events, double from, double to)
{
    const auto& song = *options_.song;
    const double rate = options_.sampleRate;
    for (;;) {
        if (nextEvent_ >= song.events.size()) {
            // The loop ends: everything stops, and the riff starts again.
            const double end = loopStart_ + loopSeconds_;
            if (end >= to)
                return;
            const uint8_t allOff[3] = {0xB0, 123, 0};
            events.add(allOff, VstInt32(std::max(0.0, std::floor(end * rate - from * rate))));
            loopStart_ = end;
            nextEvent_ = 0;
        }
        const double at = loopStart_ + song.events[nextEvent_].seconds;
        if (at >= to)
            return;
        events.add(song.events[nextEvent_].bytes, VstInt32(std::max(0.0, std::floor((at - from) * rate))));
        ++nextEvent_;
    }
}

void AudioThread::run()
{
    HostEffect::markAudioThread();
    const int frames = options_.blockSize;
    const double rate = options_.sampleRate;
    std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    float* outputs[2] = {left.data(), right.data()};
    if (options_.record) {
        // Reserved up front, so that recording up to recordSeconds does not reallocate while
        // blocks are due.
        const size_t room = size_t(options_.recordSeconds * rate) + size_t(frames);
        recordLeft_.reserve(room);
        recordRight_.reserve(room);
    }
    EventList events;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(frames / rate));
    auto next = std::chrono::steady_clock::now();
    double position = 0.0;
    while (running_.load(std::memory_order_acquire)) {
        events.clear();
        // Commands go in first at offset 0, ahead of the song's events in the same block.
        applyCommands(events);
        if (loopSeconds_ > 0.0)
            addSongEvents(events, position / rate, (position + frames) / rate);
        effect_.setTransport(position, rate, options_.tempo);
        if (!events.empty())
            effect_.call(EffOp::processEvents, 0, 0, events.record());
        effect_.processReplacing(outputs, frames);
        if (options_.record) {
            recordLeft_.insert(recordLeft_.end(), left.begin(), left.end());
            recordRight_.insert(recordRight_.end(), right.begin(), right.end());
        }
        position += frames;
        blocks_.fetch_add(1, std::memory_order_acq_rel);

        // Deadlines advance by a fixed period, so the time spent rendering does not add up as
        // drift.
        next += period;
        const auto now = std::chrono::steady_clock::now();
        if (now > next + 4 * period)
            next = now;  // fell behind (a stalled machine): no burst to catch up
        std::this_thread::sleep_until(next);
    }
}
