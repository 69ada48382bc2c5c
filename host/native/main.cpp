// zhost-native: the same host commands with the plug-in linked in, for
// comparing the native build with the DLL.

#include "host/HostSession.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: zhost-native info | render MIDIFILE OUT.wav [options] | cycle [N] | hostile [--rate R] | bench [options] KEY...\n");
        return 2;
    }
    return runCommand(VSTPluginMain, argc - 1, argv + 1, stdout);
}
