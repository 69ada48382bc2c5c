/*
 * Builds small MIDI files as byte vectors and turns parsed events back into text, so that a test
 * can state its input and its expected result side by side. The builders nest: song0 puts a header
 * before a track, track wraps its events in a chunk, and cat joins the pieces. In the other
 * direction describeAll walks a track's event array and describe picks the wording from each
 * event's dynamic type. The builders do not check event bytes, so malformed ones reach the parser
 * as written.
 */
#pragma once
// Tiny Standard MIDI Files written inline, and a one-line rendering of an
// event that tables of expectations compare against.

#include "midifile/MIDIEvent.h"
#include "midifile/MIDITrack.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace miditest {

using Bytes = std::vector<unsigned char>;

inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes be32(uint32_t v)
{
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

inline Bytes be16(unsigned v)
{
    // High byte first, and only the low 16 bits survive: 0x0160 becomes 01 60.
    return {uint8_t(v >> 8), uint8_t(v)};
}

// "MThd" with the given length field, followed by format, count, division.
inline Bytes header(unsigned format, unsigned tracks, unsigned division = 96, uint32_t length = 6)
{
    // length fills the field and nothing else: six bytes follow whatever it says.
    return cat({{'M', 'T', 'h', 'd'}, be32(length), be16(format), be16(tracks), be16(division)});
}

inline Bytes chunk(const char* id, const Bytes& body)
{
    // id needs at least four characters, and its terminator is not copied. The length is taken
    // from body, so it matches the bytes that follow.
    return cat({Bytes(id, id + 4), be32(uint32_t(body.size())), body});
}

inline Bytes track(const Bytes& events)
{
    return chunk("MTrk", events);
}

// A format-0 file of one track holding events.
inline Bytes song0(const Bytes& events)
{
    return cat({header(0, 1), track(events)});
}

inline const Bytes endOfTrack = {0x00, 0xFF, 0x2F, 0x00};

inline std::string hexBytes(const unsigned char* p, int n)
{
    std::string s = "[";
    // Holds a space, two hex digits and the terminator.
    char b[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, i ? " %02x" : "%02x", p[i]);
        s += b;
    }
    return s + "]";
}

// "note9 ch3 60/100 @96", "double11 ch0 7/64 @0", "single12 ch0 5 @0",
// "sysf0 ch255 [7e 7f] @0", "meta2f ch255 [] @0". The channel is Channel()'s.
inline std::string describe(const MIDIEvent* ev)
{
    if (!ev)
        return "null";
    char b[64];
    // The cast keeps a channel of 0xFF printing as 255 rather than -1 should the type be signed.
    const int ch = static_cast<unsigned char>(ev->Channel());
    std::string s;
    if (auto* n = dynamic_cast<const MIDINote*>(ev)) {
        std::snprintf(b, sizeof b, "note%d ch%d %d/%d", n->statusNibble, ch, n->key, n->velocity);
        s = b;
    } else if (auto* d = dynamic_cast<const MIDIChanDouble*>(ev)) {
        std::snprintf(b, sizeof b, "double%d ch%d %d/%d", d->statusNibble, ch, d->data1, d->data2);
        s = b;
    } else if (auto* c = dynamic_cast<const MIDIChanSingle*>(ev)) {
        std::snprintf(b, sizeof b, "single%d ch%d %d", c->statusNibble, ch, c->data1);
        s = b;
    } else if (auto* x = dynamic_cast<const MIDISystem*>(ev)) {
        std::snprintf(b, sizeof b, "sys%02x ch%d ", x->status, ch);
        s = b + hexBytes(x->payload, x->length);
    } else if (auto* m = dynamic_cast<const MIDIMeta*>(ev)) {
        std::snprintf(b, sizeof b, "meta%02x ch%d ", m->metaType, ch);
        s = b + hexBytes(m->payload, m->length);
    } else {
        s = "base";
    }
    std::snprintf(b, sizeof b, " @%.0f", ev->time);
    return s + b;
}

inline std::vector<std::string> describeAll(const MIDITrack& t)
{
    std::vector<std::string> out;
    // The two counters together give the length of the events array.
    for (int i = 0; i < t.numOther + t.numNotes; ++i)
        out.push_back(describe(t.events[i]));
    return out;
}

}  // namespace miditest
