/*
 * Answers the VST 2.x opcodes ahead of the base class. The dispatcher override maps them to
 * virtual calls and hands the others to AudioEffect::dispatcher, where opening, closing and
 * program changes are handled. Opcodes that carry text answer 0 for a null pointer without calling
 * their handler.
 */
#include "vst/AudioEffectX.h"

#include "vst/AEffEditor.h"

AudioEffectX::AudioEffectX(audioMasterCallback host, VstInt32 programs, VstInt32 params)
    : AudioEffect(host, programs, params)
{
}

VstInt32 AudioEffectX::getPlugCategory()
{
    return (cEffect.flags & effFlags::isSynth) ? kPlugCategorySynth : kPlugCategoryUnknown;
}

// The filter travels in the value argument, and the host's integer answer is its pointer. A 0,
// also given without a host, becomes null, so callers must check.
VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter)
{
    return reinterpret_cast<VstTimeInfo*>(callHost(HostOp::getTime, 0, filter));
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    char* const text = static_cast<char*>(ptr);
    switch (EffOp(opcode)) {
    case EffOp::processEvents:
        // A null list is passed through, so overrides must check for it.
        return processEvents(static_cast<VstEvents*>(ptr));
    case EffOp::canBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case EffOp::string2Parameter:
        return text != nullptr && string2parameter(index, text) ? 1 : 0;
    case EffOp::getProgramNameIndexed:
        // The handler takes value first and index second, the reverse of the dispatcher's order.
        return text != nullptr && getProgramNameIndexed(VstInt32(value), index, text) ? 1 : 0;
    case EffOp::getPlugCategory:
        return getPlugCategory();
    case EffOp::getEffectName:
        return text != nullptr && getEffectName(text) ? 1 : 0;
    case EffOp::getVendorString:
        return text != nullptr && getVendorString(text) ? 1 : 0;
    case EffOp::getProductString:
        return text != nullptr && getProductString(text) ? 1 : 0;
    case EffOp::getVendorVersion:
        return getVendorVersion();
    case EffOp::vendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case EffOp::canDo:
        return text != nullptr ? canDo(text) : 0;
    case EffOp::getTailSize:
        return getTailSize();
    case EffOp::getVstVersion:
        return getVstVersion();
    case EffOp::editKeyDown:
        // Without an editor the key counts as unhandled and the answer is 0.
        return editor != nullptr && editor->onKeyDown(VstInt32(index), VstInt32(value), opt) ? 1 : 0;
    case EffOp::editKeyUp:
        return editor != nullptr && editor->onKeyUp(VstInt32(index), VstInt32(value), opt) ? 1 : 0;
    case EffOp::setEditKnobMode:
        return editor != nullptr && editor->setKnobMode(VstInt32(value)) ? 1 : 0;
    case EffOp::beginSetProgram:
        return beginSetProgram() ? 1 : 0;
    case EffOp::endSetProgram:
        return endSetProgram() ? 1 : 0;
    case EffOp::startProcess:
        return startProcess();
    case EffOp::stopProcess:
        return stopProcess();
    case EffOp::setProcessPrecision:
        return setProcessPrecision(VstInt32(value)) ? 1 : 0;
    case EffOp::getNumMidiInputChannels:
        return getNumMidiInputChannels();
    case EffOp::getNumMidiOutputChannels:
        return getNumMidiOutputChannels();
    default:
        // This call may delete the object on close, so nothing may follow it that uses a member.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}
