#include "midifile/MIDITrack.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Bytes from p to end; both lie in one buffer with p not past end.
std::size_t bytesLeft(const unsigned char* p, const unsigned char* end)
{
    return static_cast<std::size_t>(end - p);
}

}  // namespace

MIDITrack::MIDITrack(MIDISong* song) : song(song) {}

MIDITrack::~MIDITrack()
{
    freeEvents();
    std::free(data);
}

bool MIDITrack::Parse(const unsigned char*& readCursor, const unsigned char* end)
{
    if (!readCursor || readCursor > end || bytesLeft(readCursor, end) < kMidiChunkHeaderBytes)
        return false;
    // Foreign chunks are not skipped: a riff pattern holds tracks only.
    if (std::memcmp(readCursor, "MTrk", 4) != 0)
        return false;
    const unsigned char* body = readCursor + kMidiChunkHeaderBytes;
    const uint32_t length = readBigEndian32(readCursor + 4);
    if (length > bytesLeft(body, end) || length > uint32_t(INT_MAX))
        return false;
    // The next track starts after this chunk whatever its events say.
    readCursor = body + length;

    freeEvents();
    std::free(data);
    data = nullptr;
    dataSize = 0;
    if (length > 0) {
        data = static_cast<unsigned char*>(std::malloc(length));
        if (!data)
            return false;
        std::memcpy(data, body, length);
    }
    dataSize = static_cast<int>(length);
    numOther = 0;
    numNotes = 0;
    for (bool& used : channelUsed)
        used = false;

    rewindDecoder();
    while (GoodEvent()) {
        if (!DecodeEvent())
            return false;
        if (type == 8 || type == 9) {
            ++numNotes;
            channelUsed[channel] = true;
        } else if (type < 15) {
            ++numOther;
        } else if (channel == 0x0 || channel == 0x7) {
            ++numOther;  // 0xF0 or 0xF7: system exclusive
        } else if (channel == 0xF) {
            if (data1 != kMidiMetaSetTempo)
                ++numOther;  // set tempo is dropped: the host sets the pace
        } else {
            return false;  // system common or real-time bytes have no place in a file
        }
        NextEvent();
    }
    return true;
}

bool MIDITrack::Parse2()
{
    rewindDecoder();
    freeEvents();
    const int count = eventCount();
    if (count > 0) {
        // Zeroed, so that a table left half full can still be freed.
        events = static_cast<MIDIEvent**>(std::calloc(static_cast<std::size_t>(count), sizeof(MIDIEvent*)));
        if (!events)
            return false;
    }
    while (GoodEvent()) {
        if (!DecodeEvent())
            return false;
        if (MIDIEvent* ev = makeEvent()) {
            if (playIndex >= count) {
                delete ev;  // never write past the table the first pass sized
                return false;
            }
            events[playIndex++] = ev;
        }
        NextEvent();
    }
    return playIndex == count;
}

bool MIDITrack::DecodeEvent()
{
    const unsigned char* const end = data + dataSize;
    const unsigned char* p = cursor;
    if (!p || p < data || p >= end)
        return false;

    const uint32_t deltaTime = DecodeVarLen(p, end);
    if (p == cursor || p == end)
        return false;  // delta cut off, or no status after it
    delta = deltaTime;

    if (*p & 0x80) {
        runningType = static_cast<unsigned char>(*p >> 4);
        channel = static_cast<unsigned char>(*p & 0x0F);
        ++p;
    } else if (runningType == 0) {
        return false;  // a data byte with no status before it in the track
    }
    // Running status repeats the last status byte of any kind, meta and
    // system exclusive included; the data byte is then the event's first.
    type = runningType;

    if (type == 15) {
        if (channel == 15) {
            if (p == end)
                return false;
            data1 = *p++;  // meta type
        }
        const unsigned char* lengthField = p;
        const uint32_t length = DecodeVarLen(p, end);
        if (p == lengthField)
            return false;
        // Checked before the payload's end is formed: a hostile length must
        // not even make a pointer past the chunk.
        if (length > bytesLeft(p, end))
            return false;
        payloadLength = static_cast<int>(length);
        payload = p;
        nextCursor = p + length;
    } else if (type == 12 || type == 13) {
        if (bytesLeft(p, end) < 1)
            return false;
        data1 = p[0];
        nextCursor = p + 1;
    } else {
        if (bytesLeft(p, end) < 2)
            return false;
        data1 = p[0];
        data2 = p[1];
        nextCursor = p + 2;
        if (type == 9 && data2 == 0)
            type = 8;  // a note on of velocity 0 releases the key
    }
    decoded = true;
    return true;
}

bool MIDITrack::NextEvent()
{
    if (!decoded)
        return false;
    cursor = nextCursor;
    tick += delta;
    decoded = false;
    return GoodEvent();
}

void MIDITrack::ResetTrack()
{
    tick = 0;
    decoded = false;
    cursor = data;
    playIndex = 0;
}

void MIDITrack::NextEventPlay()
{
    ++playIndex;
}

MIDIEvent* MIDITrack::GetCurEvent() const
{
    if (!events || playIndex < 0 || playIndex >= eventCount())
        return nullptr;
    return events[playIndex];
}

bool MIDITrack::GoodEvent() const
{
    return data && cursor >= data && cursor < data + dataSize;
}

double MIDITrack::RealTime() const
{
    const MIDIEvent* ev = GetCurEvent();
    return ev ? ev->time : kMidiPastEndTime;
}

int MIDITrack::NextChannel(int c) const
{
    if (c >= kMidiChannels - 1)
        return -1;
    for (int ch = c < 0 ? 0 : c + 1; ch < kMidiChannels; ++ch) {
        if (channelUsed[ch])
            return ch;
    }
    return -1;
}

void MIDITrack::UsedNotes(int midiChannel, int* notes)
{
    if (!notes)
        return;
    for (int k = 0; k < kMidiKeys; ++k)
        notes[k] = 0;
    ResetTrack();
    // Signed: an empty track has no last event to leave out, so nothing to step.
    while (playIndex < eventCount() - 1) {
        const MIDINote* note = dynamic_cast<const MIDINote*>(events[playIndex]);
        if (note && note->statusNibble == 9 && note->midiChannel == midiChannel && note->key < kMidiKeys)
            ++notes[note->key];
        NextEventPlay();
    }
}

int MIDITrack::eventCount() const
{
    return numOther + numNotes;
}

bool MIDITrack::atEnd() const
{
    return playIndex >= eventCount() - 1;
}

void MIDITrack::rewindDecoder()
{
    ResetTrack();
    runningType = 0;
}

MIDIEvent* MIDITrack::makeEvent() const
{
    const double time = static_cast<double>(tick + delta);
    switch (type) {
    case 8:
    case 9:
        return new MIDINote(time, type, channel, data1, data2);
    case 10:
    case 11:
    case 14:
        return new MIDIChanDouble(time, type, channel, data1, data2);
    case 12:
    case 13:
        return new MIDIChanSingle(time, type, channel, data1);
    default:
        break;
    }
    if (channel == 0xF)
        return data1 == kMidiMetaSetTempo ? nullptr : new MIDIMeta(time, data1, payloadLength, payload);
    if (channel == 0x0 || channel == 0x7)
        return new MIDISystem(time, static_cast<unsigned char>(0xF0 | channel), payloadLength, payload);
    return nullptr;
}

void MIDITrack::freeEvents()
{
    if (events) {
        for (int i = 0; i < eventCount(); ++i)
            delete events[i];
        std::free(events);
    }
    events = nullptr;
}
