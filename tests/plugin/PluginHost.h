#pragma once
// A minimal host for tests: makes the plug-in through its entry point and
// talks to it only through the AEffect record.

#include "vst/VstAbi.h"

#include <vector>

namespace testhost {

inline std::vector<VstInt32>& hostOpcodes()
{
    static std::vector<VstInt32> calls;
    return calls;
}

inline VstIntPtr VST_CALL callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    hostOpcodes().push_back(opcode);
    return opcode == VstInt32(HostOp::version) ? kVstVersion : 0;
}

inline VstIntPtr VST_CALL oldHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float)
{
    return 0;  // a host that answers version 0
}

inline VstIntPtr call(AEffect* e, EffOp op, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                      float opt = 0.0f)
{
    return e->dispatcher(e, VstInt32(op), index, value, ptr, opt);
}

inline void render(AEffect* e, float* left, float* right, VstInt32 frames)
{
    float* outputs[2] = {left, right};
    e->processReplacing(e, nullptr, outputs, frames);
}

}  // namespace testhost
