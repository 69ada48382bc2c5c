/*
 * Turns the bytes of a Standard MIDI File into one list of channel messages timed in seconds.
 * readSmf checks the header and hands each MTrk chunk to readTrack, which appends events stamped
 * with absolute ticks to a shared list. The merged list is then sorted, and one walk through it
 * applies tempo changes and converts ticks to seconds. Errors return false with a reason, before
 * out is touched.
 */
#include "host/SmfReader.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

struct Cursor {
    const uint8_t* p;
    const uint8_t* end;

    bool has(size_t n) const { return size_t(end - p) >= n; }
    // Big-endian read without a bounds check, so call has(n) first. 00 00 01 E0 gives 480.
    uint32_t be(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | *p++;
        return v;
    }
    // Seven bits per byte, the high bit meaning that more follow: 81 48 gives 1 * 128 + 72 = 200.
    // Fails when the input ends or a fourth byte still asks for more.
    bool varLen(uint32_t& v)
    {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            if (p >= end)
                return false;
            const uint8_t b = *p++;
            v = (v << 7) | (b & 0x7F);
            if ((b & 0x80) == 0)
                return true;
        }
        return false;
    }
};

struct TickEvent {
    uint64_t tick;
    // Counts on across tracks, to settle ties between equal ticks.
    int order;
    bool tempo;
    uint32_t microsPerQuarter;
    uint8_t bytes[3];
};

// The cursor is a copy, so the caller's position does not move. Delta times add up to absolute
// ticks, which lets the tracks be merged.
bool readTrack(Cursor c, std::vector<TickEvent>& out, int& order, std::string& error)
{
    uint64_t tick = 0;
    uint8_t status = 0;
    while (c.p < c.end) {
        uint32_t delta;
        if (!c.varLen(delta))
            return error = "bad delta time", false;
        tick += delta;
        if (!c.has(1))
            return error = "event past the end of its track", false;
        // Looked at but not consumed: without the high bit it is the first data byte of a message
        // that repeats the previous status.
        uint8_t first = *c.p;
        if (first & 0x80) {
            status = first;
            ++c.p;
        } else if (status == 0) {
            return error = "data byte without a status", false;
        }
        if (status == 0xFF) {
            if (!c.has(1))
                return error = "short meta event", false;
            const uint8_t type = *c.p++;
            uint32_t len;
            if (!c.varLen(len) || !c.has(len))
                return error = "short meta event", false;
            if (type == 0x51 && len == 3) {
                TickEvent e{tick, order++, true, 0, {}};
                // 07 A1 20 gives 500000 microseconds, which is 120 bpm.
                e.microsPerQuarter = (uint32_t(c.p[0]) << 16) | (uint32_t(c.p[1]) << 8) | c.p[2];
                out.push_back(e);
            }
            c.p += len;
            if (type == 0x2F)
                break;
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            uint32_t len;
            if (!c.varLen(len) || !c.has(len))
                return error = "short system exclusive", false;
            c.p += len;
            continue;
        }
        if (status >= 0xF1)
            return error = "unexpected system status", false;
        const int kind = status & 0xF0;
        const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        if (!c.has(size_t(dataBytes)))
            return error = "short channel message", false;
        TickEvent e{tick, order++, false, 0, {status, c.p[0], uint8_t(dataBytes == 2 ? c.p[1] : 0)}};
        c.p += dataBytes;
        // Other kinds are dropped after their data bytes have been consumed, so the cursor stays
        // in step.
        if (kind == 0x80 || kind == 0x90 || kind == 0xB0 || kind == 0xE0)
            out.push_back(e);
    }
    return true;
}

}  // namespace

bool readSmf(const std::vector<uint8_t>& bytes, double tempoOverride, SmfContents& out, std::string& error)
{
    Cursor c{bytes.data(), bytes.data() + bytes.size()};
    if (!c.has(14) || std::string(reinterpret_cast<const char*>(c.p), 4) != "MThd")
        return error = "not a Standard MIDI File", false;
    c.p += 4;
    const uint32_t headerLength = c.be(4);
    if (headerLength < 6 || !c.has(headerLength))
        return error = "bad header", false;
    c.be(2);  // format: every track is merged
    const uint32_t tracks = c.be(2);
    const uint32_t division = c.be(2);
    // A header longer than 6 bytes is allowed; the extra is skipped.
    c.p += headerLength - 6;
    if (division == 0 || (division & 0x8000))
        return error = "time-code division is not supported", false;

    std::vector<TickEvent> events;
    int order = 0;
    for (uint32_t t = 0; t < tracks; ++t) {
        if (!c.has(8))
            return error = "missing track", false;
        const std::string id(reinterpret_cast<const char*>(c.p), 4);
        c.p += 4;
        const uint32_t length = c.be(4);
        if (!c.has(length))
            return error = "track past the end of the file", false;
        Cursor track{c.p, c.p + length};
        // Moves to the next chunk wherever readTrack stops inside this one.
        c.p += length;
        if (id != "MTrk") {
            // Cancels the loop's increment, so the header's count covers MTrk chunks. At t = 0 the
            // unsigned value wraps and the increment brings it back to 0.
            --t;  // foreign chunks are skipped
            continue;
        }
        if (!readTrack(track, events, order, error))
            return false;
    }
    std::stable_sort(events.begin(), events.end(), [](const TickEvent& a, const TickEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    // Walk the tempo map: seconds = sum of ticks * (us per quarter) / division.
    double microsPerQuarter = tempoOverride > 0 ? 60e6 / tempoOverride : 500000.0;
    bool firstTempoSeen = false;
    out.firstTempoBpm = 60e6 / microsPerQuarter;
    uint64_t lastTick = 0;
    double seconds = 0.0;
    out.events.clear();
    for (const TickEvent& e : events) {
        // The time since the last event passes at the tempo in force before this one. With
        // division 480 and 500000 microseconds, 960 ticks add 1 second.
        seconds += double(e.tick - lastTick) * microsPerQuarter / (1e6 * division);
        lastTick = e.tick;
        if (e.tempo) {
            if (tempoOverride <= 0 && e.microsPerQuarter > 0) {
                microsPerQuarter = e.microsPerQuarter;
                if (!firstTempoSeen)
                    out.firstTempoBpm = 60e6 / microsPerQuarter;
            }
            firstTempoSeen = true;
            continue;
        }
        out.events.push_back(TimedMidi{seconds, {e.bytes[0], e.bytes[1], e.bytes[2]}});
    }
    return true;
}

bool readSmfFile(const std::string& path, double tempoOverride, SmfContents& out, std::string& error)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return error = "cannot open " + path, false;
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return readSmf(bytes, tempoOverride, out, error);
}
