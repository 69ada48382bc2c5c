#pragma once
// When a riff pattern's events fall due. Patterns are timed at 960 ticks a
// quarter note whatever their header says: one tick lasts 27.56 samples at
// 100 beats per minute and 44.1 kHz, and scales with the host's tempo and
// the plug-in's rate. Every step stays in double precision, so a far due
// time (a slow tempo, a long loop) is as exact as a near one, and nothing
// is converted to an integer that might not hold it.

#include "vst/VstAbi.h"

#include <cmath>
#include <cstdint>

// Samples per tick at the reference tempo and rate (not 27.5625: the
// patterns are made to this figure).
constexpr double kRiffSamplesPerTick = 27.56;
constexpr double kRiffReferenceTempo = 100.0;
constexpr double kRiffReferenceRate = 44100.0;
// What the player asks the host for.
constexpr VstInt32 kRiffTimeFilter = timeFlags::tempoValid;

// Audio thread: the tempo to play at. A host that gives no time record, or
// a tempo that is not a finite number above 0, plays at 100 beats per minute.
inline double riffTempo(const VstTimeInfo* time)
{
    if (time == nullptr || !std::isfinite(time->tempo) || !(time->tempo > 0.0))
        return kRiffReferenceTempo;
    return time->tempo;
}

// Audio thread: the sample, counted from the pattern's start, at which an
// event of absolute tick `tick` falls due.
inline double riffDueSample(double tick, double tempo, double rate)
{
    return kRiffSamplesPerTick * tick * (kRiffReferenceTempo / tempo) * (rate / kRiffReferenceRate);
}

// Audio thread: whether a due time has come with the playhead at `playhead`.
inline bool riffIsDue(uint64_t playhead, double due)
{
    return double(playhead) >= due;
}

// Audio thread: the frame of a block of `frames` frames at which an event
// due at `due` is sent: the whole sample count modulo the block length, so
// always inside the block. A time that is no finite number above 0, or a
// block of no frames, gives 0.
inline VstInt32 riffDeltaFrames(double due, VstInt32 frames)
{
    if (frames <= 0 || !std::isfinite(due) || !(due > 0.0))
        return 0;
    // fmod is exact, and its result lies in [0, frames).
    return VstInt32(std::fmod(std::trunc(due), double(frames)));
}
