#pragma once
// The engine's fixed numbers.

#include <cstdint>

constexpr int kNumVoices = 13;
constexpr int kNumTakes = 2;
constexpr int kNumRecordings = 48;         // 6 strings x even frets 0..14
constexpr int kNoteTableRows = 2;
constexpr int kNoteTableSize = 100;        // 96 fretted notes, 4 empty entries
constexpr int kFrettedNotes = 96;

// Sample files: 46 header bytes, then 16-bit mono PCM at 44.1 kHz.
constexpr int kWavHeaderBytes = 46;
constexpr int32_t kHeadLength = 190000;    // samples kept in memory for every file
constexpr int32_t kTailStartSample = 95000; // tail element 0 is this file sample
constexpr int64_t kTailByteOffset = 190046;
// Largest file we read into memory: about six minutes of mono audio.
constexpr uint64_t kMaxSampleFileBytes = 32u * 1024u * 1024u;
constexpr double kSourceRate = 44100.0;

// Envelope tables.
constexpr int kSwellTableSize = 10000;
constexpr int kAttackTableSize = 9000;
constexpr int kFadeInTableSize = 100;
constexpr int kReleaseTableSize = 10000;
constexpr int kFastReleaseTableSize = 300;

// Envelope states of a voice.
constexpr int32_t kEnvAttack = 0;
constexpr int32_t kEnvFadeIn = 20;
constexpr int32_t kEnvRelease = 10000;
constexpr int32_t kEnvFastRelease = 10001;

// Voice kinds.
constexpr int32_t kKindChord = -1;
constexpr int32_t kKindSolo = 0;
constexpr int32_t kKindFilteredSolo = 1;
constexpr int32_t kKindPinch = 2;
constexpr int32_t kKindPalm = 3;

constexpr int32_t kNoArticulation = -1;
constexpr int32_t kNoSlide = -1;
constexpr int32_t kSlideHeld = 1;

constexpr int kAllNotes = 999999;     // remove(): every note off
constexpr int kMissingFret = 999999;  // fingering table: no such place
constexpr double kHammerEntry = 24000.0;  // source frames into the recording
constexpr double kHammerVelocity = 63.5;
constexpr uint32_t kChordTailWaitMs = 5000;
constexpr uint32_t kHumanWindowMs = 500;
constexpr int kSlideVelocity = 62;
