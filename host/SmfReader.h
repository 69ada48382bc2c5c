#pragma once
// The test host's own Standard MIDI File reader: just enough to turn a file
// into timed channel messages (notes, controllers, pitch bend) in seconds.

#include <cstdint>
#include <string>
#include <vector>

struct TimedMidi {
    double seconds;
    uint8_t bytes[3];
};

struct SmfContents {
    std::vector<TimedMidi> events;  // sorted by time, file order kept on ties
    double firstTempoBpm = 120.0;   // the first set-tempo, or 120
};

// Parses bytes; tempoOverride > 0 replaces every tempo of the file.
// Returns false with a reason for a file it cannot read.
bool readSmf(const std::vector<uint8_t>& bytes, double tempoOverride, SmfContents& out, std::string& error);
bool readSmfFile(const std::string& path, double tempoOverride, SmfContents& out, std::string& error);
