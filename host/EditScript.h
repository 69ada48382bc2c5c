#pragma once
// What `zhost edit` does while the editor is open, as a host would: one
// command a line, from a script (each at a time in ms from "edit: ready")
// or from stdin (at once, or at a time like a script line).
//
//   [TIME] automate INDEX VALUE        host automation on the GUI thread
//   [TIME] audio-automate INDEX VALUE  the same from the audio thread, before its next block
//   [TIME] midi STATUS DATA1 DATA2     a MIDI event in the next block (0x.. or decimal)
//   [TIME] params                      prints the parameter values
//   [TIME] close | open                effEditClose (the window goes) | a new window and effEditOpen
//   [TIME] reopen COUNT                closes and opens the editor COUNT times
//   [TIME] destroy-parent              destroys the window; effEditClose 20 ms later
//   [TIME] key CHAR VKEY [MODIFIERS]   effEditKeyDown (keyup: effEditKeyUp)
//   [TIME] knob-mode MODE              effSetEditKnobMode
//   [TIME] idle MS                     effEditIdle every MS ms (0: none)
//   [TIME] list                        prints the pattern list: its items with their places, the selection
//   [TIME] list-click NAME             a left click on the list's item NAME, as the mouse gives it
//   [TIME] list-insert TEXT            puts an item TEXT into the list, as a host's code could
//   [TIME] play                        a click on the instrument's play switch (on, or off again)
//   [TIME] quit
// Blank lines and lines starting with # are skipped.

#include <string>
#include <vector>

struct EditCommand {
    double atMs = -1.0;        // from "edit: ready"; -1: at once
    std::string name;          // empty for a blank or comment line
    std::vector<double> args;  // checked against the command's table entry
    std::string textArg;       // of a command that takes the rest of its line as one text
    std::string text;          // the command as written, without its time
};

// Parses one line; false with a reason for an unknown command or a wrong
// argument. requireTime: script lines must say when.
bool parseEditCommand(const std::string& line, bool requireTime, EditCommand& out, std::string& error);
// Reads a script: its commands in time order (lines of one time in file order).
bool readEditScript(const std::string& path, std::vector<EditCommand>& out, std::string& error);
