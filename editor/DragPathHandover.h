#pragma once
// The path of the pattern the riff player loaded, handed from the audio
// thread to the GUI thread that drags it out. Three buffers: the writer
// fills the one it owns and swaps it into the middle; the reader swaps the
// middle out when it holds something newer. Each side only ever touches a
// buffer it owns, so neither waits, nothing is torn, and a drag reads a
// whole path that no later write can change under it.
//
// Every path carries the stamp of the editor opening it was meant for: a
// drag box is new at every opening and offers nothing of an earlier one.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace editor {

class DragPathHandover {
public:
    // A path keeps at most this many characters (the drag box's 2112-byte
    // field with its terminator).
    static constexpr std::size_t kCapacity = 2112;

    DragPathHandover();

    // One writer at a time (the riff player's audio thread); never waits,
    // allocates nothing. Null counts as "".
    void write(const char* path, uint32_t stamp);
    // The reader (the GUI thread): the newest path written, with its
    // stamp; "" with stamp 0 before the first write. Valid until the next
    // call of latest.
    const char* latest(uint32_t& stamp);

private:
    struct Buffer {
        uint32_t stamp = 0;
        char path[kCapacity] = {};
    };
    static constexpr uint32_t kFresh = 4;  // beside the index 0..2
    static constexpr uint32_t kIndex = 3;

    Buffer buffers[3];
    // Index of the middle buffer, with kFresh once the writer has put a
    // path there that the reader has not taken. acq_rel exchanges hand the
    // buffers' contents over with their ownership.
    std::atomic<uint32_t> middle{1};
    uint32_t writing = 0;  // the writer's own buffer
    uint32_t reading = 2;  // the reader's own buffer
};

}  // namespace editor
