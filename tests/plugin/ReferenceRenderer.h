#pragma once
// The block renderer as it was before it rendered in runs: every frame on
// its own, in the order due notes, voice mix, equaliser, drive, echo,
// outputs, voice advance. The run renderer must give the same bits.

#include "vst/VstAbi.h"

class ZendrasilGuitar;

// Audio thread: one block as processReplacing renders it, frame by frame.
void renderReferenceBlock(ZendrasilGuitar& fx, float** outputs, VstInt32 frames);
