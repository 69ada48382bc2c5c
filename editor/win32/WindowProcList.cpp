// The pattern list's native window: a "SysListView32" report list without
// a header, sorted ascending, one selection, laid over the list's view as a
// child of the frame's window. Its window procedure, WindowProcList, runs
// the refill after the control has painted and publishes the focused item
// after the control has handled a key or a left click.
//
// Besides the user-data word (the arming mark) and "TestProp" (the text
// last published), the window keeps one property of ours naming its list,
// so that a window destroyed with the host's parent still reaches the list
// and nothing uses its handle afterwards.

#include "editor/CListView.h"
#include "editor/ListWindow.h"
#include "editor/SelectionStore.h"
#include "editor/win32/ShellTesting.h"
#include "guikit/KitCounters.h"
#include "platform/win32/DllModule.h"

#include <windows.h>

#include <commctrl.h>

namespace VSTGUI {

// The list-view class's own procedure, which every list window of the
// process shares; WindowProcList passes every message on to it.
WNDPROC oldWindowProcList = nullptr;

LRESULT CALLBACK WindowProcList(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace VSTGUI

namespace editor {

namespace {

constexpr char kSelectionProperty[] = "TestProp";
constexpr char kOwnerProperty[] = "ZendrasilPatternList";
constexpr int kColumnWidth = 128;
// The control's item buffer: 255 bytes with the terminator.
constexpr int kItemTextCapacity = int(SelectionStore::kMaxNameLength) + 1;

constexpr DWORD kReportStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_NOCOLUMNHEADER |
                               LVS_SORTASCENDING | LVS_SHOWSELALWAYS | LVS_SINGLESEL | LVS_REPORT;
// Both view bits: the compact list in place of the report.
constexpr DWORD kListStyle = kReportStyle | LVS_LIST;
static_assert(kReportStyle == 0x5081401D && kListStyle == 0x5081401F, "the list window's styles");

win32testing::ClassInitialiser initialiseClasses = InitCommonControlsEx;

HWND handleOf(void* window)
{
    return static_cast<HWND>(window);
}

VSTGUI::CListView* ownerOf(HWND window)
{
    return static_cast<VSTGUI::CListView*>(GetPropA(window, kOwnerProperty));
}

// After the control has moved its focus or handled the click: the focused
// item's text, cut to the control's buffer, goes to the list.
void publishFocusedItem(HWND window)
{
    const LRESULT item = SendMessageA(window, LVM_GETNEXTITEM, WPARAM(-1), MAKELPARAM(LVNI_FOCUSED, 0));
    if (item < 0)
        return;
    char text[kItemTextCapacity];
    text[0] = 0;
    LVITEMA request{};
    request.iSubItem = 0;
    request.pszText = text;
    request.cchTextMax = kItemTextCapacity;
    SendMessageA(window, LVM_GETITEMTEXTA, WPARAM(item), reinterpret_cast<LPARAM>(&request));
    text[kItemTextCapacity - 1] = 0;
    if (VSTGUI::CListView* list = ownerOf(window))
        list->publishSelection(text);
}

}  // namespace

namespace win32testing {

void setClassInitialiser(ClassInitialiser initialiser)
{
    initialiseClasses = initialiser != nullptr ? initialiser : InitCommonControlsEx;
}

}  // namespace win32testing

namespace listwindow {

bool create(VSTGUI::CListView& list, void* parent, const Placement& where, void*& window, void*& font)
{
    // A host need not have made the list-view class known to the process.
    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof classes;
    classes.dwICC = ICC_LISTVIEW_CLASSES;
    initialiseClasses(&classes);

    HWND hwnd = CreateWindowExA(0, WC_LISTVIEWA, "", where.listStyle ? kListStyle : kReportStyle, where.left,
                                where.top, where.width, where.height, static_cast<HWND>(parent), nullptr,
                                platform::win32::moduleHandle(), nullptr);
    if (hwnd == nullptr)
        return false;
    VSTGUI::countCreated(VSTGUI::KitResource::window);

    LOGFONTA description{};
    description.lfHeight = -where.fontHeight;
    description.lfWeight = FW_NORMAL;
    description.lfOutPrecision = OUT_STRING_PRECIS;
    description.lfClipPrecision = CLIP_STROKE_PRECIS;
    description.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    HFONT hfont = CreateFontIndirectA(&description);
    if (hfont != nullptr)
        VSTGUI::countCreated(VSTGUI::KitResource::font);

    SetPropA(hwnd, kOwnerProperty, &list);
    arm(hwnd, &list);
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(hfont), TRUE);
    SetFocus(hwnd);
    VSTGUI::oldWindowProcList = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(VSTGUI::WindowProcList)));
    window = hwnd;
    font = hfont;
    return true;
}

void destroy(void* window)
{
    DestroyWindow(handleOf(window));
}

void deleteFont(void* font)
{
    if (font != nullptr && DeleteObject(static_cast<HFONT>(font)))
        VSTGUI::countDeleted(VSTGUI::KitResource::font);
}

void arm(void* window, VSTGUI::CListView* list)
{
    SetWindowLongPtrA(handleOf(window), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(list));
    // The frame's window clips its children: the list's own window must be
    // asked to paint, or the refill would wait for a paint nobody asked for.
    InvalidateRect(handleOf(window), nullptr, FALSE);
}

void disarm(void* window)
{
    SetWindowLongPtrA(handleOf(window), GWLP_USERDATA, 0);
}

VSTGUI::CListView* armedList(void* window)
{
    return reinterpret_cast<VSTGUI::CListView*>(GetWindowLongPtrA(handleOf(window), GWLP_USERDATA));
}

void clear(void* window)
{
    SendMessageA(handleOf(window), LVM_DELETEALLITEMS, 0, 0);
    SendMessageA(handleOf(window), LVM_DELETECOLUMN, 0, 0);
}

void addColumn(void* window)
{
    char title[] = "PATTERNS";
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = kColumnWidth;
    column.pszText = title;
    SendMessageA(handleOf(window), LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
}

void addItem(void* window, const char* name)
{
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = 0;
    item.iSubItem = 0;
    item.pszText = const_cast<char*>(name);
    SendMessageA(handleOf(window), LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

void setSelectionProperty(void* window, const char* stored)
{
    SetPropA(handleOf(window), kSelectionProperty, const_cast<char*>(stored));
}

const char* selectionProperty(void* window)
{
    return static_cast<const char*>(GetPropA(handleOf(window), kSelectionProperty));
}

}  // namespace listwindow
}  // namespace editor

namespace VSTGUI {

LRESULT CALLBACK WindowProcList(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CallWindowProcA(oldWindowProcList, window, message, wParam, lParam);
    switch (message) {
    case WM_GETDLGCODE:
        // A hosting dialog passes every key on to the list.
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
        editor::publishFocusedItem(window);
        break;
    case WM_PAINT:
        CListView::refillWindow(window);
        break;
    case WM_DESTROY:
        // The published texts stay; only the window's hold on them goes.
        RemovePropA(window, editor::kSelectionProperty);
        if (CListView* list = editor::ownerOf(window))
            list->onWindowDestroyed();
        RemovePropA(window, editor::kOwnerProperty);
        break;
    case WM_NCDESTROY:
        countDeleted(KitResource::window);
        break;
    default:
        break;
    }
    return result;
}

}  // namespace VSTGUI
