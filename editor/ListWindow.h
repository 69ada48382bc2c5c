#pragma once
// The native list window that the pattern list lays over its view, as the
// portable list sees it: a "SysListView32" control in the Win32 build
// (editor/win32), a stand-in of the same behaviour in the headless one
// (editor/headless). The window tells its list of paints (the refill),
// of clicks and keys on items (the published selection) and of its own
// destruction. GUI thread only.

namespace VSTGUI {
class CListView;
}

namespace editor::listwindow {

// Where and how the window is made, in the frame window's pixels.
struct Placement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool listStyle = false;  // the compact list in place of the report view
    int fontHeight = 12;     // pixels
};

// Makes the window as a child of parent (the frame's window) with its font,
// arms it for list, gives it the keyboard focus and takes over its window
// procedure. False, with nothing made, when the window cannot be made.
bool create(VSTGUI::CListView& list, void* parent, const Placement& where, void*& window, void*& font);
// Destroys the window; its destruction reaches the list (onWindowDestroyed).
void destroy(void* window);
void deleteFont(void* font);

// The arming mark: the list whose refill the window's next paint runs, or
// null. arm also asks the window to paint.
void arm(void* window, VSTGUI::CListView* list);
void disarm(void* window);
VSTGUI::CListView* armedList(void* window);

// The refill's work on the control: every item and the column go; the
// column "PATTERNS" comes back; an item is inserted (the control sorts).
void clear(void* window);
void addColumn(void* window);
void addItem(void* window, const char* name);

// The window property "TestProp": the stored text last published.
void setSelectionProperty(void* window, const char* stored);
const char* selectionProperty(void* window);

}  // namespace editor::listwindow
