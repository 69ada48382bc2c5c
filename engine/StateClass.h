#pragma once
// The performance state: what the key switches chose and which pattern
// genres the editor lists. Owned by the plug-in, shared by pointer with the
// engine and the editor; it outlives engine rebuilds.
//
// Key-switch fields and chordAlternate: written on the audio thread.
// The show flags: written by the editor on the GUI thread and by the status
// push on the audio thread. Every field is read and written whole.

#include "engine/Relaxed.h"

#include <cstdint>

class StateClass {
public:
    Relaxed<int32_t> rootString;     // 0 low E ("String 6"), 1 A ("String 5")
    Relaxed<int32_t> soloMode;       // 0 plain, 1 filtered solo voices
    Relaxed<int32_t> articulation;   // chord articulation 0..5, odd = filtered
    Relaxed<int32_t> chordVariant;   // strum 0 down, 1 up, 2 alternating
    Relaxed<int32_t> fret;           // fret-hand position 0..10
    Relaxed<int32_t> chordAlternate; // next alternating strum: 1 down, -1 up
    Relaxed<int32_t> showRock;
    Relaxed<int32_t> showMetal;
    Relaxed<int32_t> showPop;
    Relaxed<int32_t> showMelody;
    Relaxed<uint8_t> fingeringMode;  // 0 string by fret position, 1 nearest fret
};
