/*
 * Runs a plug-in's editor in a host window on the GUI thread while an audio thread renders the
 * same effect. run() sets up the effect, starts the audio, opens the editor and dispatches
 * messages until quit() posts WM_QUIT. Timers and stdin lines reach a hidden control window;
 * commands that are due gather in pending_, and runPending hands them to execute one after
 * another. busy_ keeps that from nesting, and quitting_ stops it.
 */
#include "host/win32/EditSession.h"

#include "host/win32/PatternListProbe.h"
#include "host/WavWriter.h"

#include <iostream>
#include <thread>

namespace {

constexpr char kParentClass[] = "zhostEditParent";
constexpr char kControlClass[] = "zhostEditControl";
constexpr char kWindowTitle[] = "zhost edit";

// The timers are set on the control window, not the parent, so they keep firing while the editor
// is closed or its parent destroyed.
constexpr UINT_PTR kIdleTimer = 1;
constexpr UINT_PTR kScriptTimer = 2;
constexpr UINT_PTR kStopTimer = 3;
constexpr UINT_PTR kDeferredCloseTimer = 4;
constexpr UINT kLineMessage = WM_APP + 1;   // lParam: a std::string* from the stdin reader
constexpr UINT kStdinEndMessage = WM_APP + 2;
constexpr UINT kDeferredCloseMs = 20;       // hosts that destroy their window first
// The centre of the instrument's play switch in its editor.
constexpr int kPlaySwitchX = 622;
constexpr int kPlaySwitchY = 306;

// Ends the process at once with code 3, so neither the teardown nor the recording follows a crash.
LONG WINAPI reportCrash(EXCEPTION_POINTERS* info)
{
    hostlog::line("edit: crashed with exception 0x%08lx", info->ExceptionRecord->ExceptionCode);
    ExitProcess(3);
}

}  // namespace

// A top-level window can get messages before WM_NCCREATE; for those this returns null, which is
// why the window procedures check self.
EditSession* EditSession::of(HWND hwnd, UINT message, LPARAM lParam)
{
    // Both windows are made with the session as their creation parameter.
    if (message == WM_NCCREATE)
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, LONG_PTR(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    return reinterpret_cast<EditSession*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

// WM_CLOSE does not reach DefWindowProcA, which would destroy the window at once: run() closes the
// editor first, after the message loop ends. WM_DESTROY clears parent_, so the other methods see
// that the window is gone.
LRESULT CALLBACK EditSession::parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    EditSession* self = of(hwnd, message, lParam);
    switch (message) {
    case WM_CLOSE:  // someone closed the host window: the session ends
        if (self != nullptr)
            self->quit(0);
        return 0;
    case WM_DESTROY:
        if (self != nullptr && self->parent_ == hwnd)
            self->parent_ = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK EditSession::controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    EditSession* self = of(hwnd, message, lParam);
    switch (message) {
    case WM_TIMER:
        if (self == nullptr)
            return 0;
        if (wParam == kIdleTimer)
            self->idle();
        else if (wParam == kScriptTimer)
            self->onScriptTimer();
        else if (wParam == kStopTimer)
            self->quit(0);
        else if (wParam == kDeferredCloseTimer) {
            // Timers repeat until killed, and this close must happen once.
            KillTimer(hwnd, kDeferredCloseTimer);
            if (self->editorOpen_)
                self->closeEditor();
        }
        return 0;
    case kLineMessage: {
        // Takes over the string the stdin thread allocated, so it is freed on each way out of this
        // case.
        std::unique_ptr<std::string> line(reinterpret_cast<std::string*>(lParam));
        if (self == nullptr)
            return 0;
        EditCommand command;
        std::string error;
        if (!parseEditCommand(*line, false, command, error))
            hostlog::line("edit: error: %s", error.c_str());
        else if (!command.name.empty() && command.atMs >= 0.0 && self->ready_)
            self->enqueue(command);  // timed: joins the script
        else if (!command.name.empty()) {
            self->pending_.push_back(command);
            self->runPending();
        }
        return 0;
    }
    case kStdinEndMessage:
        if (self != nullptr)
            self->quit(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void EditSession::registerClasses()
{
    WNDCLASSA parent{};
    parent.lpfnWndProc = parentProc;
    parent.hInstance = instance_;
    parent.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    parent.hbrBackground = HBRUSH(GetStockObject(GRAY_BRUSH));
    parent.lpszClassName = kParentClass;
    RegisterClassA(&parent);
    WNDCLASSA control{};
    control.lpfnWndProc = controlProc;
    control.hInstance = instance_;
    control.lpszClassName = kControlClass;
    RegisterClassA(&control);
}

// Creates the parent, opens the editor in it and shows it. With openBeforeRect the parent starts
// at 100x100 and takes the editor's size after the open. On failure, whatever was made stays for
// closeEditor to take down.
bool EditSession::openEditor()
{
    auto rectSize = [this](int& width, int& height) {
        ERect* rect = nullptr;
        fx_.call(EffOp::editGetRect, 0, 0, &rect);
        if (rect == nullptr)
            return false;
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        return width > 0 && height > 0;
    };
    int width = 0, height = 0;
    if (!options_.openBeforeRect && !rectSize(width, height)) {
        hostlog::line("edit: error: effEditGetRect gave no size");
        return false;
    }
    // A popup without caption or border, so the client area is the window.
    parent_ = CreateWindowExA(0, kParentClass, kWindowTitle, WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                              width > 0 ? width : 100, height > 0 ? height : 100, nullptr, nullptr, instance_,
                              this);
    if (parent_ == nullptr) {
        hostlog::line("edit: error: no window (error %lu)", GetLastError());
        return false;
    }
    const VstIntPtr opened = fx_.call(EffOp::editOpen, 0, 0, parent_);
    // Set whatever the effect answered, and before the late size check can fail, so that
    // closeEditor still sends the matching editClose.
    editorOpen_ = true;
    if (opened == 0)
        hostlog::line("edit: effEditOpen answered 0");
    if (options_.openBeforeRect) {
        if (!rectSize(width, height)) {
            hostlog::line("edit: error: effEditGetRect gave no size");
            return false;
        }
        SetWindowPos(parent_, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    hostlog::line("edit: open %dx%d", width, height);
    ShowWindow(parent_, SW_SHOWNORMAL);
    UpdateWindow(parent_);
    fx_.call(EffOp::editIdle);
    hostlog::line("edit: ready");
    return true;
}

// Also works when the editor or parent is already gone. Killing the timer keeps an earlier
// destroy-parent from closing an editor opened later. editClose goes out before DestroyWindow,
// while the parent that the editor was given still exists.
void EditSession::closeEditor()
{
    KillTimer(control_, kDeferredCloseTimer);
    if (editorOpen_) {
        fx_.call(EffOp::editClose);
        editorOpen_ = false;
        hostlog::line("edit: closed");
    }
    if (parent_ != nullptr)
        DestroyWindow(parent_);
    parent_ = nullptr;
}

// Reverses closeEditor's order: the window and its children go first, and editClose follows about
// 20 ms later. editorOpen_ stays true in between, so an open command in that gap closes the old
// editor first.
void EditSession::destroyParent()
{
    if (parent_ != nullptr)
        DestroyWindow(parent_);
    parent_ = nullptr;
    hostlog::line("edit: parent destroyed");
    SetTimer(control_, kDeferredCloseTimer, kDeferredCloseMs, nullptr);
}

bool EditSession::resizeParent(int width, int height)
{
    if (parent_ == nullptr || width <= 0 || height <= 0)
        return false;
    return SetWindowPos(parent_, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE) != 0;
}

// x and y are client coordinates of the parent. SendMessageA returns once the message is handled,
// so the click is complete on return.
void EditSession::clickEditor(int x, int y)
{
    if (parent_ == nullptr)
        return;
    POINT at{x, y};
    HWND target = parent_;
    // Down to the innermost child window under the point, as the mouse finds it.
    for (;;) {
        // Finds direct children, hence the loop. It gives the target itself when no child lies
        // there, and null for a point outside.
        HWND child = ChildWindowFromPointEx(target, at, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
        if (child == nullptr || child == target)
            break;
        MapWindowPoints(target, child, &at, 1);
        target = child;
    }
    SendMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageA(target, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

// Call after audio_->stop(), when the buffers no longer grow. A failed write sets exit code 1 and
// lets the teardown go on.
void EditSession::writeRecording()
{
    if (options_.recordPath.empty() || audio_ == nullptr)
        return;
    const std::vector<float>& left = audio_->recordedLeft();
    if (writeWav16Stereo(options_.recordPath, options_.sampleRate, left, audio_->recordedRight()))
        hostlog::line("edit: recorded %lu frames to %s", static_cast<unsigned long>(left.size()),
                      options_.recordPath.c_str());
    else {
        hostlog::line("edit: error: cannot write %s", options_.recordPath.c_str());
        exitCode_ = 1;
    }
}

void EditSession::idle()
{
    // No idle for an editor whose window has gone (it is about to be closed).
    if (editorOpen_ && parent_ != nullptr && !busy_)
        fx_.call(EffOp::editIdle);
}

double EditSession::msSinceReady() const
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - readyAt_).count();
}

// Keeps the waiting part of script_ in time order and leaves entries before nextScript_ alone.
// Equal times keep arrival order: with 100, 200 and 300 waiting, a new 200 goes just before 300.
// The timer is armed again because the new entry may be the earliest.
void EditSession::enqueue(const EditCommand& command)
{
    auto at = script_.begin() + long(nextScript_);
    while (at != script_.end() && at->atMs <= command.atMs)
        ++at;
    script_.insert(at, command);
    armScriptTimer();
}

// Arms the timer for the next waiting entry. An overdue one waits 1 ms, as a negative number must
// not be cast to UINT. If the timer fires early, onScriptTimer finds nothing due and arms it
// again.
void EditSession::armScriptTimer()
{
    KillTimer(control_, kScriptTimer);
    if (nextScript_ >= script_.size())
        return;
    const double wait = script_[nextScript_].atMs - msSinceReady();
    SetTimer(control_, kScriptTimer, UINT(wait > 1.0 ? wait : 1.0), nullptr);
}

void EditSession::onScriptTimer()
{
    const double now = msSinceReady();
    while (nextScript_ < script_.size() && script_[nextScript_].atMs <= now)
        pending_.push_back(script_[nextScript_++]);
    // Armed before the commands run: if one of them pumps messages, the next timer can fire, and
    // its nested call just adds to pending_.
    armScriptTimer();
    runPending();
}

void EditSession::runPending()
{
    // One command at a time: a command that pumps messages (reopen) lets
    // timers fire, and their commands wait for it.
    if (busy_)
        return;
    busy_ = true;
    while (!pending_.empty() && !quitting_) {
        // Copied and removed first, since messages pumped inside execute may append to pending_.
        // Commands left when quitting_ is set do not run.
        const EditCommand command = pending_.front();
        pending_.pop_front();
        execute(command);
    }
    busy_ = false;
}

void EditSession::pumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // PeekMessageA has removed WM_QUIT; posting it again lets the loop in run() see it and
            // end.
            PostQuitMessage(int(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Runs one command on the GUI thread. automate calls the effect directly from here, while
// audio-automate and midi are posted to the audio thread. The closing log line comes after failed
// commands too, so a reader of the log can wait for it.
void EditSession::execute(const EditCommand& c)
{
    const std::string& n = c.name;
    AEffect* e = fx_.get();
    // Missing arguments read as 0: midi with two numbers sends 0 as its third byte.
    auto arg = [&c](size_t i) { return i < c.args.size() ? c.args[i] : 0.0; };
    if (n == "automate")
        e->setParameter(e, int(arg(0)), float(arg(1)));
    else if (n == "audio-automate" || n == "midi") {
        AudioCommand a;
        if (n == "midi") {
            a.kind = AudioCommand::Kind::midi;
            for (int i = 0; i < 3; ++i)
                a.bytes[i] = uint8_t(int(arg(size_t(i))) & 0xFF);
        }
        else {
            a.index = int(arg(0));
            a.value = float(arg(1));
        }
        if (!audio_->post(a))
            hostlog::line("edit: error: the audio queue is full");
    }
    else if (n == "params") {
        std::string line = "params:";
        char value[32];
        for (VstInt32 i = 0; i < e->numParams; ++i) {
            std::snprintf(value, sizeof value, " %.6f", double(e->getParameter(e, i)));
            line += value;
        }
        hostlog::line("%s", line.c_str());
    }
    else if (n == "close")
        closeEditor();
    else if (n == "open") {
        if (editorOpen_)
            closeEditor();
        if (!openEditor())
            exitCode_ = 1;
    }
    else if (n == "reopen") {
        // Pumping after the close and after the open lets their messages be handled before the
        // next step. A quit delivered that way ends the loop through quitting_. A missing count
        // makes no rounds.
        for (int i = 0; i < int(arg(0)) && !quitting_; ++i) {
            closeEditor();
            pumpMessages();
            if (!openEditor()) {
                exitCode_ = 1;
                break;
            }
            pumpMessages();
        }
    }
    else if (n == "destroy-parent")
        destroyParent();
    else if (n == "key" || n == "keyup") {
        const EffOp op = n == "key" ? EffOp::editKeyDown : EffOp::editKeyUp;
        const VstIntPtr answer = fx_.call(op, VstInt32(arg(0)), VstIntPtr(arg(1)), nullptr, float(arg(2)));
        hostlog::line("edit: %s %d %d %d answered %d", n == "key" ? "keyDown" : "keyUp", int(arg(0)),
                      int(arg(1)), int(arg(2)), int(answer));
    }
    else if (n == "knob-mode")
        fx_.call(EffOp::setEditKnobMode, 0, VstIntPtr(arg(0)));
    else if (n == "idle") {
        options_.idleMs = int(arg(0));
        KillTimer(control_, kIdleTimer);
        if (options_.idleMs > 0)
            SetTimer(control_, kIdleTimer, UINT(options_.idleMs), nullptr);
    }
    else if (n == "list")
        logPatternList(parent_);
    else if (n == "list-click") {
        if (!clickPatternListItem(parent_, c.textArg))
            hostlog::line("edit: error: the list has no item %s", c.textArg.c_str());
    }
    else if (n == "list-insert") {
        if (!insertPatternListItem(parent_, c.textArg))
            hostlog::line("edit: error: no pattern list");
    }
    else if (n == "play")
        clickEditor(kPlaySwitchX, kPlaySwitchY);
    else if (n == "quit")
        quit(exitCode_);
    hostlog::line("edit: done %s", c.text.c_str());
}

// The first call wins, and an earlier failure outranks its code: with exitCode_ 1 from a failed
// open, quit(0) still posts 1.
void EditSession::quit(int code)
{
    if (quitting_)
        return;
    quitting_ = true;
    if (exitCode_ == 0)
        exitCode_ = code;
    PostQuitMessage(exitCode_);
}

// Returns 1 directly while nothing has been started. Once the audio thread has been created,
// failures set exitCode_, skip the message loop and share the teardown below.
int EditSession::run()
{
    if (!fx_.valid()) {
        hostlog::line("error: the plug-in made no effect");
        return 1;
    }
    if ((fx_.get()->flags & effFlags::hasEditor) == 0) {
        hostlog::line("error: the plug-in has no editor");
        return 1;
    }
    if (!options_.midiPath.empty()) {
        std::string error;
        if (!readSmfFile(options_.midiPath, options_.tempo, song_, error)) {
            hostlog::line("error: %s", error.c_str());
            return 1;
        }
    }
    HostEffect::markGuiThread();
    registerClasses();

    control_ = CreateWindowExA(0, kControlClass, "zhost edit control", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               instance_, this);

    // The dispatcher (this, the GUI thread) sets the effect up; then the
    // audio thread renders while the editor opens, idles and closes.
    fx_.start(options_.sampleRate, options_.blockSize);
    for (const auto& [index, value] : options_.parameters)
        fx_.get()->setParameter(fx_.get(), index, value);
    AudioThread::Options audio;
    audio.sampleRate = options_.sampleRate;
    audio.blockSize = options_.blockSize;
    audio.tempo = options_.tempo;
    audio.song = options_.midiPath.empty() ? nullptr : &song_;
    audio.record = !options_.recordPath.empty();
    // The audio starts before the editor opens and the stop timer after it, so the thread runs
    // longer than seconds. A session of 10 seconds passes 15 here.
    if (options_.seconds > 0.0)
        audio.recordSeconds = options_.seconds + 5.0;
    audio_ = std::make_unique<AudioThread>(fx_, audio);
    if (!audio_->start()) {
        hostlog::line("error: the audio thread rendered no block");
        exitCode_ = 1;
    }
    else if (!openEditor())
        exitCode_ = 1;
    else if (options_.dropTarget && (dropTarget_ = DropTargetWindow::create(instance_)) == nullptr)
        exitCode_ = 1;  // after the editor's window: its desktop stands by then
    else {
        ready_ = true;
        readyAt_ = std::chrono::steady_clock::now();
        if (options_.idleMs > 0)
            SetTimer(control_, kIdleTimer, UINT(options_.idleMs), nullptr);
        if (options_.seconds > 0.0)
            SetTimer(control_, kStopTimer, UINT(options_.seconds * 1000.0), nullptr);
        armScriptTimer();
        if (options_.readStdin) {
            // A copy of the handle instead of this, because the detached thread may outlive the
            // session.
            HWND control = control_;
            std::thread([control] {
                for (std::string line; std::getline(std::cin, line);)
                    PostMessageA(control, kLineMessage, 0, LPARAM(new std::string(line)));
                PostMessageA(control, kStdinEndMessage, 0, 0);
            }).detach();  // blocked in a read until stdin ends; the process exit ends it
        }
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // The editor closes while the audio still renders. The thread must stop before the recording
    // is read and before the effect is stopped and closed.
    KillTimer(control_, kIdleTimer);
    closeEditor();
    audio_->stop();
    writeRecording();
    fx_.stop();
    fx_.close();
    hostlog::line("edit: finished after %ld blocks", audio_->blocks());
    DestroyWindow(control_);
    dropTarget_.reset();
    return exitCode_;
}

// Returns 2 with the usage for bad options, 1 when the script or desktop cannot be used, and
// otherwise the session's exit code.
int runEdit(PluginEntryProc entry, int argc, char** argv)
{
    EditOptions options;
    if (!parseEditOptions(argc, argv, options)) {
        std::fputs(kEditUsage, stdout);
        return 2;
    }
    std::vector<EditCommand> script;
    std::string error;
    if (!options.scriptPath.empty() && !readEditScript(options.scriptPath, script, error)) {
        hostlog::line("error: %s", error.c_str());
        return 1;
    }
    SetUnhandledExceptionFilter(reportCrash);
    if (!options.desktop.empty()) {
        // Keyboard input goes to the foreground window of a desktop: sessions
        // that run side by side each need one of their own.
        HDESK desktop = CreateDesktopA(options.desktop.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        // SetThreadDesktop fails once the thread owns windows, so this comes before the session
        // makes its own.
        if (desktop == nullptr || !SetThreadDesktop(desktop)) {
            hostlog::line("error: no desktop %s (error %lu)", options.desktop.c_str(), GetLastError());
            return 1;
        }
    }
    EditSession session(entry, options, std::move(script));
    return session.run();
}
