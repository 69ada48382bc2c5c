#pragma once
// Reading a riff-pattern file into a song, whole, on the audio thread (the
// player loads a pattern in the block in which it was chosen). Nothing of
// the file is trusted: its size must be above 0 and within
// kMaxPatternFileBytes, the buffer is asked for without throwing, and only
// bytes that really arrived are parsed.

#include <cstdint>
#include <cstdio>

class MIDISong;

// A riff pattern is a few hundred bytes; a whole song of MIDI rarely comes
// near a megabyte. Anything larger is no pattern and is not read.
constexpr uint64_t kMaxPatternFileBytes = 1u << 20;

// Audio thread: reads the file at path (written with '\') and parses it
// into song. False, with song left as Parse leaves it after a failure or
// untouched, when the file cannot be sized, is empty or too large, cannot
// be opened or read whole, or does not parse.
bool loadPatternFile(const char* path, MIDISong& song);

// Audio thread: reads exactly size bytes from file (which stays open) into
// a buffer of its own and parses them into song; false, with song
// untouched, when size is 0 or above kMaxPatternFileBytes, no buffer can be
// had, or fewer bytes arrive.
bool parsePatternBytes(FILE* file, uint64_t size, MIDISong& song);
