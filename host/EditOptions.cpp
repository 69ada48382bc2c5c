/*
 * Reads the words after `edit` in a single pass into one EditOptions, starting from the defaults.
 * A later option overwrites an earlier one, while parameter assignments add up in the order given.
 * The first word it can't take ends the parse.
 */
#include "host/EditOptions.h"

#include "host/HostEffect.h"

#include <cstdlib>

bool parseEditOptions(int argc, char** argv, EditOptions& options)
{
    options = EditOptions{};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches no branch below and ends in the
        // final else, so a trailing `--tempo` is refused.
        const bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue)
            options.seconds = std::atof(argv[++i]);
        else if (arg == "--script" && hasValue)
            options.scriptPath = argv[++i];
        else if (arg == "--stdin")
            options.readStdin = true;
        else if (arg == "--midi" && hasValue)
            options.midiPath = argv[++i];
        else if (arg == "--tempo" && hasValue)
            options.tempo = std::atof(argv[++i]);
        else if (arg == "--rate" && hasValue)
            options.sampleRate = std::atoi(argv[++i]);
        else if (arg == "--block" && hasValue)
            options.blockSize = std::atoi(argv[++i]);
        else if (arg == "--idle" && hasValue)
            options.idleMs = std::atoi(argv[++i]);
        else if (arg == "--desktop" && hasValue)
            options.desktop = argv[++i];
        else if (arg == "--drop-target")
            options.dropTarget = true;
        else if (arg == "--record" && hasValue)
            options.recordPath = argv[++i];
        else if (arg == "--open-first")
            options.openBeforeRect = true;
        else if (arg == "--param" && hasValue) {
            std::pair<int, float> assignment;
            if (!parseParameterAssignment(argv[++i], assignment))
                return false;
            options.parameters.push_back(assignment);
        }
        else
            return false;
    }
    // atof and atoi give 0 for text that is no number, so `--tempo fast` is refused here; 0 is
    // allowed for seconds and idleMs.
    return options.sampleRate > 0 && options.blockSize > 0 && options.blockSize <= 65536 && options.tempo > 0.0 &&
           options.seconds >= 0.0 && options.idleMs >= 0;
}
