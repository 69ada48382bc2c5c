/*
 * Chooses the folder entries to list from genre letters in their names, and judges from a text's
 * last two characters whether it resembles a MIDI file name.
 */
#include "editor/PatternNames.h"

#include <cstring>

namespace VSTGUI {

int str_ends_with(const char* s, const char* suffix)
{
    if (s == nullptr || suffix == nullptr)
        return 0;
    const std::size_t n = std::strlen(s);
    const std::size_t k = std::strlen(suffix);
    return n >= k && std::strncmp(s + n - k, suffix, k) == 0 ? 1 : 0;
}

}  // namespace VSTGUI

namespace editor {

bool listsPattern(const char* name, const GenreFilters& f)
{
    if (name == nullptr || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    const std::size_t n = std::strlen(name);
    const char first = name[0];
    // A name too short to have a third character has none to test.
    const char third = n >= 3 ? name[2] : 0;
    if (f.rock == 0 && first == 'r')
        return false;
    // A name with 'l' in third place is left to the melody switch: with metal off and melody on,
    // "mel1.mid" is still listed.
    if (f.metal == 0 && first == 'm' && third != 'l')
        return false;
    if (f.pop == 0 && first == 'p')
        return false;
    if (f.melody == 0 && third == 'l')
        return false;
    return VSTGUI::str_ends_with(name, ".mid") || VSTGUI::str_ends_with(name, ".MID");
}

bool looksLikePatternFile(const char* text)
{
    if (text == nullptr)
        return false;
    const std::size_t n = std::strlen(text);
    if (n == 0)
        return false;
    // A final d, or an i just before the last character, is enough: "a.mid" passes by its d,
    // "a.mix" by its i, "a.txt" fails.
    const char last = text[n - 1];
    if (last == 'd' || last == 'D')
        return true;
    return n >= 2 && (text[n - 2] == 'i' || text[n - 2] == 'I');
}

}  // namespace editor
