/*
 * Turns a status channel's float into the text of its label. composeStatusText chooses a table or
 * a number format by tag; entry looks up the table through wholeNumber, so a value without an
 * entry ends in false with the buffer untouched.
 */
#include "editor/StatusTexts.h"

#include "editor/EditorTags.h"

#include <cstdio>

namespace editor {

const char* const soloModeNames[2] = {"C4 Solo", "C#4 Solo A."};
const char* const fretNames[13] = {"E(0)", "F(1)",  "F#(2)", "G(3)",   "Ab(4)",  "A(5)", "Bb(6)",
                                   "B(7)", "C(8)", "C#(9)", "D(10)", "Eb(11)", "E(12)"};
const char* const articulationNames[6] = {"C0 Open",     "C#0 Atten.", "D0 Octave",
                                          "Eb0 Oct. A.", "E0 Refused", "F0 Ref. A."};
const char* const stringNames[2] = {"String 6", "String 5"};

namespace {

// N is deduced from the table, so the bound follows its size. Truncation comes before the range
// test: in fretNames 2.9 gives index 2, "F#(2)", and -0.5 gives index 0, while 13 gives null.
template <std::size_t N>
const char* entry(const char* const (&table)[N], float value)
{
    int32_t i = 0;
    if (!wholeNumber(value, i) || i < 0 || std::size_t(i) >= N)
        return nullptr;
    return table[i];
}

}  // namespace

// A NaN fails both comparisons, so the negated test turns it away too; out is written only on
// success.
bool wholeNumber(float v, int32_t& out)
{
    // Compared in double: every float inside the bounds truncates into int32.
    if (!(double(v) > -2147483649.0 && double(v) < 2147483648.0))
        return false;
    out = int32_t(double(v));
    return true;
}

bool composeStatusText(int32_t tag, float value, bool active, char* text, std::size_t capacity)
{
    const char* name = nullptr;
    switch (tag) {
    case kTagStatusMemory: {
        // The idle text does not depend on value, so even a NaN yields true here.
        if (!active) {
            if (text != nullptr)
                std::snprintf(text, capacity, "CPU Used: %d %%", 0);
            return true;
        }
        int32_t megabytes = 0;
        if (!wholeNumber(value, megabytes))
            return false;
        if (text != nullptr)
            std::snprintf(text, capacity, "DDM Used: %d MB", int(megabytes));
        return true;
    }
    case kTagStatusSoloMode:
        name = entry(soloModeNames, value);
        break;
    case kTagStatusFret:
        if (const char* fret = entry(fretNames, value)) {
            if (text != nullptr)
                std::snprintf(text, capacity, "Fret: %s", fret);
            return true;
        }
        return false;
    case kTagStatusArticulation:
        name = entry(articulationNames, value);
        break;
    case kTagStatusString:
        name = entry(stringNames, value);
        break;
    default:
        return false;
    }
    // Null means that the value was NaN, out of int32's range or outside the table.
    if (name == nullptr)
        return false;
    if (text != nullptr)
        std::snprintf(text, capacity, "%s", name);
    return true;
}

}  // namespace editor
