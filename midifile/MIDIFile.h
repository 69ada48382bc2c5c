#pragma once
// The Standard MIDI File format as the reader sees it: the fixed numbers of
// the format and of the MIDI wire protocol, the defaults the riff player
// expects, and the byte-level helpers (big-endian fields, variable-length
// quantities, the widening of 8-bit names).

#include <cstddef>
#include <cstdint>

// A MIDI port carries 16 channels of 128 keys each.
constexpr int kMidiChannels = 16;
constexpr int kMidiKeys = 128;

// Beats per minute of a freshly made or rewound song; set-tempo events in the
// file never change it.
constexpr int kMidiDefaultTempo = 120;

// What Channel() gives for system-exclusive and meta events, which belong to
// no channel.
constexpr unsigned char kMidiNoChannel = 255;

// Meta type of a set-tempo event, which the reader drops.
constexpr unsigned char kMidiMetaSetTempo = 0x51;

// RealTime() of a track whose play cursor has run past its last event: far
// beyond any riff pattern, so nothing waiting on it ever falls due.
constexpr double kMidiPastEndTime = 1000000.0;

// With the top bit of the division word set, the header counts SMPTE frames
// and ticks per frame instead of ticks per quarter note.
constexpr int kMidiTimeCodeDivision = 0x8000;

// "MThd", its 4-byte length (always 6 here), format, track count, division.
constexpr std::size_t kMidiHeaderBytes = 14;
constexpr uint32_t kMidiHeaderLength = 6;
// "MTrk" and the 4-byte length of the event data that follows.
constexpr std::size_t kMidiChunkHeaderBytes = 8;

// A variable-length quantity carries 7 bits per byte; four bytes hold the
// largest value the format allows.
constexpr uint32_t kMidiVarLenMax = 0x0FFFFFFF;

// Units of MakeTCHAR's buffer: up to 1023 characters and the closing zero.
constexpr int kMidiWideBufferUnits = 1024;

// Reverses the two bytes of a 16-bit header field in place (the file stores
// them most significant first).
// Any thread: touches nothing but its argument.
void ChangeEndianShort(uint16_t& field);

// Reverses the four bytes of a 32-bit chunk length in place.
// Any thread: touches nothing but its argument.
void ChangeEndianLong(uint32_t& field);

// Reads one variable-length quantity (delta time, system-exclusive or meta
// length) at cursor, never at or past end, and leaves cursor after its last
// byte. A quantity cut off by end leaves cursor where it was and gives 0; a
// complete one always moves it, so an unmoved cursor is the failure. Longer
// quantities than the format allows keep only their low 32 bits.
// Any thread: touches nothing but its arguments.
uint32_t DecodeVarLen(const unsigned char*& cursor, const unsigned char* end);

// Writes value as a variable-length quantity of one to four bytes at cursor
// and leaves cursor after it. Only the low 28 bits fit in four bytes, so
// larger values are cut to them rather than overrun the caller's room.
// Any thread: touches nothing but its arguments.
void EncodeVarLen(unsigned char*& cursor, uint32_t value);

// Big-endian fields of the header and chunk headers, read without caring
// about the host's byte order.
// Any thread: touches nothing but its argument.
inline uint16_t readBigEndian16(const unsigned char* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// Any thread: touches nothing but its argument.
inline uint32_t readBigEndian32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// MakeTCHAR's result: one 16-bit unit per byte, as wide Windows text wants.
extern char16_t staticbuff[kMidiWideBufferUnits];

// Widens a NUL-terminated 8-bit string (a track or file name) into
// staticbuff, one unit per byte, at most 1023 characters and a zero unit,
// and returns staticbuff. A null string gives an empty one.
// One thread at a time: every call shares the one buffer.
char16_t* MakeTCHAR(const char* text);
