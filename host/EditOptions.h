#pragma once
// The options of `zhost edit DLL ...`.

#include <string>
#include <utility>
#include <vector>

struct EditOptions {
    double seconds = 0.0;  // from ready; 0: until quit, stdin's end or WM_CLOSE
    std::string scriptPath;
    bool readStdin = false;
    std::string midiPath;
    double tempo = 120.0;
    int sampleRate = 44100;
    int blockSize = 512;
    int idleMs = 50;
    bool openBeforeRect = false;  // effEditOpen first, then effEditGetRect (hosts differ)
    std::string desktop;  // a desktop of the session's own (none: the user's)
    bool dropTarget = false;  // a second window that takes dropped files and logs them
    std::string recordPath;  // the rendered audio, from the first block on (none: not kept)
    std::vector<std::pair<int, float>> parameters;  // set before the editor opens
};

// argv[0] is "edit"; false for an unknown option or a value out of range.
bool parseEditOptions(int argc, char** argv, EditOptions& options);

constexpr const char* kEditUsage =
    "usage: zhost edit DLL [--seconds S] [--script FILE] [--stdin] [--midi FILE] [--tempo BPM]\n"
    "                      [--rate R] [--block N] [--idle MS] [--open-first] [--param I=V]...\n"
    "                      [--desktop NAME] [--record FILE] [--drop-target]\n";
