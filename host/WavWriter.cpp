/*
 * Builds the whole WAV file in memory, a 44-byte header and then interleaved samples, and writes
 * it in one call.
 */
#include "host/WavWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// WAV fields are little-endian: 0x1234 goes out as 34 12.
void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// NaN becomes silence. 1.0 gives 32767 and -1.0 gives -32767; clamping comes before the cast,
// which is undefined for values out of range.
int16_t toPcm(float x)
{
    if (!(x == x))
        return 0;
    const float scaled = std::round(x * 32767.0f);
    if (scaled > 32767.0f)
        return 32767;
    if (scaled < -32768.0f)
        return -32768;
    return int16_t(scaled);
}

}  // namespace

bool writeWav16Stereo(const std::string& path, int sampleRate, const std::vector<float>& left,
                      const std::vector<float>& right)
{
    // The shorter channel sets the length, so neither is read past its end.
    const size_t frames = left.size() < right.size() ? left.size() : right.size();
    const uint32_t dataBytes = uint32_t(frames * 4);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 2);
    put32(out, uint32_t(sampleRate));
    put32(out, uint32_t(sampleRate) * 4);
    put16(out, 4);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    for (size_t i = 0; i < frames; ++i) {
        put16(out, uint16_t(toPcm(left[i])));
        put16(out, uint16_t(toPcm(right[i])));
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // The file is closed even after a short write, and a failing close counts as failure because
    // buffered data may be written then.
    return std::fclose(f) == 0 && ok;
}
