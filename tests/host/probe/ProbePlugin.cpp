// A test plug-in for `zhost edit` and the window harness (a fixture of the
// tests, not a product). Its editor paints the background bitmap in a plain
// Win32 child window and reports everything that reaches it as automation,
// so the host's log shows it: a press as begin-edit, automate, end-edit on
// release; double-clicks, right presses, the wheel, keys, the end of its
// window, and at close how often it idled and where the blocks ran.

#include "platform/win32/DllModule.h"
#include "resources/BitmapIds.h"
#include "vst/AEffEditor.h"
#include "vst/AudioEffectX.h"

#include <windows.h>
#include <windowsx.h>

#include <atomic>

namespace {

// Report indices; a value is a pixel count or key code divided by 1000.
enum Report : VstInt32 {
    kPressX = 0,
    kPressY = 1,
    kPressFlags = 2,  // the MK_ flags of the press
    kDoubleClickX = 3,
    kRightPressX = 4,
    kWheel = 5,       // the wheel delta / 1200: +0.1 a notch away from the user
    kWindowKey = 6,   // WM_KEYDOWN in the editor's window
    kDragX = 7,
    kReleaseX = 8,
    kHostKey = 9,     // effEditKeyDown's character
    kWindowGone = 10, // WM_DESTROY of the editor's window
    kIdleCount = 11,  // at close
    kBlockCount = 12, // at close, blocks / 1000000
    kAudioApart = 13, // at close: 1 when the blocks ran on a thread of their own
    kNoteCount = 14,  // at close: the note-ons that arrived
};

constexpr int kWidth = 775;
constexpr int kHeight = 362;
constexpr char kWindowClass[] = "zhostProbeEditor";

class ProbeEffect;

class ProbeEditor : public AEffEditor {
public:
    explicit ProbeEditor(AudioEffect* effect) : AEffEditor(effect) {}

    // GUI thread.
    bool getRect(ERect** rect) override
    {
        *rect = &rect_;
        return true;
    }
    bool open(void* parent) override;
    void close() override;
    void idle() override { ++idles_; }

    void report(VstInt32 what, double value) { effect->setParameterAutomated(what, float(value / 1000.0)); }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    ERect rect_{0, 0, kHeight, kWidth};
    HWND window_ = nullptr;
    HBITMAP background_ = nullptr;
    int idles_ = 0;
    bool pressed_ = false;
};

class ProbeEffect : public AudioEffectX {
public:
    explicit ProbeEffect(audioMasterCallback master) : AudioEffectX(master, 0, 16)
    {
        setNumInputs(0);
        setNumOutputs(2);
        canProcessReplacing();
        isSynth();
        setUniqueID(0x5A685072);  // 'ZhPr'
        new ProbeEditor(this);
    }

    // Any thread: the values are the host's, stored for it to read back.
    void setParameter(VstInt32 index, float value) override
    {
        if (index >= 0 && index < 16)
            values_[index].store(value, std::memory_order_relaxed);
    }
    float getParameter(VstInt32 index) override
    {
        return index >= 0 && index < 16 ? values_[index].load(std::memory_order_relaxed) : 0.0f;
    }

    // Audio thread: silence, counted.
    void processReplacing(float**, float** outputs, VstInt32 frames) override
    {
        for (VstInt32 i = 0; i < frames; ++i)
            outputs[0][i] = outputs[1][i] = 0.0f;
        audioThread_.store(GetCurrentThreadId(), std::memory_order_relaxed);
        blocks_.fetch_add(1, std::memory_order_relaxed);
    }

    // Dispatcher thread; effEditKeyDown is reported, everything else is the layer's.
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override
    {
        if (opcode == VstInt32(EffOp::editKeyDown)) {
            static_cast<ProbeEditor*>(editor)->report(kHostKey, index);
            return 1;
        }
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }

    // Audio thread.
    VstInt32 processEvents(VstEvents* events) override
    {
        for (VstInt32 i = 0; events != nullptr && i < events->numEvents; ++i) {
            const auto* e = reinterpret_cast<const VstMidiEvent*>(events->events[i]);
            if (e->type == kVstMidiType && (e->midiData[0] & 0xF0) == 0x90 && e->midiData[2] != 0)
                notes_.fetch_add(1, std::memory_order_relaxed);
        }
        return 1;
    }

    long blocks() const { return blocks_.load(std::memory_order_relaxed); }
    long notes() const { return notes_.load(std::memory_order_relaxed); }
    DWORD audioThread() const { return audioThread_.load(std::memory_order_relaxed); }

private:
    std::atomic<float> values_[16] = {};
    std::atomic<long> blocks_{0};       // written by the audio thread, read at close
    std::atomic<DWORD> audioThread_{0}; // the same
    std::atomic<long> notes_{0};        // the same
};

bool ProbeEditor::open(void* parent)
{
    AEffEditor::open(parent);
    const HINSTANCE module = platform::win32::moduleHandle();
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = module;
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    wc.lpszClassName = kWindowClass;
    RegisterClassA(&wc);  // fails harmlessly once registered
    background_ = HBITMAP(LoadImageA(module, MAKEINTRESOURCEA(resources::kBackgroundBitmap), IMAGE_BITMAP, 0, 0,
                                     LR_CREATEDIBSECTION));
    window_ = CreateWindowExA(0, kWindowClass, "probe", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight,
                              HWND(parent), nullptr, module, this);
    return window_ != nullptr;
}

void ProbeEditor::close()
{
    auto* fx = static_cast<ProbeEffect*>(effect);
    report(kIdleCount, idles_);
    report(kBlockCount, double(fx->blocks()) / 1000.0);
    report(kAudioApart, fx->audioThread() != 0 && fx->audioThread() != GetCurrentThreadId() ? 1000.0 : 0.0);
    report(kNoteCount, double(fx->notes()));
    // A host may have destroyed the window with its parent already: the
    // handle went with WM_DESTROY, and nothing touches it.
    if (window_ != nullptr)
        DestroyWindow(window_);
    if (background_ != nullptr)
        DeleteObject(background_);
    background_ = nullptr;
    idles_ = 0;
    AEffEditor::close();
}

LRESULT CALLBACK ProbeEditor::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, LONG_PTR(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<ProbeEditor*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self == nullptr || self->window_ != hwnd)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

LRESULT ProbeEditor::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window_, &ps);
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, background_);
        BitBlt(dc, 0, 0, kWidth, kHeight, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
        EndPaint(window_, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetFocus(window_);
        SetCapture(window_);
        pressed_ = true;
        effect->beginEdit(kPressX);
        report(kPressX, x);
        report(kPressY, y);
        report(kPressFlags, double(wParam));
        return 0;
    case WM_MOUSEMOVE:
        if (pressed_)
            report(kDragX, x);
        return 0;
    case WM_LBUTTONUP:
        if (pressed_) {
            pressed_ = false;
            ReleaseCapture();
            report(kReleaseX, x);
            effect->endEdit(kPressX);
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        effect->beginEdit(kDoubleClickX);
        report(kDoubleClickX, x);
        effect->endEdit(kDoubleClickX);
        return 0;
    case WM_RBUTTONDOWN:
        report(kRightPressX, x);
        return 0;
    case WM_MOUSEWHEEL:
        report(kWheel, GET_WHEEL_DELTA_WPARAM(wParam) / 1.2);
        return 0;
    case WM_KEYDOWN:
        report(kWindowKey, double(wParam));
        return 0;
    case WM_DESTROY:
        window_ = nullptr;
        report(kWindowGone, 1000.0);
        return 0;
    default:
        return DefWindowProcA(window_, message, wParam, lParam);
    }
}

}  // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new ProbeEffect(audioMaster);
}
