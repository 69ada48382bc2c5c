// The Win32 backend in a real window (Wine under Xvfb): bitmaps by id from
// our module, a paint read back pixel for pixel, the mouse capture, the
// double-click flag, the wheel from the focus window, the timer, a parent
// window destroyed before the frame, and 100 openings that leave nothing.

#include "guikit/TestHelpers.h"
#include "guikit/win32/HostWindows.h"
#include "guikit/win32/KitTestBitmaps.h"

#include "guikit/CBitmap.h"
#include "guikit/CDrawContext.h"
#include "guikit/CKnob.h"
#include "guikit/COnOffButton.h"

#include <cstring>

#include <ole2.h>
#include <windows.h>

using namespace kittest;
using namespace kittest::windows;
namespace art = kittest::bitmaps;

namespace {

// What the window shows: copied from its device context, or painted by the
// window itself through PrintWindow.
class Screenshot {
public:
    enum Way { fromWindowDC, printWindow };

    Screenshot(HWND window, int w, int h, Way way = fromWindowDC) : width(w), pixels(size_t(w) * size_t(h))
    {
        HDC screen = GetDC(window);
        HDC memory = CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP shot = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, shot);
        std::memset(bits, 0x55, pixels.size() * 4);  // nothing that a test expects
        if (way == fromWindowDC)
            BitBlt(memory, 0, 0, w, h, screen, 0, 0, SRCCOPY);
        else
            PrintWindow(window, memory, PW_CLIENTONLY);
        GdiFlush();
        std::memcpy(pixels.data(), bits, pixels.size() * 4);
        SelectObject(memory, old);
        DeleteObject(shot);
        DeleteDC(memory);
        ReleaseDC(window, screen);
    }
    CColor at(int x, int y) const
    {
        const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
        return CColor{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255};
    }

private:
    int width;
    std::vector<uint32_t> pixels;
};

bool underWine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// Notes every press it gets.
class PressProbe : public CView {
public:
    using CView::CView;
    CMouseEventResult onMouseDown(CPoint& where, const long& b) override
    {
        presses.push_back(b);
        at = where;
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint&, const long&) override
    {
        ++releases;
        return kMouseEventHandled;
    }
    std::vector<long> presses;
    CPoint at;
    int releases = 0;
};

class Win32Frame : public ::testing::Test {
protected:
    void SetUp() override
    {
        baseline = liveCounts();
        host = makeHostWindow();
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override
    {
        delete frame;
        frame = nullptr;
        if (IsWindow(host))
            DestroyWindow(host);
        pump(20);
        EXPECT_EQ(liveCounts(), baseline) << "windows, GDI objects or kit objects left behind";
    }
    // A frame of 201 x 120 with the test background, a knob with the keyed
    // handle and a switch.
    void build()
    {
        frame = new CFrame(CRect(0, 0, 201, 120), host, &log);
        ASSERT_NE(frame->getSystemWindow(), nullptr);
        auto* background = new CBitmap(art::kBackground);
        frame->setBackground(background);
        background->forget();
        auto* handle = new CBitmap(art::kHandle);
        knob = new CKnob(CRect(20, 20, 70, 70), &log, 4, nullptr, handle, CPoint(1, 1));
        handle->forget();
        frame->addView(knob);
        auto* switchArt = new CBitmap(art::kSwitch);
        button = new COnOffButton(CRect(150, 90, 175, 102), &log, 10, switchArt);
        switchArt->forget();
        frame->addView(button);
    }
    HWND frameWindow() const { return static_cast<HWND>(frame->getSystemWindow()); }
    LPARAM at(int x, int y) const { return MAKELPARAM(x, y); }

    EditLog log;
    HWND host = nullptr;
    CFrame* frame = nullptr;
    CKnob* knob = nullptr;
    COnOffButton* button = nullptr;
    std::vector<long> baseline;
};

}  // namespace

TEST_F(Win32Frame, LoadsBitmapsByIdFromItsOwnModule)
{
    struct Case {
        int id;
        int width;
        int height;
        CColor (*pixel)(int, int);
    };
    const Case cases[] = {
        {art::kBackground, 201, 120, art::background},
        {art::kPaletted, 6, 5, art::paletted},  // converted to 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CBitmap bitmap(c.id);
        ASSERT_TRUE(bitmap.isLoaded());
        EXPECT_EQ(bitmap.getWidth(), c.width);
        EXPECT_EQ(bitmap.getHeight(), c.height);
        for (int y = 0; y < c.height; y += 1 + c.height / 7)
            for (int x = 0; x < c.width; x += 1 + c.width / 9)
                ASSERT_TRUE(bitmap.getPixel(x, y).sameRgb(c.pixel(x, y)))
                    << x << "," << y << ": " << ::testing::PrintToString(bitmap.getPixel(x, y));
        EXPECT_TRUE(bitmap.getPixel(c.width - 1, c.height - 1).sameRgb(c.pixel(c.width - 1, c.height - 1)));
    }
    CBitmap handle(art::kHandle);
    EXPECT_EQ(handle.getPixel(0, 0), kTransparentKeyColor);
    CBitmap missing(999);
    EXPECT_FALSE(missing.isLoaded());
}

TEST_F(Win32Frame, OwnCountsSeeWhatTheSystemCountDoesNot)
{
    const KitCounts before = kitCounts();
    build();
    UpdateWindow(frameWindow());
    const KitCounts after = kitCounts();
    // The back buffer and the three bitmaps, its memory DC, the window.
    EXPECT_EQ(after[KitResource::bitmap].live() - before[KitResource::bitmap].live(), 4);
    EXPECT_EQ(after[KitResource::deviceContext].live() - before[KitResource::deviceContext].live(), 1);
    EXPECT_EQ(after[KitResource::window].live() - before[KitResource::window].live(), 1);
    EXPECT_EQ(after[KitResource::timer].live() - before[KitResource::timer].live(), 1);
    const DWORD system = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (underWine()) {
        EXPECT_EQ(system, 0u) << "Wine counts GDI objects now: the kit's own counts could be checked against it";
    } else {
        EXPECT_GE(system, 5u);
    }
}

TEST_F(Win32Frame, PaintsEveryPixelOfItsBitmapsIntoTheWindow)
{
    build();
    knob->setValue(0.5f);
    button->setValue(1.0f);
    frame->idle();
    const CPoint handleAt = knob->handlePosition(0.5f);

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "from the window's device context" : "through PrintWindow");
        const Screenshot shot(frameWindow(), 201, 120, pass == 0 ? Screenshot::fromWindowDC : Screenshot::printWindow);
        // Background where no control draws.
        for (int y = 0; y < 120; y += 7)
            for (int x = 80; x < 201; x += 5) {
                if (x >= 150 && x < 175 && y >= 90 && y < 102)
                    continue;
                ASSERT_TRUE(shot.at(x, y).sameRgb(art::background(x, y))) << x << "," << y;
            }
        // The handle, with the background through its keyed corners.
        EXPECT_TRUE(shot.at(handleAt.x + 4, handleAt.y + 4).sameRgb(art::kHandleRed));
        EXPECT_TRUE(shot.at(handleAt.x + 1, handleAt.y).sameRgb(art::kHandleRed));
        EXPECT_TRUE(shot.at(handleAt.x, handleAt.y).sameRgb(art::background(handleAt.x, handleAt.y)));
        EXPECT_TRUE(shot.at(handleAt.x + 8, handleAt.y + 8).sameRgb(art::background(handleAt.x + 8, handleAt.y + 8)));
        // The switch's lower (ON) half.
        EXPECT_TRUE(shot.at(150, 90).sameRgb(art::kSwitchOn));
        EXPECT_TRUE(shot.at(174, 101).sameRgb(art::kSwitchOn));
    }

    // A value change shows after the next idle, and the old place is clean.
    knob->setValue(0.0f);
    frame->idle();
    const CPoint moved = knob->handlePosition(0.0f);
    const Screenshot shot(frameWindow(), 201, 120);
    EXPECT_TRUE(shot.at(moved.x + 4, moved.y + 4).sameRgb(art::kHandleRed));
    EXPECT_TRUE(shot.at(handleAt.x + 4, handleAt.y + 4).sameRgb(art::background(handleAt.x + 4, handleAt.y + 4)));
}

TEST_F(Win32Frame, PressesHoldTheCaptureAndADoubleClickIsAPress)
{
    build();
    auto* probe = new PressProbe(CRect(100, 10, 140, 40));
    frame->addView(probe);

    SendMessageA(frameWindow(), WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at(110, 20));
    EXPECT_EQ(GetCapture(), frameWindow());
    SendMessageA(frameWindow(), WM_LBUTTONUP, 0, at(111, 21));
    EXPECT_EQ(GetCapture(), nullptr);
    SendMessageA(frameWindow(), WM_LBUTTONDBLCLK, MK_LBUTTON, at(112, 22));
    SendMessageA(frameWindow(), WM_LBUTTONUP, 0, at(112, 22));
    SendMessageA(frameWindow(), WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, at(113, 23));
    SendMessageA(frameWindow(), WM_RBUTTONUP, 0, at(113, 23));
    EXPECT_EQ(probe->presses, (std::vector<long>{kLButton | kShift, kLButton | kDoubleClick, kRButton | kControl}));
    EXPECT_EQ(probe->releases, 3);
    EXPECT_EQ(probe->at, CPoint(113, 23));

    // A knob drag whose capture another window takes still ends its edit.
    knob->setValue(0.5f);
    SendMessageA(frameWindow(), WM_LBUTTONDOWN, MK_LBUTTON, at(45, 45));
    SendMessageA(frameWindow(), WM_MOUSEMOVE, MK_LBUTTON, at(45, 35));
    SetCapture(host);
    EXPECT_NE(GetCapture(), frameWindow());
    SendMessageA(frameWindow(), WM_MOUSEMOVE, MK_LBUTTON, at(45, 0));
    SendMessageA(frameWindow(), WM_LBUTTONUP, 0, at(45, 0));
    ReleaseCapture();
    EXPECT_EQ(log.take(), edit(4, {0.55f}));
}

TEST_F(Win32Frame, WheelAndKeysReachTheControls)
{
    build();
    knob->setValue(0.5f);
    pump(30);
    // The host's window has the keyboard focus; the wheel over the knob
    // still turns it.
    SetFocus(host);
    POINT p{45, 45};
    ClientToScreen(frameWindow(), &p);
    SetCursorPos(p.x, p.y);
    PostMessageA(host, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(p.x, p.y));
    pump(50);
    EXPECT_EQ(log.take(), edit(4, {0.55f}));
    // Directly to the frame's window, with Shift for a finer step.
    SendMessageA(frameWindow(), WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WORD(-WHEEL_DELTA)), MAKELPARAM(p.x, p.y));
    EXPECT_EQ(log.take(), edit(4, {0.545f}));
    // The knob is the focus view since its edit: arrow keys step it.
    SendMessageA(frameWindow(), WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(log.take(), edit(4, {0.595f}));
}

TEST_F(Win32Frame, ItsTimerAppliesPendingChangesWhileTheWindowLives)
{
    build();
    pump(200);
    EXPECT_GE(log.hooks, 3);  // about one in 30 ms
    // OLE was initialised on this thread by the frame.
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    OleUninitialize();
}

TEST_F(Win32Frame, AParentDestroyedFirstTakesTheWindowAndLeavesEveryCallSafe)
{
    build();
    UpdateWindow(frameWindow());
    const HWND old = frameWindow();
    knob->setValue(0.5f);
    SendMessageA(frameWindow(), WM_LBUTTONDOWN, MK_LBUTTON, at(45, 45));
    SendMessageA(frameWindow(), WM_MOUSEMOVE, MK_LBUTTON, at(45, 35));

    DestroyWindow(host);  // some 20 ms before the host deletes the frame
    EXPECT_FALSE(IsWindow(old));
    EXPECT_EQ(frame->getSystemWindow(), nullptr);
    EXPECT_EQ(log.take(), edit(4, {0.55f}));  // the drag's edit ended
    const KitCounts counts = kitCounts();
    EXPECT_EQ(counts[KitResource::window].live(), baseline[int(KitResource::window)]);
    EXPECT_EQ(counts[KitResource::timer].live(), baseline[int(KitResource::timer)]);
    EXPECT_EQ(counts[KitResource::deviceContext].live(), baseline[int(KitResource::deviceContext)]);
    EXPECT_EQ(counts[KitResource::bitmap].live(), baseline[int(KitResource::bitmap)] + 3);  // the views' own

    log.hooks = 0;
    pump(100);
    EXPECT_EQ(log.hooks, 0);  // the timer went with the window
    knob->setValue(0.9f);
    frame->idle();
    frame->invalid();
    CDrawContext* context = frame->createDrawContext();
    context->fillRect(CRect(0, 0, 10, 10));
    context->forget();
    // TearDown deletes the frame: every count back to where it was.
}

TEST_F(Win32Frame, AHundredOpeningsLeaveNothingBehind)
{
    DestroyWindow(host);
    host = nullptr;
    for (int i = 0; i < 100; ++i) {
        host = makeHostWindow();
        build();
        knob->setValue(float(i % 10) / 10.0f);
        frame->idle();
        SendMessageA(frameWindow(), WM_LBUTTONDOWN, MK_LBUTTON, at(160, 95));
        SendMessageA(frameWindow(), WM_LBUTTONUP, 0, at(160, 95));
        CDrawContext* context = frame->createDrawContext();
        context->drawString("x", CRect(0, 0, 20, 20));
        context->forget();
        if (i % 2 == 1) {
            DestroyWindow(host);  // every other time the host destroys the parent first
            host = nullptr;
        }
        delete frame;
        frame = nullptr;
        if (host != nullptr)
            DestroyWindow(host);
        host = nullptr;
        ASSERT_EQ(liveCounts(), baseline) << "after opening " << i;
    }
    EXPECT_EQ(log.take().size(), 100u * 5u);  // the two begins, the value, the two ends of each click
}
