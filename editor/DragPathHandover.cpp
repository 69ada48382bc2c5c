/*
 * Passes the newest path between two threads by exchanging buffer indices; a path the reader never
 * took is simply overwritten later.
 */
#include "editor/DragPathHandover.h"

#include <cstring>

namespace editor {

DragPathHandover::DragPathHandover() = default;

void DragPathHandover::write(const char* path, uint32_t stamp)
{
    if (path == nullptr)
        path = "";
    Buffer& b = buffers[writing];
    const std::size_t n = strnlen(path, kCapacity - 1);
    std::memcpy(b.path, path, n);
    b.path[n] = 0;
    b.stamp = stamp;
    // At the first write, middle goes from 1 to 4 (index 0, fresh) and the writer gets buffer 1.
    writing = middle.exchange(writing | kFresh, std::memory_order_acq_rel) & kIndex;
}

const char* DragPathHandover::latest(uint32_t& stamp)
{
    if ((middle.load(std::memory_order_relaxed) & kFresh) != 0)
        reading = middle.exchange(reading, std::memory_order_acq_rel) & kIndex;
    stamp = buffers[reading].stamp;
    return buffers[reading].path;
}

}  // namespace editor
