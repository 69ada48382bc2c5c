/*
 * Turns the bytes of a MIDI file into a table of tracks and converts ticks to seconds. Parse
 * checks the header, lets each track copy and count its chunk, then has each build its events from
 * those counts. The table is handed to the members only when both passes succeed, so a failed
 * parse leaves the song without tracks.
 */
#include "midifile/MIDISong.h"

#include <cstdlib>
#include <cstring>

MIDISong::MIDISong() = default;

MIDISong::~MIDISong()
{
    Clear();
}

bool MIDISong::Parse(const unsigned char* bytes, std::size_t size)
{
    Clear();
    if (!bytes || size < kMidiHeaderBytes)
        return false;
    // A longer header, which the standard allows, is refused like any other
    // length: riff patterns are written with the plain six bytes.
    if (std::memcmp(bytes, "MThd", 4) != 0 || readBigEndian32(bytes + 4) != kMidiHeaderLength)
        return false;
    const unsigned fileFormat = readBigEndian16(bytes + 8);
    if (fileFormat > 1)
        return false;  // format 2 holds independent sequences, not one pattern
    format = static_cast<int>(fileFormat);
    division = static_cast<int>(readBigEndian16(bytes + 12));
    const int announced = static_cast<int>(readBigEndian16(bytes + 10));
    if (announced == 0) {
        parsedOk = true;
        return true;
    }

    // Zeroed, so the failure path can delete every slot: those the loop never reached are null,
    // and deleting null does nothing.
    MIDITrack** table = static_cast<MIDITrack**>(std::calloc(static_cast<std::size_t>(announced), sizeof(MIDITrack*)));
    if (!table)
        return false;
    // Tracks are read as announced: chunks beyond the count are ignored.
    const unsigned char* readCursor = bytes + kMidiHeaderBytes;
    const unsigned char* const end = bytes + size;
    bool ok = true;
    for (int i = 0; ok && i < announced; ++i) {
        table[i] = new MIDITrack(this);
        // Parse moves readCursor to the next chunk, so tracks must be read in file order.
        ok = table[i]->Parse(readCursor, end);
    }
    for (int i = 0; ok && i < announced; ++i)
        ok = table[i]->Parse2();
    if (!ok) {
        for (int i = 0; i < announced; ++i)
            delete table[i];
        std::free(table);
        return false;
    }
    tracks = table;
    numTracks = announced;
    parsedOk = true;
    return true;
}

void MIDISong::Reset()
{
    tempo = kMidiDefaultTempo;
    for (int i = 0; i < numTracks; ++i)
        tracks[i]->ResetTrack();
}

void MIDISong::Clear()
{
    if (tracks) {
        for (int i = 0; i < numTracks; ++i)
            delete tracks[i];
        std::free(tracks);
    }
    tracks = nullptr;
    numTracks = 0;
    tempo = kMidiDefaultTempo;
    parsedOk = false;
}

double MIDISong::TempoTime(double ticks) const
{
    if (division <= 0 || (division & kMidiTimeCodeDivision) != 0 || tempo <= 0)
        return 0.0;
    // With division 480 and tempo 120, 240 ticks give 240 x 60 / 57600 = 0.25 seconds.
    return ticks * 60.0 / (static_cast<double>(division) * static_cast<double>(tempo));
}

void MIDISong::ExtractNotes(MIDINoteGame** /*notes*/, int& /*count*/, unsigned char* /*buffer*/,
                            double& /*length*/)
{
}
