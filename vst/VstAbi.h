/*
 * Lays out in plain C++ the data that passes between a VST 2.4 host and a plug-in. The host calls
 * the exported entry point with its callback and gets back a pointer to an AEffect, whose function
 * pointers it then uses for audio, parameters and commands. Commands travel as opcode numbers in
 * both directions, to the plug-in through the record's dispatcher and to the host through the
 * callback. Since each side is compiled separately, field order, field widths and numeric values
 * are fixed, and the assertions near the end stop the build when a checked layout shifts.
 */
#pragma once
// The VST 2.4 binary interface: the records and numbers that a plug-in and
// its host agree on. Only this layer knows the AEffect record.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && defined(__i386__)
// Caller and callee must agree on who pops the arguments. Naming the convention keeps the stack
// balanced even if the build's default is a different one.
#define VST_CALL __cdecl
#else
#define VST_CALL
#endif

using VstInt16 = int16_t;
using VstInt32 = int32_t;
using VstIntPtr = intptr_t;

// Declared ahead because the function types below take an AEffect pointer, while the record itself
// holds pointers of those types.
struct AEffect;

using audioMasterCallback = VstIntPtr(VST_CALL*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                 VstIntPtr value, void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr(VST_CALL*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                   VstIntPtr value, void* ptr, float opt);
using AEffectProcessProc = void(VST_CALL*)(AEffect* effect, float** inputs, float** outputs,
                                           VstInt32 frames);
using AEffectProcessDoubleProc = void(VST_CALL*)(AEffect* effect, double** inputs, double** outputs,
                                                 VstInt32 frames);
using AEffectSetParameterProc = void(VST_CALL*)(AEffect* effect, VstInt32 index, float value);
using AEffectGetParameterProc = float(VST_CALL*)(AEffect* effect, VstInt32 index);

constexpr VstInt32 kEffectMagic = 0x56737450;  // 'VstP'

// Filled by the plug-in and read directly by the host, so fields can't be reordered, resized or
// dropped, even those that look idle. The pointer-sized fields make the offsets differ between
// 32-bit and 64-bit builds.
struct AEffect {
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;  // the old accumulating call
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    void* object;
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    // Overwrites the output buffers, where process adds to what they already hold. The
    // canReplacing flag announces it, as canDoubleReplacing does for the double version below.
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // Part of the record's size: on 32-bit x86 the fields before it take 88 bytes, and these 56
    // bring the total to 144.
    char future[56];
};

namespace effFlags {
// These are single bits to be ORed into AEffect::flags. An effect with an editor, replacing audio
// and chunks has 1 + 16 + 32 = 49.
constexpr VstInt32 hasEditor = 1 << 0;
constexpr VstInt32 canReplacing = 1 << 4;
constexpr VstInt32 programChunks = 1 << 5;
constexpr VstInt32 isSynth = 1 << 8;
constexpr VstInt32 noSoundInStop = 1 << 9;
constexpr VstInt32 canDoubleReplacing = 1 << 12;
}  // namespace effFlags

// Host to plug-in, through AEffect::dispatcher.
enum class EffOp : VstInt32 {
    // The values are written out because the numbering has gaps, such as 8 to 10 and 15 to 19.
    // Letting the compiler count on would send the wrong command.
    open = 0,
    close = 1,
    setProgram = 2,
    getProgram = 3,
    setProgramName = 4,
    getProgramName = 5,
    getParamLabel = 6,
    getParamDisplay = 7,
    getParamName = 8,
    setSampleRate = 10,
    setBlockSize = 11,
    mainsChanged = 12,
    editGetRect = 13,
    editOpen = 14,
    editClose = 15,
    editIdle = 19,
    identify = 22,
    getChunk = 23,
    setChunk = 24,
    processEvents = 25,
    canBeAutomated = 26,
    string2Parameter = 27,
    getProgramNameIndexed = 29,
    getInputProperties = 33,
    getOutputProperties = 34,
    getPlugCategory = 35,
    getEffectName = 45,
    getVendorString = 47,
    getProductString = 48,
    getVendorVersion = 49,
    vendorSpecific = 50,
    canDo = 51,
    getTailSize = 52,
    getParameterProperties = 56,
    getVstVersion = 58,
    editKeyDown = 59,
    editKeyUp = 60,
    setEditKnobMode = 61,
    getMidiProgramName = 62,
    getCurrentMidiProgram = 63,
    getMidiProgramCategory = 64,
    hasMidiProgramsChanged = 65,
    getMidiKeyName = 66,
    beginSetProgram = 67,
    endSetProgram = 68,
    startProcess = 71,
    stopProcess = 72,
    setProcessPrecision = 77,
    getNumMidiInputChannels = 78,
    getNumMidiOutputChannels = 79,
};

// Plug-in to host, through the audioMasterCallback.
enum class HostOp : VstInt32 {
    automate = 0,
    // The entry point asks this with a null effect, as no AEffect exists yet. An answer of 0 makes
    // it return null without creating an effect.
    version = 1,
    currentId = 2,
    idle = 3,
    getTime = 7,
    processEvents = 8,
    ioChanged = 13,
    sizeWindow = 15,
    getSampleRate = 16,
    getBlockSize = 17,
    getCurrentProcessLevel = 23,
    getVendorString = 32,
    getProductString = 33,
    getVendorVersion = 34,
    canDo = 37,
    updateDisplay = 42,
    beginEdit = 43,
    endEdit = 44,
};

constexpr VstInt32 kIdentifyMagic = 0x4E764566;  // 'NvEf'
constexpr VstInt32 kVstVersion = 2400;

enum PlugCategory : VstInt32 {
    kPlugCategoryUnknown = 0,
    kPlugCategoryEffect = 1,
    kPlugCategorySynth = 2,
};

// Event records.
constexpr VstInt32 kVstMidiType = 1;
constexpr VstInt32 kVstSysExType = 6;

// The common shape of an event. Check type before casting to a more specific record; the first
// four fields are the same in both, so they can be read either way.
struct VstEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

// Overlays VstEvent: the 16 bytes from noteLength to reserved2 occupy the place of data, keeping
// both records at 32 bytes.
struct VstMidiEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

constexpr VstInt32 kVstMidiEventIsRealtime = 1;

struct VstEvents {
    VstInt32 numEvents;
    VstIntPtr reserved;
    // Allocate offsetof(VstEvents, events) plus numEvents pointers. With 4-byte pointers, five
    // events need 8 + 5 * 4 = 28 bytes, so sizeof(VstEvents) is too small beyond two.
    VstEvent* events[2];  // allocated longer
};

// Host time information.
struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    // Mixes transport state with bits telling which fields above hold real values. Test the
    // matching bit before using a field: 1026 (2 + 1024) means playing with a valid tempo, but
    // says nothing for ppqPos.
    VstInt32 flags;
};

namespace timeFlags {
constexpr VstInt32 transportChanged = 1;
constexpr VstInt32 transportPlaying = 1 << 1;
constexpr VstInt32 transportCycleActive = 1 << 2;
constexpr VstInt32 transportRecording = 1 << 3;
constexpr VstInt32 nanosValid = 1 << 8;
constexpr VstInt32 ppqPosValid = 1 << 9;
constexpr VstInt32 tempoValid = 1 << 10;
constexpr VstInt32 barsValid = 1 << 11;
constexpr VstInt32 cyclePosValid = 1 << 12;
constexpr VstInt32 timeSigValid = 1 << 13;
constexpr VstInt32 smpteValid = 1 << 14;
constexpr VstInt32 clockValid = 1 << 15;
}  // namespace timeFlags

// The order is top, left, bottom, right, unlike the Windows RECT, so copy field by field. Width is
// right - left and height is bottom - top.
struct ERect {
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

// Keys the host passes with editKeyDown/editKeyUp: index is the character,
// value one of these virtual keys (0 for a plain character), opt the
// modifier bits.
namespace vstKeys {
// These are codes, not bits, so compare them with ==. Space is 7, which is also back | tab |
// enter.
constexpr unsigned char back = 1;
constexpr unsigned char tab = 2;
constexpr unsigned char enter = 4;
constexpr unsigned char escape = 6;
constexpr unsigned char space = 7;
constexpr unsigned char end = 9;
constexpr unsigned char home = 10;
constexpr unsigned char left = 11;
constexpr unsigned char up = 12;
constexpr unsigned char right = 13;
constexpr unsigned char down = 14;
constexpr unsigned char pageUp = 15;
constexpr unsigned char pageDown = 16;
}  // namespace vstKeys

namespace vstModifiers {
// Unlike the key codes these combine, so shift with control is 1 + 8 = 9. The dispatcher's opt is
// a float and must be converted to an integer before masking.
constexpr unsigned char shift = 1 << 0;
constexpr unsigned char alternate = 1 << 1;
constexpr unsigned char command = 1 << 2;
constexpr unsigned char control = 1 << 3;
}  // namespace vstModifiers

// One key press as an editor sees it.
struct VstKeyCode {
    VstInt32 character;
    unsigned char virt;
    unsigned char modifier;
};

// String lengths, terminator not included.
constexpr int kVstMaxProgNameLen = 24;
// A buffer needs one byte more for the terminator, here 9.
constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstMaxEffectNameLen = 32;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;

#if defined(_WIN32) && defined(__i386__)
// Checked only where pointers are 4 bytes wide. There sixteen 4-byte fields precede object, which
// puts it at 64.
static_assert(sizeof(AEffect) == 144, "AEffect layout");
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo layout");
static_assert(offsetof(AEffect, object) == 64, "AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == 72, "AEffect layout");
static_assert(offsetof(AEffect, processReplacing) == 80, "AEffect layout");
static_assert(offsetof(VstTimeInfo, tempo) == 32, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, flags) == 84, "VstTimeInfo layout");
#endif
// These three records hold no pointers, so their sizes are checked on every target.
static_assert(sizeof(VstEvent) == 32, "VstEvent layout");
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent layout");
static_assert(sizeof(ERect) == 8, "ERect layout");

// The entry point every plug-in DLL exports (also as MAIN).
extern "C" AEffect* VST_CALL VSTPluginMain(audioMasterCallback host);
