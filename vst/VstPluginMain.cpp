// The DLL's entry point: checks that the host speaks VST 2 at all and makes
// the effect.

#include "vst/AudioEffect.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster);

extern "C" AEffect* VST_CALL VSTPluginMain(audioMasterCallback audioMaster)
{
    if (audioMaster == nullptr || audioMaster(nullptr, VstInt32(HostOp::version), 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    AudioEffect* effect = createEffectInstance(audioMaster);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}
