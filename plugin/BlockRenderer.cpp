// One audio block: riff player, idle rules, then per frame the due notes,
// the voice mix and the output chain, written to both outputs.

#include "plugin/ZendrasilGuitar.h"

#include "editor/Gui.h"
#include "engine/SampleCache.h"
#include "engine/ZendrasilMaster.h"
#include "plugin/DenormalGuard.h"
#include "plugin/OutputChain.h"
#include "platform/Platform.h"

void ZendrasilGuitar::processReplacing(float**, float** outputs, VstInt32 frames)
{
    RenderGate::Pass pass(renderGate);
    if (!pass) {
        silenceOutputs(outputs, frames);  // the engine is being rebuilt
        return;
    }
    const DenormalGuard flushDenormals;
    renderBlock(outputs, frames < 0 ? 0 : frames);
}

void ZendrasilGuitar::process(float** inputs, float** outputs, long frames)
{
    processReplacing(inputs, outputs, VstInt32(frames));
}

void ZendrasilGuitar::renderBlock(float** outputs, VstInt32 frames)
{
    processInternalMIDI(frames);

    const uint32_t idle = platform::tickCount() - lastActivityTick;
    if (idle > kIdleAfterMs) {
        silenceOutputs(outputs, frames);
        if (engineAbsent) {
            updateGUI(false);
            return;
        }
        // Gone idle: the memory text shows the idle text at once.
        if (!guiAbsent && gui->active) {
            gui->active = false;
            updateGUI(true);
        }
        if (engine != nullptr && idle > kReleaseTailsAfterMs && engineInstanceCount.load() == 1)
            releaseIdleTails(engine);
        updateGUI(false);
        return;
    }
    if (suspended || engineAbsent) {
        silenceOutputs(outputs, frames);
        updateGUI(false);
        return;
    }

    ZendrasilMaster& e = *engine;
    const int32_t hammer = currentValues.getInt(11);
    const int32_t portamentoSwitch = currentValues.getInt(12);
    const double echoAmount = double(currentValues.getFloat(14));
    const double dynamics = double(currentValues.getFloat(15));
    float* left = outputs != nullptr ? outputs[0] : nullptr;
    float* right = outputs != nullptr ? outputs[1] : nullptr;

    // Runs of frames between the frames where queued notes fall due. The
    // idle rules count in seconds: one activity stamp per block is enough.
    bool sounded = false;
    VstInt32 i = 0;
    while (i < frames) {
        if (queueCount > 0)
            processMIDI(i);
        VstInt32 end = frames - i < kMaxRunFrames ? frames : i + kMaxRunFrames;
        if (queueCount > 0)
            for (int32_t slot = 0; slot < queueCapacity; ++slot) {
                const VstInt32 due = noteQueue[slot].deltaFrames;
                if (due != kFreeQueueSlot && due > i && due < end)
                    end = due;
            }
        const int count = int(end - i);
        double* q = runMix;
        e.renderVoices(int(i), count, hammer, portamentoSwitch, dynamics, q);
        for (int f = 0; f < count && !sounded; ++f)
            sounded = q[f] != 0.0;
        equaliseRun(*e.eqHolder, q, count);
        const float g = e.gain.load();
        if (g > kDriveThreshold)
            driveRun(*e.eqHolder, double(g), q, count);
        if (echoAmount > 0.0)
            echoRun(echoLine, echoAmount, q, count);
        writeOutputs(q, count, left != nullptr ? left + i : nullptr, right != nullptr ? right + i : nullptr);
        i = end;
    }
    restartNonFiniteStages(*e.eqHolder, echoLine, echoAmount > 0.0 ? frames : 0);
    if (sounded)
        lastActivityTick = platform::tickCount();
    if (queueCount > 0)
        shiftNoteQueue(frames);

    updateGUI(false);
    if (!guiAbsent && !gui->active)
        gui->active = true;
    updateGUI(false);
}
