// The pattern list and the drag box in real windows (Wine under Xvfb), with
// the plug-in linked in: the list-view class is initialised before the
// list's window comes, the window lies over the view with its font and
// fills from a folder in its first paint, and a drag driven by the system's
// own mouse input delivers the file list, for copying, to a drop
// target of the test's own.

#include "editor/TestHelpers.h"
#include "guikit/win32/HostWindows.h"

#include "editor/CCustomTextLabel.h"
#include "editor/CListView.h"
#include "editor/Gui.h"
#include "editor/win32/ShellTesting.h"
#include "guikit/CFrame.h"
#include "plugin/ZendrasilGuitar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>
#include <shlobj.h>

using namespace VSTGUI;
using namespace editortest;
using namespace kittest::windows;

namespace {

// What the test's drop target received.
struct Received {
    DWORD offered = 0;
    DWORD answered = 0;
    std::vector<uint8_t> block;
    int drops = 0;
    int leaves = 0;
};

class TestTarget : public IDropTarget {
public:
    explicit TestTarget(Received& r) : received(r) {}
    virtual ~TestTarget() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&count)); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(InterlockedDecrement(&count)); }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override
    {
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override
    {
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        ++received.leaves;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        received.offered = *effect;
        FORMATETC wanted{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (data->GetData(&wanted, &medium) == S_OK) {
            const auto* bytes = static_cast<const uint8_t*>(GlobalLock(medium.hGlobal));
            received.block.assign(bytes, bytes + GlobalSize(medium.hGlobal));
            GlobalUnlock(medium.hGlobal);
            ReleaseStgMedium(&medium);
        }
        *effect &= DROPEFFECT_COPY;
        received.answered = *effect;
        ++received.drops;
        return S_OK;
    }

private:
    Received& received;
    LONG count = 1;
};

BOOL CALLBACK collectList(HWND w, LPARAM out)
{
    char name[64] = {};
    GetClassNameA(w, name, sizeof name);
    if (lstrcmpiA(name, WC_LISTVIEWA) == 0)
        reinterpret_cast<std::vector<HWND>*>(out)->push_back(w);
    return TRUE;
}

std::vector<HWND> listWindowsOf(HWND parent)
{
    std::vector<HWND> found;
    EnumChildWindows(parent, collectList, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The initialisation as the list asks for it, and what stood at that moment.
struct Initialisation {
    int calls = 0;
    DWORD classes = 0;
    size_t listWindowsBefore = 0;
};
Initialisation initialisation;
HWND watchedParent = nullptr;

BOOL WINAPI recordInitialisation(const INITCOMMONCONTROLSEX* classes)
{
    ++initialisation.calls;
    initialisation.classes = classes->dwICC;
    initialisation.listWindowsBefore = listWindowsOf(watchedParent).size();
    return InitCommonControlsEx(classes);
}

class PatternWindow : public InstrumentTest {
protected:
    void SetUp() override
    {
        HWND top = topLevelWindow();
        // Room for the whole editor; nothing over the drop target below it.
        SetWindowPos(top, HWND_TOP, 0, 0, 800, 400, SWP_SHOWWINDOW);
        InstrumentTest::SetUp();
        parent = makeHostWindow(775, 362);
    }
    void TearDown() override
    {
        if (gui->getFrame() != nullptr)
            gui->close();
        DestroyWindow(parent);
        InstrumentTest::TearDown();
    }
    void settle() override { pump(20); }

    HWND frameWindow() const { return static_cast<HWND>(gui->getFrame()->getSystemWindow()); }
    HWND listWindow() const { return static_cast<HWND>(gui->listView->listWindow); }
    // A point of the editor in screen pixels.
    POINT onScreen(int x, int y) const
    {
        POINT p{x, y};
        ClientToScreen(frameWindow(), &p);
        return p;
    }

    HWND parent = nullptr;
};

void mouseTo(POINT p)
{
    SetCursorPos(p.x, p.y);
}

void button(DWORD flag)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flag;
    SendInput(1, &in, sizeof in);
}

}  // namespace

TEST_F(PatternWindow, TheListViewClassIsInitialisedBeforeTheListsWindow)
{
    watchedParent = parent;
    initialisation = Initialisation();
    editor::win32testing::setClassInitialiser(recordInitialisation);
    ASSERT_TRUE(gui->open(parent));
    editor::win32testing::setClassInitialiser(nullptr);
    EXPECT_EQ(initialisation.calls, 1);
    EXPECT_NE(initialisation.classes & ICC_LISTVIEW_CLASSES, 0u);
    EXPECT_EQ(initialisation.listWindowsBefore, 0u);

    const std::vector<HWND> lists = listWindowsOf(parent);
    ASSERT_EQ(lists.size(), 1u);
    HWND list = lists[0];
    EXPECT_EQ(list, listWindow());
    EXPECT_EQ(GetParent(list), frameWindow());
    EXPECT_EQ(DWORD(GetWindowLongA(list, GWL_STYLE)) & 0xFFFF0000u, 0x50810000u);
    EXPECT_EQ(DWORD(GetWindowLongA(list, GWL_STYLE)) & LVS_TYPEMASK, DWORD(LVS_REPORT));
    RECT r{};
    GetWindowRect(list, &r);
    MapWindowPoints(HWND_DESKTOP, frameWindow(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 610);
    EXPECT_EQ(r.top, 47);
    EXPECT_EQ(r.right - r.left, 154);
    EXPECT_EQ(r.bottom - r.top, 194);
    LOGFONTA font{};
    ASSERT_NE(GetObjectA(static_cast<HFONT>(gui->listView->listFont), sizeof font, &font), 0);
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_EQ(font.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)), gui->listView->listFont);
    EXPECT_EQ(SendMessageA(list, WM_GETDLGCODE, 0, 0), LRESULT(DLGC_WANTALLKEYS));

    // The first paint refills it: no folder here, so no items and no column.
    EXPECT_EQ(GetWindowLongPtrA(list, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(gui->listView));
    pump(100);
    EXPECT_EQ(GetWindowLongPtrA(list, GWLP_USERDATA), 0);
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH;
    EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column)), 0);
    gui->close();
    EXPECT_FALSE(IsWindow(list));
}

TEST_F(PatternWindow, ADragByTheSystemsMouseDeliversTheFileListForCopying)
{
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    Received received;
    TestTarget target(received);
    HWND drop = CreateWindowExA(0, "ZenTestHost", "drop here", WS_POPUP | WS_VISIBLE, 100, 500, 300, 150, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_EQ(RegisterDragDrop(drop, &target), S_OK);

    ASSERT_TRUE(gui->open(parent));
    std::thread audio([&] { gui->setDragFile("C:\\a\\c.mid"); });  // ten characters
    audio.join();
    pump(100);
    HostLog::get().take();

    const POINT box = onScreen(690, 307);
    const POINT there{250, 575};
    // The drag loop runs inside the press, on this thread; the hand that
    // moves the mouse meanwhile is another.
    HDESK desktop = GetThreadDesktop(GetCurrentThreadId());
    std::thread hand([&] {
        // Input goes to the windows of the desktop it is sent from.
        SetThreadDesktop(desktop);
        Sleep(300);
        for (int i = 1; i <= 10; ++i) {
            mouseTo(POINT{box.x + (there.x - box.x) * i / 10, box.y + (there.y - box.y) * i / 10});
            Sleep(40);
        }
        Sleep(200);
        button(MOUSEEVENTF_LEFTUP);
    });
    mouseTo(box);
    pump(50);
    button(MOUSEEVENTF_LEFTDOWN);
    pump(2500);
    hand.join();
    pump(100);

    EXPECT_EQ(received.drops, 1);
    EXPECT_EQ(received.offered, DWORD(DROPEFFECT_COPY)) << "copy only";
    EXPECT_EQ(received.answered, DWORD(DROPEFFECT_COPY));
    // At least the 32 bytes: Windows may round a global block up.
    ASSERT_GE(received.block.size(), 32u);
    const auto* header = reinterpret_cast<const DROPFILES*>(received.block.data());
    EXPECT_EQ(header->pFiles, 20u);
    EXPECT_EQ(header->pt.x, 0);
    EXPECT_EQ(header->pt.y, 0);
    EXPECT_TRUE(header->fNC);
    EXPECT_FALSE(header->fWide);
    EXPECT_EQ(std::string(received.block.begin() + 20, received.block.begin() + 30), "C:\\a\\c.mid");
    EXPECT_EQ(received.block[30], 0);
    EXPECT_EQ(received.block[31], 0);
    EXPECT_EQ(HostLog::get().take(), (std::vector<std::string>{"beginEdit 107", "endEdit 107"}));

    gui->close();
    RevokeDragDrop(drop);
    DestroyWindow(drop);
    OleUninitialize();
}
