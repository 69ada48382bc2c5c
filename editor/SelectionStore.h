#pragma once
// The pattern names the list has published, one stored copy per distinct
// text for the life of the process. The riff player keeps the pointer of
// the name it loaded and compares it with later ones on the audio thread,
// so a stored text is never rewritten, moved or freed; and a key held down
// in the list republishes names it already has without storing more.
//
// GUI threads only (every editor of the process shares the store); the
// audio thread only ever reads texts it was handed.

#include <cstddef>

namespace editor {

class SelectionStore {
public:
    // A published name keeps at most this many characters (the list's
    // 255-byte item buffer with its terminator).
    static constexpr std::size_t kMaxNameLength = 254;

    // GUI thread: the stored copy of text's first kMaxNameLength characters
    // (null counts as ""), the one stored before when that text is known.
    static const char* keep(const char* text);
    // GUI thread: how many distinct texts are stored.
    static std::size_t size();
};

}  // namespace editor
