#pragma once
// The editor's status texts: the tables the plug-in's numbers index, and the
// text a status channel shows for a value. A value is turned into a whole
// number only once it is known to have one, so that a NaN or a 1e30 from a
// host is no undefined behaviour: it leaves the label as it was.

#include <cstddef>
#include <cstdint>

namespace editor {

// Every status text fits, terminator included.
constexpr std::size_t kStatusTextCapacity = 364;

extern const char* const soloModeNames[2];
extern const char* const fretNames[13];
extern const char* const articulationNames[6];
extern const char* const stringNames[2];

// Any thread (both allocate nothing). v truncated toward zero, when that
// is an int32 (not for a NaN, an infinity or a value out of range).
bool wholeNumber(float v, int32_t& out);

// The text of status channel tag (100..104) for value; active: the
// plug-in renders (channel 100 shows the sample memory, else its idle
// text). False when the label keeps the text it has. With a null text it
// only answers whether the value shows a text.
bool composeStatusText(int32_t tag, float value, bool active, char* text, std::size_t capacity);

}  // namespace editor
