#pragma once
// The voices of one engine with their fingering state and lookup tables.

#include "platform/Platform.h"

class MIDISong;
class MIDITrack;

class PolyPhonyMaster {
public:
    MIDISong* riffSong = nullptr;    // owned; the plug-in's teardown deletes it
    MIDITrack* riffTrack = nullptr;  // the played track of riffSong
    char samplesFolder[platform::kFolderCapacity] = {};
};
