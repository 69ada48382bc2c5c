#pragma once
// zhost edit: opens the plug-in's editor the way a Windows host does, in a
// top-level window of its own, while the host's audio thread renders blocks,
// and runs what a script or stdin asks (automation, reopening, a destroyed
// parent window, keys). Everything a test waits for is a log line:
//   edit: open WxH      edit: ready      edit: closed      edit: parent destroyed
//   edit: done COMMAND  edit: finished after N blocks      params: V0 ... V15
//   host: automate I V  host: beginEdit I  host: endEdit I  audio: automate I V
//   list: ... (PatternListProbe.h)   drop: ... (DropTarget.h)
//   edit: recorded N frames to FILE
// Everything here runs on the GUI thread, which is also the dispatcher.

#include "host/AudioThread.h"
#include "host/EditOptions.h"
#include "host/EditScript.h"
#include "host/HostEffect.h"
#include "host/SmfReader.h"
#include "host/win32/DropTarget.h"

#include <windows.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// Parses "edit [options]" (argv[0] is "edit"); returns the exit code.
int runEdit(PluginEntryProc entry, int argc, char** argv);

class EditSession {
public:
    // The effect is made here, on the dispatcher thread that then runs it.
    EditSession(PluginEntryProc entry, const EditOptions& options, std::vector<EditCommand> script)
        : options_(options), script_(std::move(script)), fx_(entry, &window_)
    {
        window_.sizeWindow = [this](int w, int h) { return resizeParent(w, h); };
    }

    // Sets the effect up, starts the audio thread, opens the editor and runs
    // the message loop until the session ends; returns the exit code.
    int run();

private:
    static EditSession* of(HWND hwnd, UINT message, LPARAM lParam);
    static LRESULT CALLBACK parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void registerClasses();

    bool openEditor();
    void closeEditor();
    void destroyParent();
    bool resizeParent(int width, int height);
    // A left click, press and release, on the window under (x, y) of the
    // editor, delivered as Windows delivers one.
    void clickEditor(int x, int y);
    void writeRecording();
    void idle();

    double msSinceReady() const;
    void armScriptTimer();
    void onScriptTimer();
    void enqueue(const EditCommand& command);
    void runPending();
    void execute(const EditCommand& command);
    void quit(int code);
    void pumpMessages();

    EditOptions options_;
    std::vector<EditCommand> script_;
    size_t nextScript_ = 0;
    std::deque<EditCommand> pending_;  // due, waiting for the command before them
    bool busy_ = false;
    bool quitting_ = false;
    int exitCode_ = 0;

    HostWindow window_;
    HostEffect fx_;
    SmfContents song_;
    std::unique_ptr<AudioThread> audio_;
    std::unique_ptr<DropTargetWindow> dropTarget_;
    HINSTANCE instance_ = GetModuleHandleA(nullptr);
    HWND control_ = nullptr;
    HWND parent_ = nullptr;
    bool editorOpen_ = false;
    bool ready_ = false;
    std::chrono::steady_clock::time_point readyAt_;
};
