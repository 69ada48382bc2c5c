/*
 * Fills the C record given to the host and turns calls through its function pointers into virtual
 * calls on the C++ object. The static entries find that object through the record's object field
 * and do nothing, or answer 0, when the record or the field is null. In the other direction,
 * callHost passes the same record back to the host. The close opcode ends it all: it deletes the
 * object, and with it the record and the editor. The number-to-text helpers at the end stand apart
 * from this and use no object state.
 */
#include "vst/AudioEffect.h"

#include "vst/AEffEditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

AudioEffect::AudioEffect(audioMasterCallback host, VstInt32 programs, VstInt32 params)
    : numPrograms(programs), numParams(params), audioMaster(host)
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEntry;
    cEffect.process = processEntry;
    cEffect.setParameter = setParameterEntry;
    cEffect.getParameter = getParameterEntry;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    // Defaults of one input and two outputs, which stay unless the effect calls the setters.
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    // The way back from the record to the object; every forwarding entry below depends on it.
    cEffect.object = this;
    cEffect.uniqueID = 0x4E6F4566;  // 'NoEf' until the effect sets its own
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEntry;
    cEffect.processDoubleReplacing = processDoubleReplacingEntry;
}

// Runs after the derived effect's own destructor, so an editor being deleted here must not call
// into the derived part of the effect.
AudioEffect::~AudioEffect()
{
    delete editor;
}

// Takes over ownership: the destructor deletes whatever was set last. Null clears the flag and
// leaves nothing to delete.
void AudioEffect::setEditor(AEffEditor* newEditor)
{
    editor = newEditor;
    setFlag(effFlags::hasEditor, editor != nullptr);
}

void AudioEffect::setFlag(VstInt32 flag, bool state)
{
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

// Without a host the answer is 0, which callers turn into false or a null pointer.
VstIntPtr AudioEffect::callHost(HostOp op, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (audioMaster == nullptr)
        return 0;
    return audioMaster(&cEffect, VstInt32(op), index, value, ptr, opt);
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    // Stored first, so a host that reads the parameter back during the callback gets the new
    // value.
    setParameter(index, value);
    callHost(HostOp::automate, index, 0, nullptr, value);
}

bool AudioEffect::beginEdit(VstInt32 index)
{
    return callHost(HostOp::beginEdit, index) != 0;
}

bool AudioEffect::endEdit(VstInt32 index)
{
    return callHost(HostOp::endEdit, index) != 0;
}

// Which arguments carry meaning depends on the opcode: a program number comes in value, a
// parameter number in index, the sample rate in opt.
VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (EffOp(opcode)) {
    case EffOp::open:
        open();
        return 0;
    case EffOp::close:
        close();
        // Requires an object made with new. No member may be touched after this line, so the
        // answer is a constant.
        delete this;
        return 1;
    case EffOp::setProgram:
        // Checked at full width before the cast, so a large value cannot wrap into range. With 3
        // programs, 0 to 2 pass.
        if (value >= 0 && value < numPrograms)
            setProgram(VstInt32(value));
        return 0;
    case EffOp::getProgram:
        return getProgram();
    case EffOp::setProgramName:
        if (ptr != nullptr)
            setProgramName(static_cast<char*>(ptr));
        return 0;
    case EffOp::getProgramName:
        // The default text handlers write a terminator through the pointer without a check, so
        // null has to stop here. The parameter texts below follow the same rule.
        if (ptr != nullptr)
            getProgramName(static_cast<char*>(ptr));
        return 0;
    case EffOp::getParamLabel:
        if (ptr != nullptr)
            getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case EffOp::getParamDisplay:
        if (ptr != nullptr)
            getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case EffOp::getParamName:
        if (ptr != nullptr)
            getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case EffOp::setSampleRate:
        setSampleRate(opt);
        return 0;
    case EffOp::setBlockSize:
        setBlockSize(VstInt32(value));
        return 0;
    case EffOp::mainsChanged:
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case EffOp::editGetRect:
        // getRect writes the rectangle's address through ptr, so both pointers must be present.
        if (editor != nullptr && ptr != nullptr)
            return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        return 0;
    case EffOp::editOpen:
        if (editor != nullptr)
            return editor->open(ptr) ? 1 : 0;
        return 0;
    case EffOp::editClose:
        if (editor != nullptr)
            editor->close();
        return 0;
    case EffOp::editIdle:
        if (editor != nullptr)
            editor->idle();
        return 0;
    case EffOp::identify:
        return kIdentifyMagic;
    case EffOp::getChunk:
        if (ptr == nullptr)
            return 0;
        // index arrives as the handler's bool, and its result goes back to the host unchanged.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case EffOp::setChunk:
        if (ptr == nullptr)
            return 0;
        return setChunk(ptr, VstInt32(value), index != 0);
    default:
        return 0;
    }
}

VstIntPtr VST_CALL AudioEffect::dispatchEntry(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                              void* ptr, float opt)
{
    if (e == nullptr || e->object == nullptr)
        return 0;
    return static_cast<AudioEffect*>(e->object)->dispatcher(opcode, index, value, ptr, opt);
}

void VST_CALL AudioEffect::processEntry(AEffect*, float**, float**, VstInt32)
{
    // The accumulating call is obsolete; hosts that still use it get nothing.
}

void VST_CALL AudioEffect::processReplacingEntry(AEffect* e, float** inputs, float** outputs, VstInt32 frames)
{
    if (e != nullptr && e->object != nullptr)
        static_cast<AudioEffect*>(e->object)->processReplacing(inputs, outputs, frames);
}

void VST_CALL AudioEffect::processDoubleReplacingEntry(AEffect* e, double** inputs, double** outputs,
                                                       VstInt32 frames)
{
    if (e != nullptr && e->object != nullptr)
        static_cast<AudioEffect*>(e->object)->processDoubleReplacing(inputs, outputs, frames);
}

// The index is passed on unchecked; each effect must do its own range check.
void VST_CALL AudioEffect::setParameterEntry(AEffect* e, VstInt32 index, float value)
{
    if (e != nullptr && e->object != nullptr)
        static_cast<AudioEffect*>(e->object)->setParameter(index, value);
}

float VST_CALL AudioEffect::getParameterEntry(AEffect* e, VstInt32 index)
{
    if (e == nullptr || e->object == nullptr)
        return 0.0f;
    return static_cast<AudioEffect*>(e->object)->getParameter(index);
}

// A null source gives an empty string, a maxLen of 0 writes just the terminator, and a negative
// one writes nothing.
void vstStrncpy(char* dest, const char* source, VstInt32 maxLen)
{
    if (dest == nullptr || maxLen < 0)
        return;
    VstInt32 i = 0;
    if (source != nullptr)
        for (; i < maxLen && source[i] != 0; ++i)
            dest[i] = source[i];
    dest[i] = 0;
}

namespace {

// Replaces a text that is too long instead of cutting it, because a cut number reads as another
// number: 123456789 would turn into 12345678. Below a width of 5 the word itself is cut, so 3
// gives "Hug".
void fitText(const char* text, char* out, VstInt32 maxLen)
{
    if (VstInt32(std::strlen(text)) > maxLen)
        text = "Huge!";
    vstStrncpy(out, text, maxLen);
}

}  // namespace

void AudioEffect::float2string(float value, char* text, VstInt32 maxLen)
{
    if (text == nullptr || maxLen < 1)
        return;
    // Ample for the largest float: 39 digits, a sign, a point and 4 decimals make 45 characters.
    char buffer[64];
    if (!std::isfinite(value)) {
        std::snprintf(buffer, sizeof buffer, "%s", std::isnan(value) ? "NaN" : value > 0 ? "Inf" : "-Inf");
    } else {
        // As many decimals as the width allows, at most four.
        int decimals = 4;
        // At width 6, -123.5 is tried as "-123.5000", "-123.500" and "-123.50" before "-123.5"
        // fits. The stop at 0 decimals ends the loop for numbers that never fit, and fitText
        // handles those.
        for (;;) {
            std::snprintf(buffer, sizeof buffer, "%.*f", decimals, double(value));
            if (VstInt32(std::strlen(buffer)) <= maxLen || decimals == 0)
                break;
            --decimals;
        }
    }
    fitText(buffer, text, maxLen);
}

void AudioEffect::int2string(VstInt32 value, char* text, VstInt32 maxLen)
{
    if (text == nullptr || maxLen < 1)
        return;
    // The longest 32-bit value, -2147483648, takes 11 characters and a terminator.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d", int(value));
    fitText(buffer, text, maxLen);
}
