/*
 * Turns text lines into checked EditCommands. A line is cut into words, a time is taken off the
 * front, the command name is looked up in one table, and the table entry decides how the rest is
 * read: as one text or as a counted run of numbers. Reading a script applies this to its lines,
 * stops at the first bad one and puts the commands in time order.
 */
#include "host/EditScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

struct CommandShape {
    const char* name;
    size_t minArgs;
    size_t maxArgs;
    bool integers;  // every argument must be a whole number
    bool text = false;  // the rest of the line is one text, not numbers
};

// A new command needs a row here to be accepted. In rows with text set, the argument counts and
// integers are not consulted, because the parser returns before it gets to them.
constexpr CommandShape kCommands[] = {
    {"automate", 2, 2, false}, {"audio-automate", 2, 2, false}, {"midi", 3, 3, true},
    {"params", 0, 0, true},    {"close", 0, 0, true},           {"open", 0, 0, true},
    {"reopen", 1, 1, true},    {"destroy-parent", 0, 0, true},  {"key", 2, 3, true},
    {"keyup", 2, 3, true},    {"knob-mode", 1, 1, true},       {"idle", 1, 1, true},
    {"list", 0, 0, true},      {"list-click", 0, 0, true, true}, {"list-insert", 0, 0, true, true},
    {"play", 0, 0, true},      {"quit", 0, 0, true},
};

// The line after its first `words` words, without the spaces around it.
std::string restOfLine(const std::string& line, size_t words)
{
    // In `100 list-click Big Room` two words are skipped and at stops on the blank before `Big`,
    // so `Big Room` comes back with its inner spacing as written, which joining the tokens would
    // lose.
    size_t at = 0;
    for (size_t w = 0; w < words; ++w) {
        at = line.find_first_not_of(" \t", at);
        at = line.find_first_of(" \t", at);
        if (at == std::string::npos)
            return "";
    }
    const size_t begin = line.find_first_not_of(" \t", at);
    if (begin == std::string::npos)
        return "";
    const size_t end = line.find_last_not_of(" \t\r\n");
    return line.substr(begin, end - begin + 1);
}

bool parseNumber(const std::string& word, double& value)
{
    if (word.empty())
        return false;
    const char* begin = word.c_str();
    char* end = nullptr;
    // strtod and strtol set errno on a range error but never clear it, so an old value would make
    // a good number fail.
    errno = 0;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
        value = double(std::strtol(begin, &end, 16));
    else
        value = std::strtod(begin, &end);
    // The whole word must be used up, so `12ms` fails; isfinite turns away `inf` and `nan`, which
    // strtod accepts.
    return errno == 0 && *end == 0 && std::isfinite(value);
}

}  // namespace

bool parseEditCommand(const std::string& line, bool requireTime, EditCommand& out, std::string& error)
{
    out = EditCommand{};
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string w; words >> w;)
        tokens.push_back(w);
    // The name stays empty here, which is how the script reader knows to drop the line.
    if (tokens.empty() || tokens[0][0] == '#')
        return true;

    size_t first = 0;
    double time = 0.0;
    if (parseNumber(tokens[0], time)) {
        if (time < 0.0) {
            error = "a time must not be negative: " + line;
            return false;
        }
        out.atMs = time;
        first = 1;
    }
    else if (requireTime) {
        error = "a script line starts with its time in ms: " + line;
        return false;
    }
    if (first >= tokens.size()) {
        error = "a time with no command: " + line;
        return false;
    }
    out.name = tokens[first];
    const CommandShape* shape = nullptr;
    for (const auto& c : kCommands)
        if (out.name == c.name)
            shape = &c;
    if (shape == nullptr) {
        error = "unknown command: " + out.name;
        return false;
    }
    if (shape->text) {
        out.textArg = restOfLine(line, first + 1);
        if (out.textArg.empty()) {
            error = out.name + " needs a text: " + line;
            return false;
        }
        out.text = out.name + " " + out.textArg;
        return true;
    }
    for (size_t i = first + 1; i < tokens.size(); ++i) {
        double v = 0.0;
        if (!parseNumber(tokens[i], v) || (shape->integers && v != std::floor(v))) {
            error = "bad argument " + tokens[i] + " of " + out.name;
            return false;
        }
        out.args.push_back(v);
    }
    if (out.args.size() < shape->minArgs || out.args.size() > shape->maxArgs) {
        error = "wrong number of arguments: " + line;
        return false;
    }
    // Joining the tokens leaves single spaces: `5 midi 0x90   64 100` becomes `midi 0x90 64 100`,
    // with the hex kept as typed.
    for (size_t i = first; i < tokens.size(); ++i)
        out.text += (i > first ? " " : "") + tokens[i];
    return true;
}

bool readEditScript(const std::string& path, std::vector<EditCommand>& out, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // out keeps its old contents if the file can't be opened, but holds the commands before the
    // bad line if parsing fails.
    out.clear();
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        EditCommand command;
        if (!parseEditCommand(line, true, command, error)) {
            error = path + ":" + std::to_string(number) + ": " + error;
            return false;
        }
        if (!command.name.empty())
            out.push_back(command);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const EditCommand& a, const EditCommand& b) { return a.atMs < b.atMs; });
    return true;
}
