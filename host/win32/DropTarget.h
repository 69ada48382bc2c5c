#pragma once
// zhost edit's drop target (--drop-target): a second top-level window that
// takes dropped files as a host's arrange window would, and logs what it
// receives, so that a test can drag the editor's DRAG - BOX onto it:
//   drop: window L T W H
//   drop: enter offered E          drop: leave
//   drop: format F aspect A index I tymed T   (each format offered, at the enter)
//   drop: offered E                drop: block N bytes
//   drop: header pFiles P pt X Y fNC F fWide W
//   drop: path N bytes HEX         drop: after the path HEX
//   drop: effect E                 drop: no file list (0xRESULT)
// It answers copy whenever the source offers copying. GUI thread.

#include <windows.h>

#include <memory>

class DropTargetWindow {
public:
    static constexpr int kLeft = 0;
    static constexpr int kTop = 420;
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;

    // Null when the window or its registration cannot be made.
    static std::unique_ptr<DropTargetWindow> create(HINSTANCE instance);
    ~DropTargetWindow();

private:
    class Target;
    DropTargetWindow() = default;

    HWND window_ = nullptr;
    Target* target_ = nullptr;
    bool oleInitialized_ = false;
};
