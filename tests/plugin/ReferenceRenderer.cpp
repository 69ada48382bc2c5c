/*
 * Renders one block frame by frame, each stage taking the previous stage's result for that same
 * frame. Internal MIDI is handled first, even when the block then turns out silent because the
 * plug-in is idle or suspended, or has no engine or outputs. Otherwise the voice mix runs through
 * the equaliser, the optional drive and echo, and scaling into both channels. Most parameters are
 * read once per block, but gain is loaded for every frame. Each way out calls updateGUI(false).
 */
#include "plugin/ReferenceRenderer.h"

#include "engine/SampleCache.h"
#include "engine/ZendrasilMaster.h"
#include "platform/Platform.h"
#include "plugin/DenormalGuard.h"
#include "plugin/OutputChain.h"
#include "plugin/ZendrasilGuitar.h"

void renderReferenceBlock(ZendrasilGuitar& fx, float** outputs, VstInt32 frames)
{
    const DenormalGuard flushDenormals;
    if (frames < 0)
        frames = 0;
    fx.processInternalMIDI(frames);

    // Unsigned subtraction stays right when the tick counter wraps: 5 minus 0xFFFFFFFB gives 10.
    const uint32_t idle = platform::tickCount() - fx.lastActivityTick;
    if (idle > kIdleAfterMs) {
        silenceOutputs(outputs, frames);
        if (fx.engineAbsent) {
            fx.updateGUI(false);
            return;
        }
        if (fx.engine != nullptr && idle > kReleaseTailsAfterMs && engineInstanceCount.load() == 1)
            releaseIdleTails(fx.engine);
        fx.updateGUI(false);
        return;
    }
    if (fx.suspended || fx.engineAbsent || outputs == nullptr) {
        silenceOutputs(outputs, frames);
        fx.updateGUI(false);
        return;
    }

    ZendrasilMaster& e = *fx.engine;
    const int32_t hammer = fx.currentValues.getInt(11);
    const int32_t portamentoSwitch = fx.currentValues.getInt(12);
    const float human = fx.currentValues.getFloat(13);
    const double echoAmount = double(fx.currentValues.getFloat(14));
    const double dynamics = double(fx.currentValues.getFloat(15));
    float* left = outputs[0];
    float* right = outputs[1];

    bool sounded = false;
    for (VstInt32 i = 0; i < frames; ++i) {
        if (fx.queueCount > 0)
            fx.processMIDI(i);
        const double s = e.getSampleMix(i, hammer, portamentoSwitch, human, dynamics);
        // Taken from the raw voice mix, so an echo tail alone does not put off the idle silence.
        sounded = sounded || s != 0.0;
        double q = equalise(*e.eqHolder, s);
        const float g = e.gain.load();
        if (g > kDriveThreshold && q != 0.0)
            q = drive(*e.eqHolder, double(g), q);
        if (echoAmount > 0.0)
            q = echo(fx.echoLine, echoAmount, q);
        const float o = float(q * kOutputScale);
        // A missing channel is only skipped; the voices and effects still advance.
        if (left != nullptr)
            left[i] = o;
        if (right != nullptr)
            right[i] = o;
        e.stepStepper(i);
    }
    restartNonFiniteStages(*e.eqHolder, fx.echoLine, echoAmount > 0.0 ? frames : 0);
    if (sounded)
        fx.lastActivityTick = platform::tickCount();
    // Events still queued belong to later blocks, so they are shifted by this block's length.
    if (fx.queueCount > 0)
        fx.shiftNoteQueue(frames);
    fx.updateGUI(false);
}
