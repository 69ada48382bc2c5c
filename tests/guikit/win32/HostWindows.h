#pragma once
// The windows a host gives a plug-in's editor, for window tests under Wine:
// one top-level window, made once on a desktop of the test's own (so that
// window tests running side by side never meet), and child windows of it as
// the editor's parent windows; and a message pump.

#include <cstdio>

#include <windows.h>

namespace kittest::windows {

inline LRESULT CALLBACK hostProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProcA(w, m, wp, lp);
}

// The host's top-level window, made once, on a desktop of the test's own so
// that window tests running side by side never meet.
inline HWND topLevelWindow()
{
    static HWND top = [] {
        char name[64];
        std::snprintf(name, sizeof name, "zen-window-test-%lu", GetCurrentProcessId());
        HDESK desktop = CreateDesktopA(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        if (desktop == nullptr || !SetThreadDesktop(desktop))
            std::fprintf(stderr, "window test: no desktop of its own (error %lu)\n", GetLastError());
        WNDCLASSA wc{};
        wc.lpfnWndProc = hostProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "ZenTestHost";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        RegisterClassA(&wc);
        HWND w = CreateWindowExA(0, "ZenTestHost", "window test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40,
                                 400, 300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (w == nullptr)
            std::fprintf(stderr, "window test: no top-level window (error %lu)\n", GetLastError());
        UpdateWindow(w);
        return w;
    }();
    return top;
}

// The parent window a host gives the editor: a child of its own window.
inline HWND makeHostWindow(int clientWidth = 320, int clientHeight = 200)
{
    HWND w = CreateWindowExA(0, "ZenTestHost", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, clientWidth,
                             clientHeight, topLevelWindow(), nullptr, GetModuleHandleA(nullptr), nullptr);
    if (w == nullptr)
        std::fprintf(stderr, "window test: no host window (error %lu)\n", GetLastError());
    UpdateWindow(w);
    return w;
}

// Runs the thread's messages for about ms milliseconds.
inline void pump(DWORD ms)
{
    const DWORD start = GetTickCount();
    do {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (GetTickCount() - start < ms);
}

}  // namespace kittest::windows
