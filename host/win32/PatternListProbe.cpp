/*
 * Finds the first list-view window below the editor's parent window and works it purely through
 * window messages. Logging, clicking and inserting each begin with a fresh lookup, so no handle is
 * kept between calls and an editor that was closed or reopened leaves nothing stale here. Item
 * rectangles arrive in the list's own client coordinates; the log maps them to the editor parent,
 * while a click sent straight to the list uses them unmapped.
 */
#include "host/win32/PatternListProbe.h"

#include "host/HostEffect.h"

#include <commctrl.h>

namespace {

BOOL CALLBACK findList(HWND window, LPARAM found)
{
    // Window class names are case-insensitive, hence the comparison that ignores case. Returning
    // FALSE ends the enumeration, so the first match wins.
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpiA(name, WC_LISTVIEWA) != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

HWND listWindow(HWND editorParent)
{
    HWND found = nullptr;
    // With a null parent EnumChildWindows would walk the desktop's top-level windows instead, so a
    // closed editor has to yield null here.
    if (editorParent != nullptr)
        EnumChildWindows(editorParent, findList, reinterpret_cast<LPARAM>(&found));
    return found;
}

int itemCount(HWND list)
{
    return int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
}

std::string itemText(HWND list, int item)
{
    // Names longer than 1023 bytes come back cut, and a click by the full name then finds no
    // match.
    char text[1024] = {};
    LVITEMA request{};
    request.iSubItem = 0;
    request.pszText = text;
    request.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(item), reinterpret_cast<LPARAM>(&request));
    return text;
}

// The item's rectangle in the editor parent's pixels.
RECT itemRect(HWND list, HWND editorParent, int item)
{
    RECT r{};
    // The message reads which part of the item is wanted from left, then overwrites the whole
    // rectangle.
    r.left = LVIR_LABEL;
    SendMessageA(list, LVM_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(&r));
    // The count of 2 treats the rectangle as two points, its top left and bottom right corners.
    MapWindowPoints(list, editorParent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

void logPatternList(HWND editorParent)
{
    HWND list = listWindow(editorParent);
    if (list == nullptr) {
        hostlog::line("list: none");
        return;
    }
    RECT w{};
    GetWindowRect(list, &w);
    MapWindowPoints(HWND_DESKTOP, editorParent, reinterpret_cast<POINT*>(&w), 2);
    LVCOLUMNA first{};
    first.mask = LVCF_WIDTH;
    const bool column = SendMessageA(list, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&first)) != 0;
    const int n = itemCount(list);
    hostlog::line("list: window %ld %ld %ld %ld items %d column %s style 0x%08lx", w.left, w.top, w.right - w.left,
                  w.bottom - w.top, n, column ? "yes" : "no", GetWindowLongA(list, GWL_STYLE));
    for (int i = 0; i < n; ++i) {
        const RECT r = itemRect(list, editorParent, i);
        hostlog::line("list: item %d %ld %ld %ld %ld %s", i, r.left, r.top, r.right - r.left, r.bottom - r.top,
                      itemText(list, i).c_str());
    }
    const char* published = static_cast<const char*>(GetPropA(list, "TestProp"));
    if (published == nullptr)
        hostlog::line("list: selection none");
    else
        hostlog::line("list: selection %p %s", static_cast<const void*>(published), published);
}

bool clickPatternListItem(HWND editorParent, const std::string& name)
{
    HWND list = listWindow(editorParent);
    if (list == nullptr)
        return false;
    for (int i = 0, n = itemCount(list); i < n; ++i) {
        if (itemText(list, i) != name)
            continue;
        RECT r{};
        r.left = LVIR_LABEL;
        SendMessageA(list, LVM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        // The middle of the label: left 4, right 104, top 0, bottom 18 gives (54, 9).
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(list, WM_LBUTTONUP, 0, at);
        return true;
    }
    return false;
}

bool insertPatternListItem(HWND editorParent, const std::string& text)
{
    HWND list = listWindow(editorParent);
    if (list == nullptr)
        return false;
    // The zeroed iItem asks for index 0, ahead of the existing items.
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<char*>(text.c_str());
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return true;
}
