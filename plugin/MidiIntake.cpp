// MIDI from the host (and the riff player): notes wait in the 16-slot queue
// for their frame; controllers and pitch bend act when the list arrives.

#include "plugin/ZendrasilGuitar.h"

#include "engine/EngineConfig.h"
#include "engine/Random.h"
#include "engine/ZendrasilMaster.h"
#include "platform/Platform.h"

#include <cmath>

float controllerCurve(int value)
{
    const double kv = double(0.007874f) * double(value);
    return float((std::pow(10.0, kv + 2.0) - (1.0 - kv) * 100.0) / 1000.0);
}

float pitchBendValue(uint8_t lsb, uint8_t msb)
{
    const int raw = (msb & 0x7F) * 128 + (lsb & 0x7F);
    return float(double(raw) * (1.0 / 32768.0) - 0.25);
}

namespace {

bool isNoteOff(uint8_t status, uint8_t velocity)
{
    const uint8_t kind = status & 0xF0;
    return kind == 0x80 || (kind == 0x90 && (velocity & 0x7F) == 0);
}

}  // namespace

VstInt32 ZendrasilGuitar::processEvents(VstEvents* events)
{
    RenderGate::Pass pass(renderGate);
    if (!pass)
        return 1;  // a rebuild is under way: as while suspended
    if (engine == nullptr && engineAbsent && (events == nullptr || events->numEvents > 0)) {
        engine = new ZendrasilMaster(getSampleRate(), &state);
        engineAbsent = false;
        pushParameters();
    }
    if (events == nullptr || suspended || engine == nullptr)
        return 1;

    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        if (event == nullptr || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const uint8_t status = uint8_t(midi->midiData[0]);
        const uint8_t data1 = uint8_t(midi->midiData[1]);
        const uint8_t data2 = uint8_t(midi->midiData[2]);
        switch (status & 0xF0) {
        case 0x80:
        case 0x90:
            lastActivityTick = platform::tickCount();
            queueNote(midi, status, data1, data2);
            break;
        case 0xB0:
            if (data1 == 123 || data1 == 126) {
                allNotesOff();
            } else if (data1 == 1) {
                engine->modWheel = controllerCurve(data2);
                setParameter(4, engine->modWheel);
            } else if (data1 == 2) {
                const float c = controllerCurve(data2);
                engine->strum = double(c);
                setParameter(8, c);
            } else if (data1 == 5) {
                const float c = controllerCurve(data2);
                engine->portamento = double(c);
                setParameter(9, c);
            }
            break;
        case 0xE0:
            engine->pitchBend = pitchBendValue(data1, data2);
            lastActivityTick = platform::tickCount();
            break;
        default:
            break;
        }
    }
    return 1;
}

void ZendrasilGuitar::queueNote(const VstMidiEvent* midi, uint8_t status, uint8_t key, uint8_t velocity)
{
    int32_t slot = -1;
    if (queueCount < queueCapacity)
        for (int32_t i = 0; i < queueCapacity && slot < 0; ++i)
            if (noteQueue[i].deltaFrames == kFreeQueueSlot)
                slot = i;
    if (slot < 0) {
        // No room: a note-off still ends its note now rather than never.
        if (isNoteOff(status, velocity))
            engine->remove(key & 0x7F);
        return;
    }
    ++queueCount;
    VstMidiEvent& entry = noteQueue[slot];
    entry.midiData[0] = char(status);
    entry.midiData[1] = char(key);
    entry.midiData[2] = char(velocity);
    // Offsets before the block (a host should send none) play at once;
    // they must never look like a free slot.
    entry.deltaFrames = midi->deltaFrames < 0 ? 0 : midi->deltaFrames;
}

void ZendrasilGuitar::processMIDI(long frame)
{
    for (int32_t i = 0; i < queueCapacity; ++i) {
        VstMidiEvent& entry = noteQueue[i];
        if (entry.deltaFrames == kFreeQueueSlot || entry.deltaFrames > frame)
            continue;
        --queueCount;
        const uint8_t status = uint8_t(entry.midiData[0]);
        const int key = uint8_t(entry.midiData[1]) & 0x7F;
        int velocity = uint8_t(entry.midiData[2]) & 0x7F;
        if (isNoteOff(status, uint8_t(velocity))) {
            engine->remove(key);
        } else if ((status & 0xF0) == 0x90) {
            // A player never strikes twice alike.
            engineSrand(platform::tickCount());
            if (velocity > 5)
                velocity -= engineRand() % 5;
            engine->add(key, velocity, 0, currentValues.getInt(10), currentValues.getInt(11),
                        currentValues.getInt(12), currentValues.getFloat(13));
        }
        lastActivityTick = platform::tickCount();
        entry.deltaFrames = kFreeQueueSlot;
    }
}

void ZendrasilGuitar::allNotesOff()
{
    engine->remove(kAllNotes);
    // Nothing queued before the panic may sound after it; and notes due far
    // ahead would otherwise hold every slot and keep all later notes out.
    dropWaitingNotes(0);
    lastActivityTick = platform::tickCount();
}

void ZendrasilGuitar::dropWaitingNotes(VstInt32 dueFrom)
{
    for (int32_t i = 0; i < queueCapacity && queueCount > 0; ++i) {
        VstMidiEvent& entry = noteQueue[i];
        if (entry.deltaFrames != kFreeQueueSlot && entry.deltaFrames >= dueFrom) {
            entry.deltaFrames = kFreeQueueSlot;
            --queueCount;
        }
    }
}

void ZendrasilGuitar::shiftNoteQueue(VstInt32 frames)
{
    for (int32_t i = 0; i < queueCapacity; ++i)
        if (noteQueue[i].deltaFrames != kFreeQueueSlot) {
            // A shifted offset never reaches the free mark: an overdue entry
            // plays at the first frame of the next block anyway.
            const int64_t shifted = int64_t(noteQueue[i].deltaFrames) - frames;
            noteQueue[i].deltaFrames = shifted < 0 ? 0 : VstInt32(shifted);
        }
}
