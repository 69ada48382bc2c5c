#pragma once
// The instrument's keyboard map: which keys switch how the following notes
// are played, which ones strum chords and which ones play single notes, and
// the texts the editor shows for what the switches chose.

#include "engine/StateClass.h"

// Key switches (keys below the first one do nothing).
constexpr int kFirstSwitchKey = 12;
constexpr int kFirstArticulationKey = 12;  // 12..17 choose articulation 0..5
constexpr int kLastArticulationKey = 17;
constexpr int kRootStringKey = 18;         // soft: A string, hard: low E string
constexpr double kRootStringVelocitySplit = 63.5;
constexpr int kPalmDownKey = 19;
constexpr int kPalmUpKey = 20;
constexpr int kStrumDownKey = 21;
constexpr int kStrumUpKey = 22;
constexpr int kStrumAlternateKey = 23;
constexpr int kFirstFretKey = 48;          // 48..58 put the hand at fret 0..10
constexpr int kLastFretKey = 58;
constexpr int kFretPositionModeKey = 59;   // fingering mode 0
constexpr int kPlainSoloKey = 60;
constexpr int kFilteredSoloKey = 61;
constexpr int kStringHoldKey = 62;
constexpr int kNearestFretModeKey = 63;    // fingering mode 1

// Chords: root chords up to key 43; 44..47 only add thirds.
constexpr int kFirstChordKey = 24;
constexpr int kLastRootChordKey = 43;
constexpr int kLastChordKey = 47;

// Single notes and pinch harmonics.
constexpr int kFirstNoteKey = 64;
constexpr int kLastNoteKey = 135;

constexpr int kNumArticulations = 6;
constexpr int kNumFretNames = 13;

inline constexpr const char* kArticulationNames[kNumArticulations] = {
    "C0 Open", "C#0 Atten.", "D0 Octave", "Eb0 Oct. A.", "E0 Refused", "F0 Ref. A.",
};
inline constexpr const char* kFretNames[kNumFretNames] = {
    "E(0)", "F(1)", "F#(2)", "G(3)", "Ab(4)", "A(5)", "Bb(6)", "B(7)", "C(8)", "C#(9)", "D(10)", "Eb(11)", "E(12)",
};
inline constexpr const char* kStringNames[2] = {"String 6", "String 5"};
inline constexpr const char* kSoloModeNames[2] = {"C4 Solo", "C#4 Solo A."};
inline constexpr const char* kFretTextPrefix = "Fret: ";

// Audio thread (the status push): the index into kFretNames of the fret the
// editor shows for this state. The fret-position mode names the fret above
// the hand, the nearest-fret mode the hand's own.
int shownFretIndex(const StateClass& state);
