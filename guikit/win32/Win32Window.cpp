/*
 * Turns Win32 messages into calls on the frame and the frame's drawing into pixels on the screen.
 * windowProc finds the object through the window's user data, and handle() dispatches painting,
 * mouse, wheel, keys and the timer. Painting and WindowContext share one back buffer, made on
 * first use. releaseWindowResources is the common teardown: WM_DESTROY runs it while the handle is
 * still valid, and the destructor runs it again for whatever is left. The window class is counted
 * over all threads, the wheel hook per thread, so a window must be destroyed on the thread that
 * made it.
 */
#include "guikit/win32/Win32Window.h"

#include "guikit/CFrame.h"
#include "guikit/KitCounters.h"
#include "platform/win32/DllModule.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include <ole2.h>
#include <windowsx.h>

namespace VSTGUI {

namespace backend {

// The object comes back even when no system window could be made; systemWindow() is then null and
// the drawing calls do nothing.
FrameWindow* createFrameWindow(CFrame& frame, const CRect& size, void* parentWindow)
{
    return new win32::Win32Window(frame, size, static_cast<HWND>(parentWindow));
}

}  // namespace backend

namespace win32 {

// A context on the window's back buffer (CFrame::createDrawContext): what it
// draws reaches the screen when it is forgotten.
class WindowContext : public CDrawContext {
public:
    // Takes the surface as it stands, so ensureBackBuffer() must have succeeded first. Registering
    // with the window lets it detach this context if the buffer goes away earlier.
    WindowContext(Win32Window* w, const CPoint& offset) : CDrawContext(w->surface, w, offset), owner(w)
    {
        owner->contexts.push_back(this);
    }
    ~WindowContext() override
    {
        if (owner == nullptr)
            return;
        // Text still batched in GDI has to land in the buffer before the touched part is copied to
        // the screen.
        owner->sync();
        owner->showContext(getTouchedPixels());
        auto& all = owner->contexts;
        // Leaves the list, or releaseWindowResources would later call detach() on a deleted
        // context.
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    // The back buffer goes before the context.
    void detach()
    {
        // With no owner the destructor returns at once and touches neither the window nor its
        // freed pixels.
        owner = nullptr;
        detachSurface();
    }

private:
    Win32Window* owner;
};

namespace {

const char kClassName[] = "ZendrasilKitFrame";

// The class is ours while any frame window may exist. GUI threads only.
std::mutex classLock;
// Counts Win32Window objects, including those that never got a system window, since the
// constructor and destructor call useClass and leaveClass unconditionally.
int classUsers = 0;
// Zero while the class is not registered; the constructor then makes no window and isFrameWindow
// answers false.
ATOM classAtom = 0;

void useClass(WNDPROC procedure)
{
    std::lock_guard<std::mutex> guard(classLock);
    if (classUsers++ > 0)
        return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // Without CS_DBLCLKS Windows would send a second plain press instead of the DBLCLK messages
    // that handle() turns into kDoubleClick.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    wc.hInstance = platform::win32::moduleHandle();
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    classAtom = RegisterClassExA(&wc);
    if (classAtom != 0)
        countCreated(KitResource::windowClass);
}

// Windows refuses to unregister a class that still has windows, so the destructor calls this only
// after DestroyWindow. The name and module must match those of the registration.
void leaveClass()
{
    std::lock_guard<std::mutex> guard(classLock);
    if (--classUsers > 0 || classAtom == 0)
        return;
    if (UnregisterClassA(kClassName, platform::win32::moduleHandle()))
        countDeleted(KitResource::windowClass);
    classAtom = 0;
}

// The wheel goes to the window with the keyboard focus, which is the
// host's; a hook per GUI thread hands it to our window under the mouse.
struct WheelHook {
    HHOOK hook = nullptr;
    int users = 0;
};
// The hook is installed for the current thread alone, so each GUI thread keeps its own handle and
// count, and hookWheel and unhookWheel must pair up on the same thread.
thread_local WheelHook wheelHook;

LRESULT CALLBACK wheelHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    // Only messages really taken from the queue are changed; one that is merely peeked at will
    // pass here again.
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        MSG* message = reinterpret_cast<MSG*>(lParam);
        if (message->message == WM_MOUSEWHEEL) {
            // Wheel messages carry signed screen coordinates, which are negative on a monitor left
            // of or above the primary one.
            const POINT p{GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam)};
            if (HWND target = Win32Window::wheelTarget(p))
                if (target != message->hwnd && !IsChild(target, message->hwnd))
                    message->hwnd = target;
        }
    }
    return CallNextHookEx(wheelHook.hook, code, wParam, lParam);
}

// The count rises only on success, so a caller that got false must not call unhookWheel; the
// window's hooked flag remembers which it was.
bool hookWheel()
{
    if (wheelHook.users == 0) {
        wheelHook.hook = SetWindowsHookExA(WH_GETMESSAGE, wheelHookProc, nullptr, GetCurrentThreadId());
        if (wheelHook.hook == nullptr)
            return false;
        countCreated(KitResource::hook);
    }
    ++wheelHook.users;
    return true;
}

void unhookWheel()
{
    if (--wheelHook.users > 0)
        return;
    if (wheelHook.hook != nullptr && UnhookWindowsHookEx(wheelHook.hook))
        countDeleted(KitResource::hook);
    wheelHook.hook = nullptr;
}

long modifiersOf(WPARAM keyState)
{
    long buttons = 0;
    if (keyState & MK_SHIFT)
        buttons |= kShift;
    if (keyState & MK_CONTROL)
        buttons |= kControl;
    // Mouse messages carry no Alt flag, so it is asked of the keyboard state, where a negative
    // value means the key is down.
    if (GetKeyState(VK_MENU) < 0)
        buttons |= kAlt;
    return buttons;
}

long buttonsOf(WPARAM keyState)
{
    long buttons = modifiersOf(keyState);
    if (keyState & MK_LBUTTON)
        buttons |= kLButton;
    if (keyState & MK_RBUTTON)
        buttons |= kRButton;
    if (keyState & MK_MBUTTON)
        buttons |= kMButton;
    return buttons;
}

VstKeyCode keyOf(WPARAM virtualKey)
{
    VstKeyCode key{};
    switch (virtualKey) {
    case VK_BACK: key.virt = vstKeys::back; break;
    case VK_TAB: key.virt = vstKeys::tab; break;
    case VK_RETURN: key.virt = vstKeys::enter; break;
    case VK_ESCAPE: key.virt = vstKeys::escape; break;
    case VK_SPACE: key.virt = vstKeys::space; break;
    case VK_END: key.virt = vstKeys::end; break;
    case VK_HOME: key.virt = vstKeys::home; break;
    case VK_LEFT: key.virt = vstKeys::left; break;
    case VK_UP: key.virt = vstKeys::up; break;
    case VK_RIGHT: key.virt = vstKeys::right; break;
    case VK_DOWN: key.virt = vstKeys::down; break;
    case VK_PRIOR: key.virt = vstKeys::pageUp; break;
    case VK_NEXT: key.virt = vstKeys::pageDown; break;
    default:
        // The mapping yields the unshifted character, with letters in upper case: the A key gives
        // 65, stored as 97. The mask drops the high bit that marks dead keys and keeps the value
        // in tolower's range. A key without a character gives 0.
        key.character = std::tolower(int(MapVirtualKeyA(UINT(virtualKey), MAPVK_VK_TO_CHAR) & 0xff));
        break;
    }
    if (GetKeyState(VK_SHIFT) < 0)
        key.modifier |= vstModifiers::shift;
    if (GetKeyState(VK_CONTROL) < 0)
        key.modifier |= vstModifiers::control;
    if (GetKeyState(VK_MENU) < 0)
        key.modifier |= vstModifiers::alternate;
    return key;
}

// The halves are signed: while the mouse is captured it can be left of or above the window, and a
// low word of 0xFFFB means x = -5.
CPoint pointOf(LPARAM lParam)
{
    return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

}  // namespace

// Each step that succeeds is recorded in a member, so the destructor undoes just those, also after
// an early return. The size is raised to at least 1 by 1 because a DIB section cannot be empty.
Win32Window::Win32Window(CFrame& f, const CRect& size, HWND parent)
    : frame(f), width(std::max(1, size.getWidth())), height(std::max(1, size.getHeight()))
{
    // The drag sources of the editor need OLE on this, the GUI thread.
    if (SUCCEEDED(OleInitialize(nullptr))) {
        // Success includes S_FALSE, meaning OLE was already initialized on this thread; that too
        // needs its own OleUninitialize.
        oleInitialized = true;
        countCreated(KitResource::ole);
    }
    useClass(windowProc);
    if (parent == nullptr || classAtom == 0)
        return;
    // The last argument hands this object to WM_NCCREATE, which arrives before the call returns.
    // WS_CLIPCHILDREN keeps the frame's painting off child windows laid over it.
    window = CreateWindowExA(0, kClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                             size.left, size.top, width, height, parent, nullptr,
                             platform::win32::moduleHandle(), this);
    if (window == nullptr)
        return;
    if (SetTimer(window, kTimerId, kTimerMs, nullptr) != 0) {
        timer = true;
        countCreated(KitResource::timer);
    }
    hooked = hookWheel();
}

Win32Window::~Win32Window()
{
    // Must be set before DestroyWindow, which runs WM_DESTROY inside the call; handle() would
    // otherwise report the loss to a frame that is itself being destroyed.
    frameGoing = true;
    if (window != nullptr)
        DestroyWindow(window);  // WM_DESTROY releases the window's resources
    // Covers a window that was never made or went earlier with its parent. Whatever WM_DESTROY
    // already released has been reset, so nothing is released twice.
    releaseWindowResources();
    if (hooked)
        unhookWheel();
    leaveClass();
    if (oleInitialized) {
        OleUninitialize();
        countDeleted(KitResource::ole);
    }
}

// Messages that come before WM_NCCREATE find no object and get default handling. So do those after
// WM_DESTROY, when the object's window member is already null.
LRESULT CALLBACK Win32Window::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // Set here and not only from CreateWindowExA's result, because handle() needs the handle
        // for messages sent during creation.
        self->window = hwnd;
        countCreated(KitResource::window);
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        countDeleted(KitResource::window);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    if (self == nullptr || self->window != hwnd)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

// A case that returns has consumed the message; one that breaks, such as a key the frame did not
// want, goes on to DefWindowProcA.
LRESULT Win32Window::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        // Pending changes first; what they dirty joins this paint.
        frame.prepareToPaint();
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (dc != nullptr)
            paintInto(dc, ps.rcPaint);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: {
        // The caller supplies the device context and there is no update region, so the whole
        // client area is painted.
        frame.prepareToPaint();
        const RECT all{0, 0, width, height};
        paintInto(reinterpret_cast<HDC>(wParam), all);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the background as erased: the paint copies finished pixels over the area, and
        // clearing it first would flicker.
        return 1;
    case WM_LBUTTONDOWN:
        onMouseDown(kLButton, wParam, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        // The second press of a double-click is a press all the same.
        onMouseDown(kLButton | kDoubleClick, wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        onMouseDown(kRButton, wParam, lParam);
        return 0;
    case WM_RBUTTONDBLCLK:
        onMouseDown(kRButton | kDoubleClick, wParam, lParam);
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        // A middle double-click counts as a plain press, without kDoubleClick.
        onMouseDown(kMButton, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        onMouseUp(kLButton, wParam, lParam);
        return 0;
    case WM_RBUTTONUP:
        onMouseUp(kRButton, wParam, lParam);
        return 0;
    case WM_MBUTTONUP:
        onMouseUp(kMButton, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        frame.handleMouseMoved(pointOf(lParam), buttonsOf(wParam));
        return 0;
    case WM_CAPTURECHANGED:
        // lParam is the window that gains the capture. Only a gesture still open counts as lost;
        // releaseMouse() closes it before releasing, so the frame's own release is not reported
        // back.
        if (reinterpret_cast<HWND>(lParam) != window && gestureButton != 0) {
            gestureButton = 0;
            frame.handleCaptureLost();
        }
        return 0;
    case WM_MOUSEWHEEL: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // screen coordinates
        ScreenToClient(window, &p);
        // One notch is 120 units, so a fine wheel sending 60 gives 0.5; turning towards the user
        // gives negative values.
        const float notches = float(GET_WHEEL_DELTA_WPARAM(wParam)) / float(WHEEL_DELTA);
        frame.handleWheel(CPoint(p.x, p.y), notches, modifiersOf(GET_KEYSTATE_WPARAM(wParam)));
        return 0;
    }
    case WM_KEYDOWN: {
        VstKeyCode key = keyOf(wParam);
        if (frame.handleKeyDown(key) == 1)
            return 0;
        break;
    }
    case WM_KEYUP: {
        VstKeyCode key = keyOf(wParam);
        if (frame.handleKeyUp(key) == 1)
            return 0;
        break;
    }
    case WM_GETDLGCODE:
        // Inside a dialog the arrow keys would otherwise move the focus and not reach WM_KEYDOWN.
        return DLGC_WANTARROWS;
    case WM_TIMER:
        if (wParam == kTimerId) {
            frame.handleTimer();
            return 0;
        }
        break;
    case WM_DESTROY: {
        // With the host's parent window, or from our destructor.
        releaseWindowResources();
        // Cleared only after the release above, which needs the handle for KillTimer. From here on
        // invalidate(), paintNow() and captureMouse() do nothing.
        window = nullptr;
        gestureButton = 0;
        if (!frameGoing)
            frame.handleWindowDestroyed();
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void Win32Window::onMouseDown(long button, WPARAM wParam, LPARAM lParam)
{
    if (gestureButton != 0)
        return;  // a second button during a gesture belongs to it
    // Drops kDoubleClick, so that the plain button passed to onMouseUp compares equal; the frame
    // still receives the flag.
    gestureButton = button & (kLButton | kRButton | kMButton);
    frame.handleMouseDown(pointOf(lParam), buttonsOf(wParam) | button);
}

void Win32Window::onMouseUp(long button, WPARAM wParam, LPARAM lParam)
{
    if (gestureButton != button)
        return;
    // Closed before the frame is told, so that losing the capture from here on is no longer taken
    // for a broken gesture.
    gestureButton = 0;
    // In a button-up message wParam no longer contains the released button, so it is added by
    // hand.
    frame.handleMouseUp(pointOf(lParam), modifiersOf(wParam) | button);
}

void Win32Window::invalidate(const CRect& r)
{
    if (window == nullptr)
        return;
    const RECT rect{r.left, r.top, r.right, r.bottom};
    InvalidateRect(window, &rect, FALSE);
}

void Win32Window::paintNow()
{
    // Sends WM_PAINT straight to windowProc, and only if some part of the window is invalid.
    if (window != nullptr)
        UpdateWindow(window);
}

void Win32Window::captureMouse()
{
    if (window != nullptr && GetCapture() != window)
        SetCapture(window);
}

void Win32Window::releaseMouse()
{
    // Comes before ReleaseCapture, which sends WM_CAPTURECHANGED during the call.
    gestureButton = 0;
    if (window != nullptr && GetCapture() == window)
        ReleaseCapture();
}

bool Win32Window::ensureBackBuffer()
{
    if (memoryDC != nullptr)
        return true;
    if (window == nullptr)
        return false;
    memoryDC = CreateCompatibleDC(nullptr);
    if (memoryDC == nullptr)
        return false;
    countCreated(KitResource::deviceContext);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    backBuffer = CreateDIBSection(memoryDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (backBuffer == nullptr || bits == nullptr) {
        releaseWindowResources();
        return false;
    }
    countCreated(KitResource::bitmap);
    // The DC's original bitmap is kept because the buffer must be selected out again before it can
    // be deleted.
    oldBitmap = SelectObject(memoryDC, backBuffer);
    surface.bits = static_cast<uint8_t*>(bits);
    surface.width = width;
    surface.height = height;
    // At 4 bytes a pixel the rows need no padding: a width of 101 gives 404 bytes.
    surface.stride = long(width) * 4;
    surface.bytesPerPixel = 4;
    return true;
}

void Win32Window::releaseWindowResources()
{
    // Contexts are detached first, since the pixels they point to are freed below. detach() leaves
    // the list alone, so the loop may walk it.
    for (WindowContext* context : contexts)
        context->detach();
    contexts.clear();
    if (timer) {
        if (window != nullptr)
            KillTimer(window, kTimerId);
        timer = false;
        countDeleted(KitResource::timer);
    }
    if (window != nullptr && GetCapture() == window)
        ReleaseCapture();
    if (memoryDC != nullptr) {
        if (oldBitmap != nullptr)
            SelectObject(memoryDC, oldBitmap);
        oldBitmap = nullptr;
        DeleteDC(memoryDC);
        memoryDC = nullptr;
        countDeleted(KitResource::deviceContext);
    }
    if (backBuffer != nullptr) {
        DeleteObject(backBuffer);
        backBuffer = nullptr;
        countDeleted(KitResource::bitmap);
    }
    surface = Surface();
    for (const Font& f : fonts) {
        DeleteObject(f.handle);
        countDeleted(KitResource::font);
    }
    fonts.clear();
    gdiPending = false;
}

void Win32Window::paintInto(HDC target, const RECT& area)
{
    if (target == nullptr || !ensureBackBuffer())
        return;
    const CRect rect(area.left, area.top, area.right, area.bottom);
    {
        // The clip keeps drawing within the area about to be copied; the rest of the buffer keeps
        // its earlier pixels. The inner block ends the context before the copy.
        CDrawContext context(surface, this, CPoint());
        context.setClipRect(rect);
        frame.paint(&context, rect);
    }
    sync();
    BitBlt(target, rect.left, rect.top, rect.getWidth(), rect.getHeight(), memoryDC, rect.left, rect.top, SRCCOPY);
}

// Copies to the screen outside WM_PAINT, at the same coordinates as in the buffer, and leaves the
// window's update region as it is.
void Win32Window::showContext(const CRect& pixels)
{
    if (window == nullptr || memoryDC == nullptr || pixels.isEmpty())
        return;
    HDC dc = GetDC(window);
    if (dc == nullptr)
        return;
    countCreated(KitResource::deviceContext);
    BitBlt(dc, pixels.left, pixels.top, pixels.getWidth(), pixels.getHeight(), memoryDC, pixels.left, pixels.top,
           SRCCOPY);
    ReleaseDC(window, dc);
    countDeleted(KitResource::deviceContext);
}

CDrawContext* Win32Window::createDrawContext(const CPoint& offset)
{
    if (!ensureBackBuffer())
        return nullptr;
    return new WindowContext(this, offset);
}

// Fonts are made once per description and belong to the list until releaseWindowResources deletes
// them, so callers must not delete the handle.
HFONT Win32Window::fontFor(const CFontDesc& desc)
{
    for (const Font& f : fonts)
        if (f.desc == desc)
            return f.handle;
    // A negative height asks for the character height without internal leading; a size of 11 is
    // passed as -11.
    HFONT font = CreateFontA(-desc.size, 0, 0, 0, desc.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             VARIABLE_PITCH | FF_SWISS, "Tahoma");
    if (font == nullptr)
        return nullptr;
    countCreated(KitResource::font);
    fonts.push_back(Font{desc, font});
    return font;
}

void Win32Window::drawString(const char* text, const CRect& rect, const CRect& clip, const CFontDesc& desc,
                             const CColor& color, CHoriTxtAlign align)
{
    if (memoryDC == nullptr)
        return;
    HFONT font = fontFor(desc);
    if (font == nullptr)
        return;
    // Saving and restoring the DC undoes font, colour and clip together. Without it the clip could
    // only shrink from one text to the next.
    const int saved = SaveDC(memoryDC);
    IntersectClipRect(memoryDC, clip.left, clip.top, clip.right, clip.bottom);
    SelectObject(memoryDC, font);
    SetTextColor(memoryDC, RGB(color.red, color.green, color.blue));
    SetBkMode(memoryDC, TRANSPARENT);
    // A little air between the text and a frame at the sides.
    RECT r{rect.left + 2, rect.top, rect.right - 2, rect.bottom};
    // DT_VCENTER works only with DT_SINGLELINE; DT_NOPREFIX draws an ampersand as it is instead of
    // underlining the next letter.
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    format |= align == kLeftText ? DT_LEFT : align == kRightText ? DT_RIGHT : DT_CENTER;
    DrawTextA(memoryDC, text, -1, &r, format);
    RestoreDC(memoryDC, saved);
    gdiPending = true;
}

// GDI may hold drawing back in a batch, while the kit reads and writes the same pixels directly.
// The flag spares the flush when no text was drawn since the last one.
void Win32Window::sync()
{
    if (gdiPending) {
        GdiFlush();
        gdiPending = false;
    }
}

bool Win32Window::isFrameWindow(HWND hwnd)
{
    return hwnd != nullptr && classAtom != 0 && GetClassWord(hwnd, GCW_ATOM) == classAtom;
}

// Walks up the parents to see whether the point lies in a frame window, but returns the window
// directly under it: over a child list, the list gets the wheel and not the frame.
HWND Win32Window::wheelTarget(POINT screenPoint)
{
    HWND under = WindowFromPoint(screenPoint);
    for (HWND w = under; w != nullptr; w = GetParent(w))
        if (isFrameWindow(w))
            return under;
    return nullptr;
}

}  // namespace win32
}  // namespace VSTGUI
