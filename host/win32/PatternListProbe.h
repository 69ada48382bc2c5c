#pragma once
// zhost edit's hands on the plug-in's pattern list, found as the list-view
// window among the editor's windows: what it shows (items with their
// places in the editor window, for a real mouse to click), the selection
// it published ("TestProp", read in our own process), a click on an item
// as the mouse delivers it, and an item put in from outside. GUI thread.

#include <windows.h>

#include <string>

// Logs "list: window L T W H items N column yes|no", one
// "list: item I X Y W H NAME" per item (editor pixels), then
// "list: selection 0xPOINTER TEXT" or "list: selection none";
// "list: none" without a list window.
void logPatternList(HWND editorParent);
// A left press and release in the middle of the item NAME; false when no
// item has that name.
bool clickPatternListItem(HWND editorParent, const std::string& name);
// False without a list window.
bool insertPatternListItem(HWND editorParent, const std::string& text);
