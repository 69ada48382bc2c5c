#include "engine/SampleFiles.h"

#include "engine/SampleCache.h"

#include <cstdio>
#include <new>

void sampleFilePath(char* path, const char* folder, const char* name)
{
    std::snprintf(path, platform::kPathCapacity, "%s\\so_samp\\%s", folder, name);
}

void recordingPath(char* path, const char* folder, int take, int sample)
{
    std::snprintf(path, platform::kPathCapacity, "%s\\so_samp\\%s%d.wav", folder, mFiles[sample], take + 1);
}

bool usableFileSize(const char* path, uint64_t& bytes)
{
    return platform::fileSize(path, bytes) && bytes <= kMaxSampleFileBytes;
}

int32_t headLengthFor(uint64_t bytes)
{
    const uint64_t samples = bytes / 2;
    return samples >= uint64_t(kHeadLength) ? kHeadLength : int32_t(samples);
}

int64_t tailLengthFor(uint64_t bytes)
{
    return int64_t(bytes / 2) - kHeadLength;
}

int16_t* readSamples(const char* path, int64_t offset, int32_t samples)
{
    if (samples <= 0)
        return nullptr;
    FILE* file = platform::openFile(path, "rb");
    if (file == nullptr)
        return nullptr;
    // Sizes come from the file system, so a bad file must not be able to
    // throw us out of the host: no memory means a missing recording.
    auto* buffer = new (std::nothrow) int16_t[size_t(samples)]();
    if (buffer != nullptr && std::fseek(file, long(offset), SEEK_SET) == 0) {
        const size_t got = std::fread(buffer, 1, size_t(samples) * 2, file);
        (void)got;  // a short file leaves the rest of the buffer silent
    }
    std::fclose(file);
    return buffer;
}
