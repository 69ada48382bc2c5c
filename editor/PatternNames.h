#pragma once
// What the pattern list makes of file names: which it lists under the four
// genre filters, and which published texts the riff player may load. All
// tests are case-sensitive, as the pattern library names its files.

#include <cstdint>

namespace VSTGUI {

// 1 when s ends in suffix (both non-null; an empty suffix ends every
// string), else 0. Any thread.
int str_ends_with(const char* s, const char* suffix);

}  // namespace VSTGUI

namespace editor {

// The genre filters as the list holds them (1 shows the genre).
struct GenreFilters {
    int32_t rock = 1;
    int32_t metal = 1;
    int32_t pop = 1;
    int32_t melody = 1;
};

// Any thread. A directory entry the refill lists: a ".mid" or ".MID" name
// that no filter hides. Rock names start with 'r', metal ones with 'm'
// unless their third character is 'l', pop ones with 'p', and melody ones
// have 'l' as their third character; "." and ".." are never listed.
bool listsPattern(const char* name, const GenreFilters& filters);

// Any thread. A published text the riff player may load: its last
// character is 'd' or 'D', or its last but one 'i' or 'I' (every listed
// name passes, cut to 254 characters or not); "" never does.
bool looksLikePatternFile(const char* text);

}  // namespace editor
