#pragma once
// zhost edit: opens the plug-in's editor the way a Windows host does, in a
// top-level window of its own, while the host's audio thread renders blocks,
// and runs what a script or stdin asks (automation, reopening, a destroyed
// parent window, keys). Everything a test waits for is a log line:
//   edit: open WxH      edit: ready      edit: closed      edit: parent destroyed
//   edit: done COMMAND  edit: finished after N blocks      params: V0 ... V15
//   host: automate I V  host: beginEdit I  host: endEdit I  audio: automate I V

#include "host/HostEffect.h"

#include <cstdio>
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
    std::vector<std::pair<int, float>> parameters;  // set before the editor opens
};

// Parses "edit [options]" (argv[0] is "edit"); returns the exit code.
int runEdit(PluginEntryProc entry, int argc, char** argv);
