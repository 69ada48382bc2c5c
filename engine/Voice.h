#pragma once
// One of the 13 voice slots. Audio thread only, except the shaper's
// parameter fields (see NoteShaper).

#include "engine/EngineConfig.h"
#include "engine/NoteShaper.h"

#include <cstdint>

struct GuitarNote;

struct Voice {
    uint8_t active = 0;          // rendered: sounds or waits out its start delay
    uint8_t legato = 0;          // a hammer-on: releases at Release 0
    uint8_t hammerReleased = 0;  // the lower note of a hammer-on, revivable by a pull-off
    int32_t note = 0;            // MIDI key
    double swellPos = 0.0;
    double attackPos = 0.0;      // attackTable (state 0) or fadeInTable (state 20)
    double releasePos = 0.0;
    double fastReleasePos = 0.0;
    double rate = 0.0;           // playback rate against the recording
    double position = 0.0;       // source frames at 44.1 kHz; pinch: oscillator phase
    double attackGain = 0.0;
    double startDelay = 0.0;     // source frames still to wait
    double level = 0.0;          // velocity level; 0 silences
    double velocity = 0.0;       // level restored after a slide step or pull-off
    double blockOffset = 0.0;    // frame within the block from which the voice runs
    double tailEntered = 0.0;    // 1 once playback has moved into the tail
    double slideTimer = 0.0;
    double harmonicAmp[5] = {};  // partials 2..6 of a pinch harmonic
    int32_t roundRobin = 0;      // take 0 or 1; -1 for pinch voices
    int32_t envState = kEnvAttack;
    int32_t slideHeld = kNoSlide;
    int32_t slideHome = -1;
    int32_t slideCurrent = -1;
    int32_t slideTarget = -1;
    int32_t kind = -1;
    int32_t chordArticulation = kNoArticulation;
    NoteShaper shaper;
    GuitarNote* guitarNote = nullptr;
};
