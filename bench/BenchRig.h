#pragma once
// What the rendering benchmarks share: recordings held in memory and shown
// to an engine through its slots (no files, so the same programs run
// natively and under Wine), and a voice count.

#include "engine/MemorySlot.h"
#include "engine/ZendrasilMaster.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace benchrig {

// Every recording of both takes and both palm files of one engine, each
// `samples` long, until this goes (which must be before the engine does).
class MemoryBank {
public:
    MemoryBank(ZendrasilMaster& e, int64_t samples)
    {
        for (int t = 0; t < kNumTakes; ++t)
            for (int k = 0; k < kNumRecordings; ++k)
                slots_.push_back(std::make_unique<enginetest::MemorySlot>(e.sampleSlots[t][k], recording(t, k, samples)));
        slots_.push_back(std::make_unique<enginetest::MemorySlot>(e.palmDownSlot, recording(0, 90, samples)));
        slots_.push_back(std::make_unique<enginetest::MemorySlot>(e.palmUpSlot, recording(1, 91, samples)));
    }

    // A bright, full-scale sawtooth-like signal that tells recordings apart.
    static std::vector<int16_t> recording(int take, int sample, int64_t samples)
    {
        std::vector<int16_t> data{};
        data.resize(size_t(samples));
        for (int64_t n = 0; n < samples; ++n)
            data[size_t(n)] = int16_t(((n * (7 + sample % 5) + sample * 131 + take * 4099) % 20000) - 10000);
        return data;
    }

private:
    std::vector<std::unique_ptr<enginetest::MemorySlot>> slots_;
};

inline int activeVoices(const ZendrasilMaster& e)
{
    int n = 0;
    for (const Voice& v : e.polyPhony.voices)
        n += v.active != 0;
    return n;
}

}  // namespace benchrig
