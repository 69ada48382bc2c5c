// The 16 parameters: storage, the push into the engine, names and texts,
// and the internal program bank.

#include "plugin/ZendrasilGuitar.h"

#include "editor/Gui.h"
#include "engine/ZendrasilMaster.h"
#include "plugin/Conversions.h"

#include <cmath>
#include <cstring>

namespace {

// The default is a float for every parameter, whole-number ones included; the ParameterSlots
// constructor truncates it for those.
struct ParameterInfo {
    const char* name;
    const char* label;
    float defaultValue;
};

// By parameter index.
constexpr ParameterInfo kParameters[kNumParams] = {
    {"Release", "s", 0.42f}, {"Low", "%", 1.0f},     {"Mid", "%", 0.85f},      {"High", "%", 1.0f},
    {"Attack", "e", 0.08f},  {"Lo FQ", "e", 0.22f},  {"Hi FQ", "e", 0.2f},     {"Gain", "%", 0.0f},
    {"Strum", "%", 0.15f},   {"Portam.", "%", 0.35f}, {"Thirds", "e", 0.0f},   {"Hammer", "e", 0.0f},
    {"Portam.", "e", 0.0f},  {"Human.", "%", 0.1f},  {"", "%", 0.1f},          {"Dynamics", "%", 0.4f},
};

bool isParameter(VstInt32 index)
{
    return index >= 0 && index < kNumParams;
}

}  // namespace

ParameterSlots::ParameterSlots()
{
    // The loop index picks the table row and kParameterSlot turns it into the storage slot, so the
    // rows of kParameters must stay in parameter order.
    for (int index = 0; index < kNumParameterSlots; ++index) {
        const int slot = kParameterSlot[index];
        if (slotHoldsInteger(slot))
            setInt(slot, int32_t(kParameters[index].defaultValue));
        else
            setFloat(slot, kParameters[index].defaultValue);
    }
}

void ZendrasilGuitar::pushParameters()
{
    // Needs a live engine: the callers have tested for it or just built it. The numbers passed to
    // getFloat are slots, not parameter indices, so a change to kParameterSlot changes which
    // parameter feeds which engine field.
    ZendrasilMaster& e = *engine;
    const ParameterSlots& v = currentValues;
    e.release = double(v.getFloat(0));
    e.strum = double(v.getFloat(8));
    e.portamento = double(v.getFloat(9));
    EqState& eq = *e.eqHolder->eqState;
    eq.lowGain = double(v.getFloat(1));
    eq.midGain = double(v.getFloat(2));
    eq.highGain = double(v.getFloat(3));
    e.gain = v.getFloat(4);
    // Each voice has a shaper of its own, so the three values are written to all of them, sounding
    // or not.
    for (Voice& voice : e.polyPhony.voices) {
        voice.shaper.attack = v.getFloat(5);
        voice.shaper.loFq = v.getFloat(6);
        voice.shaper.hiFq = v.getFloat(7);
    }
}

void ZendrasilGuitar::forwardToEditor(VstInt32 index, float value)
{
    if (!guiAbsent && gui != nullptr)
        gui->setParameter(index, value);
}

void ZendrasilGuitar::pushParametersIfEngine()
{
    // The pass keeps a rebuild from deleting the engine during the push, so the engine pointer is
    // read only once inside. A refused push is not lost: currentValues already holds the change
    // and openGate pushes again.
    RenderGate::Pass pass(renderGate);
    if (pass && engine != nullptr && !engineAbsent)
        pushParameters();
}

// Also while suspended: hosts restore a project's values before they resume.
void ZendrasilGuitar::setParameter(VstInt32 index, float value)
{
    // A NaN or an infinity is no setting: the parameter keeps its last value,
    // so that neither the output chain nor a voice ever computes with one.
    if (isParameter(index) && std::isfinite(value)) {
        const int slot = kParameterSlot[index];
        if (slotHoldsInteger(slot)) {
            // Truncated: only 1.0 or more switches on.
            const int32_t on = truncateToInt32(value);
            // Written to the working set and the current program alike, so that a later setProgram
            // copies the edited value back rather than an old one.
            currentValues.setInt(slot, on);
            programs[curProgram].values.setInt(slot, on);
        } else {
            currentValues.setFloat(slot, value);
            programs[curProgram].values.setFloat(slot, value);
        }
        forwardToEditor(index, value);
    } else if (index >= kFirstStatusChannel && index <= kLastStatusChannel) {
        // Status values only pass through to the editor and are not stored as parameters;
        // updateGUI sends its texts this way.
        forwardToEditor(index, value);
    }
    pushParametersIfEngine();
}

float ZendrasilGuitar::getParameter(VstInt32 index)
{
    return isParameter(index) ? currentValues.asFloat(kParameterSlot[index]) : 0.0f;
}

void ZendrasilGuitar::setProgram(VstInt32 program)
{
    // The constructor clears suspended before its call, or program 0 would be refused here. The
    // range is the internal bank, not kNumPrograms, which is 0 for the host.
    if (suspended || program < 0 || program >= kNumProgramsInBank)
        return;
    AudioEffectX::setProgram(program);
    currentValues = programs[program].values;
    pushParametersIfEngine();
}

void ZendrasilGuitar::getParameterName(VstInt32 index, char* text)
{
    if (isParameter(index))
        vstStrncpy(text, kParameters[index].name, kVstMaxParamStrLen);  // the echo amount has no name
}

void ZendrasilGuitar::getParameterLabel(VstInt32 index, char* text)
{
    if (isParameter(index))
        vstStrncpy(text, kParameters[index].label, kVstMaxParamStrLen);
}

void ZendrasilGuitar::getParameterDisplay(VstInt32 index, char* text)
{
    *text = 0;
    if (!isParameter(index))
        return;
    const int slot = kParameterSlot[index];
    if (index == 0) {
        float2string(currentValues.getFloat(slot), text, kVstMaxParamStrLen);
    } else if (slotHoldsInteger(slot)) {
        int2string(currentValues.getInt(slot), text, kVstMaxParamStrLen);
    } else {
        // Hundredths, cut rather than rounded: 0.85 shows as 85 and 0.999 as 99.
        int2string(truncateToInt32(100.0 * double(currentValues.getFloat(slot))), text, kVstMaxParamStrLen);
    }
}

void ZendrasilGuitar::getProgramName(char* text)
{
    // The name is copied at full length whatever it holds, so text needs room for
    // kProgramNameLength + 1 characters.
    std::memcpy(text, programs[curProgram].name, kProgramNameLength);
    text[kProgramNameLength] = 0;
}

void ZendrasilGuitar::setProgramName(char* text)
{
    vstStrncpy(programs[curProgram].name, text, kProgramNameLength);
}

bool ZendrasilGuitar::getProgramNameIndexed(VstInt32, VstInt32 index, char* text)
{
    if (index < 0 || index >= kNumProgramsInBank)
        return false;
    std::memcpy(text, programs[index].name, kProgramNameLength);
    text[kProgramNameLength] = 0;
    return true;
}
