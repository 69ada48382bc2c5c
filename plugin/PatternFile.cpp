/*
 * Turns a pattern file on disk into a parsed song: loadPatternFile sizes and opens the file, and
 * parsePatternBytes reads it in one go into a temporary buffer and hands that to the song's
 * parser.
 */
#include "plugin/PatternFile.h"

#include "midifile/MIDISong.h"
#include "platform/Platform.h"

#include <cstddef>
#include <memory>
#include <new>

bool parsePatternBytes(FILE* file, uint64_t size, MIDISong& song)
{
    if (file == nullptr || size == 0 || size > kMaxPatternFileBytes)
        return false;
    const std::size_t bytes = std::size_t(size);
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[bytes]);
    if (buffer == nullptr)
        return false;
    // A file cut short after its size was taken delivers less: not parsed.
    if (std::fread(buffer.get(), 1, bytes, file) != bytes)
        return false;
    return song.Parse(buffer.get(), bytes);
}

bool loadPatternFile(const char* path, MIDISong& song)
{
    uint64_t size = 0;
    if (path == nullptr || !platform::fileSize(path, size) || size == 0 || size > kMaxPatternFileBytes)
        return false;
    FILE* file = platform::openFile(path, "rb");
    if (file == nullptr)
        return false;
    const bool parsed = parsePatternBytes(file, size, song);
    // Closed here whether or not the parse succeeded, since parsePatternBytes leaves the file
    // open.
    std::fclose(file);
    return parsed;
}
