#include "midifile/MIDIFile.h"

char16_t staticbuff[kMidiWideBufferUnits];

void ChangeEndianShort(uint16_t& field)
{
    field = uint16_t((field >> 8) | (field << 8));
}

void ChangeEndianLong(uint32_t& field)
{
    field = (field >> 24) | ((field >> 8) & 0x0000FF00u) | ((field << 8) & 0x00FF0000u) | (field << 24);
}

uint32_t DecodeVarLen(const unsigned char*& cursor, const unsigned char* end)
{
    uint32_t value = 0;
    for (const unsigned char* p = cursor; p < end; ++p) {
        // Unsigned, so a hostile run of continuation bytes just sheds its
        // high bits instead of overflowing.
        value = (value << 7) | (*p & 0x7Fu);
        if ((*p & 0x80u) == 0) {
            cursor = p + 1;
            return value;
        }
    }
    return 0;
}

void EncodeVarLen(unsigned char*& cursor, uint32_t value)
{
    value &= kMidiVarLenMax;
    // Groups of 7 bits, most significant first; all but the last flagged.
    int shift = 21;
    while (shift > 0 && (value >> shift) == 0)
        shift -= 7;
    for (; shift > 0; shift -= 7)
        *cursor++ = static_cast<unsigned char>(((value >> shift) & 0x7Fu) | 0x80u);
    *cursor++ = static_cast<unsigned char>(value & 0x7Fu);
}

char16_t* MakeTCHAR(const char* text)
{
    int n = 0;
    if (text) {
        // Through unsigned char: a Latin-1 byte such as 0xE9 must widen to
        // U+00E9, not sign-extend to 0xFFE9 where char is signed.
        for (; n < kMidiWideBufferUnits - 1 && text[n] != '\0'; ++n)
            staticbuff[n] = static_cast<char16_t>(static_cast<unsigned char>(text[n]));
    }
    staticbuff[n] = 0;
    return staticbuff;
}
