// zhost: loads a VST 2.4 DLL the way a Windows host does and drives it.

#include "host/HostSession.h"
#include "host/win32/EditSession.h"

#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: zhost info DLL | render DLL MIDIFILE OUT.wav [options] | cycle DLL [N]"
                     " | hostile DLL [--rate R] | edit DLL [options] | bench DLL [options] KEY...\n");
        return 2;
    }
    HMODULE module = LoadLibraryA(argv[2]);
    if (module == nullptr) {
        std::fprintf(stderr, "error: cannot load %s (error %lu)\n", argv[2], GetLastError());
        return 1;
    }
    FARPROC proc = GetProcAddress(module, "VSTPluginMain");
    if (proc == nullptr)
        proc = GetProcAddress(module, "MAIN");
    // FARPROC stands for any function; the export has the VST entry's type.
    auto entry = reinterpret_cast<PluginEntryProc>(reinterpret_cast<void (*)()>(proc));
    if (entry == nullptr) {
        std::fprintf(stderr, "error: %s exports no VST entry point\n", argv[2]);
        FreeLibrary(module);
        return 1;
    }
    // argv[1] is the command; the DLL argument is not passed on.
    argv[2] = argv[1];
    const bool edit = std::string(argv[2]) == "edit";
    const int rc = edit ? runEdit(entry, argc - 2, argv + 2) : runCommand(entry, argc - 2, argv + 2, stdout);
    std::fflush(stdout);
    FreeLibrary(module);
    return rc;
}
