#pragma once
// The test side of the headless pattern-list window: what the control
// shows, its paint (where the refill runs) and the user's clicks and keys
// on it, which publish the focused item as the Win32 window procedure does.

#include "editor/ListWindow.h"

#include <string>
#include <vector>

namespace editor::headless {

// The items as the control shows them: ascending, letter case aside.
std::vector<std::string> items(void* window);
// Column 0 ("PATTERNS") is there.
bool hasColumn(void* window);
// How the window was made.
listwindow::Placement placement(void* window);
// Something asked the window to paint (an arming, a change of its items).
bool wantsPaint(void* window);
// The window's paint now, asked for or not: the control draws, then the
// refill runs if the window is armed. The frame's paints reach the list
// windows on their own (the kit's headless idle and timer).
void paint(void* window);
// How many refills have cleared the list.
int refills(void* window);

// The user: a left click on item index (-1: empty space, where the focus
// stays), a key (Down and Up move the focus, other keys leave it); after
// either the list publishes the focused item, if there is one.
void clickItem(void* window, int index);
enum class Key { down, up, other };
void keyDown(void* window, Key key);
int focusedItem(void* window);
// An item put in as a host's code could (the control sorts it in).
void insertItem(void* window, const char* text);
// The window has the keyboard focus.
bool hasFocus(void* window);

}  // namespace editor::headless
