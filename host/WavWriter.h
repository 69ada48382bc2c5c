#pragma once
// Writes 16-bit stereo PCM WAV files.

#include <string>
#include <vector>

// Interleaves left and right, clips to 16 bits and writes a canonical WAV.
bool writeWav16Stereo(const std::string& path, int sampleRate, const std::vector<float>& left,
                      const std::vector<float>& right);
