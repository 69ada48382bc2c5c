#include "engine/EngineTables.h"

#include "engine/EqHolder.h"
#include "engine/GuitarNote.h"
#include "engine/PolyPhonyMaster.h"
#include "engine/ZendrasilMaster.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Crossover points of the output equaliser.
constexpr double kLowSplitHz = 1000.0;
constexpr double kHighSplitHz = 2600.0;
// Envelopes overshoot to 1.2 so the rise reaches full level before the end
// of its table.
constexpr double kRiseTarget = 1.2;
constexpr int kFretsPerString = 16;
// A one-pole step y += c (x - y) is smooth only up to c = 1; above it the
// step overshoots, and near half the rate each pole lifts the signal by
// c / (2 - c): 5.7 times at c = 1.7, a thousand times over the four poles
// of a chain. 2 sin(pi f / r) reaches 1 where f is a sixth of the rate.
constexpr double kMaxSplitCoefficient = 1.0;
constexpr double kMaxSplitAngle = kPi / 6.0;

// The coefficient of a split at hz for a rate in whole hertz.
double splitCoefficient(double hz, double r)
{
    const double angle = kPi * hz / r;
    return angle < kMaxSplitAngle ? 2.0 * std::sin(angle) : kMaxSplitCoefficient;
}

}  // namespace

void fillEnvelopeTables(PolyPhonyMaster& p)
{
    // Velocity swell: a soft note starts at half level and grows into it.
    for (int i = 0; i < kSwellTableSize; ++i)
        p.swellTable[i] = i / 20000.0 + 0.5;
    for (int i = 0; i < kAttackTableSize; ++i)
        p.attackTable[i] = kRiseTarget * (1.0 - std::pow(0.9998, i));
    // Hammer-ons and slide steps fade in much faster than a picked attack.
    for (int i = 0; i < kFadeInTableSize; ++i)
        p.fadeInTable[i] = kRiseTarget * (1.0 - std::pow(0.991, i));
    for (int i = 0; i < kReleaseTableSize; ++i)
        p.releaseTable[i] = std::pow(0.99935, i);
    for (int i = 0; i < kFastReleaseTableSize; ++i)
        p.fastReleaseTable[i] = std::pow(0.9725, i);
}

void buildGuitarNotes(ZendrasilMaster& engine)
{
    // Only even frets are recorded: an odd fret plays the fret below it a
    // semitone up.
    for (auto& row : engine.guitarNotes) {
        for (int i = 0; i < kFrettedNotes; ++i) {
            GuitarNote& note = row[i];
            const int recording = i / 2;
            note.semitones = (i % 2 == 0) ? 0.0 : 1.0;
            note.stringIndex = i / kFretsPerString;
            note.slots[0] = &engine.sampleSlots[0][recording];
            note.slots[1] = &engine.sampleSlots[1][recording];
            note.palmSlot = nullptr;
        }
        for (int i = kFrettedNotes; i < kNoteTableSize; ++i)
            row[i] = GuitarNote{};
    }
}

void setPalmNote(GuitarNote& note, SampleSlot& slot)
{
    note.semitones = 0.0;
    note.stringIndex = 0;
    note.slots[0] = nullptr;
    note.slots[1] = nullptr;
    note.palmSlot = &slot;
}

void initEqState(EqState& eq, float sampleRate)
{
    const double r = std::trunc(double(sampleRate));
    eq.lowFreq = splitCoefficient(kLowSplitHz, r);
    eq.highFreq = splitCoefficient(kHighSplitHz, r);
    for (int i = 0; i < 4; ++i) {
        eq.lowPoles[i] = 0.0;
        eq.highPoles[i] = 0.0;
    }
    for (double& h : eq.history)
        h = 0.0;
    eq.lowGain = 1.0;
    eq.midGain = 1.0;
    eq.highGain = 1.0;
}
