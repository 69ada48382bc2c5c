#pragma once
// The subcommands of zhost that need no window: info, render, cycle.

#include "host/HostEffect.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct RenderOptions {
    std::string midiPath;
    std::string wavPath;
    int sampleRate = 44100;
    int blockSize = 512;
    double tempo = 0.0;        // 0: the file's own tempo (120 without one)
    double tailSeconds = 2.0;  // rendered after the last event
    std::vector<std::pair<int, float>> parameters;  // set after resume, as automation would
};

// Each returns the process exit code and writes its report to out.
int runInfo(PluginEntryProc entry, FILE* out);
int runRender(PluginEntryProc entry, const RenderOptions& options, FILE* out);
struct BenchOptions {
    int sampleRate = 44100;
    int blockSize = 512;
    double seconds = 2.0;  // audio timed in each run
    int runs = 3;          // the fastest run counts
    std::vector<int> keys;  // note-ons sent before the timing starts, in order
    std::vector<std::pair<int, float>> parameters;
};

// Opens, plays a few blocks and closes the effect count times.
int runCycle(PluginEntryProc entry, int count, FILE* out);
// Drives the effect as a careless host would (null outputs, non-finite
// values, notes due far ahead); after each step a note must sound at the
// level it had on the fresh effect, with every frame finite.
int runHostile(PluginEntryProc entry, int rate, FILE* out);
// Holds the given notes and times processReplacing alone: CPU per frame.
int runBench(PluginEntryProc entry, const BenchOptions& options, FILE* out);

// Parses "zhost <command> ..." after the DLL argument has been taken.
int runCommand(PluginEntryProc entry, int argc, char** argv, FILE* out);
