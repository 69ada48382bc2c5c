#pragma once
// Where the recordings are on disk and how a file's size splits into head
// and tail. A file is a 46-byte header followed by 16-bit mono PCM; its
// lengths come from its size alone, the header is never read.
// Dispatcher thread (engine construction) and loader threads.

#include "engine/EngineConfig.h"
#include "platform/Platform.h"

#include <cstdint>

// folder + "\so_samp\" + name, in a buffer of platform::kPathCapacity.
void sampleFilePath(char* path, const char* folder, const char* name);
// The file of recording `sample`, take `take` (0 or 1).
void recordingPath(char* path, const char* folder, int take, int sample);

// Size of a file we are willing to read; false when it does not exist or is
// larger than kMaxSampleFileBytes (it then counts as missing).
bool usableFileSize(const char* path, uint64_t& bytes);
// Samples of the head: floor(S/2), at most kHeadLength.
int32_t headLengthFor(uint64_t bytes);
// Samples of the tail: floor(S/2) - kHeadLength; negative when the file has
// no tail (shorter than 380000 bytes).
int64_t tailLengthFor(uint64_t bytes);

// A zero-filled buffer of `samples` samples, filled from byte `offset` of
// the file as far as it goes. Null when the file cannot be opened, the
// length is 0 or memory cannot be had.
int16_t* readSamples(const char* path, int64_t offset, int32_t samples);
