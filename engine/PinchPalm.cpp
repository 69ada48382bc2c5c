// Pinch harmonics (additive partials over a fundamental an octave below the
// key), palm noises (one pass through a recording), and the per-frame
// advance of every voice.

#include "engine/GuitarNote.h"
#include "engine/PolyPhonyMaster.h"
#include "engine/VoiceFormulas.h"
#include "engine/ZendrasilMaster.h"

#include <cmath>

namespace {

constexpr double kLogPartialDecay = 0.015873349156290163;  // ln(1.016)
using namespace voiceformula;

constexpr double kPinchEnd = 0.001;

// The partials' amplitudes die in two stages measured in fundamental
// periods: a quick drop of the upper partials after the pick's bite, then a
// slow fade while the note is held.
constexpr double kBiteStart = 8.0;
constexpr double kBiteEnd = 40.0;
constexpr double kRingStart = 200.0;
constexpr double kBiteDecay[5] = {0.998, 0.999, 0.99999999, 0.998, 0.998};
constexpr double kRingDecay[5] = {0.999997, 0.999998, 0.99999999999, 0.999996, 0.999996};
constexpr double kPartialGain[5] = {400.0, 700.0, 1000.0, 1000.0, 1000.0};

}  // namespace

double PolyPhonyMaster::getSamplePinch(int voice, float sampleRate, double releaseScale, double pitchBend)
{
    Voice& v = voices[voice];
    if (v.active == 0)
        return 0.0;

    const double d = std::exp(-kLogPartialDecay * (1.0 / double(sampleRate)) / 0.01);
    const double f = pitchBend + v.rate;
    const double g = v.position;
    if (g > kBiteStart * f && g < kBiteEnd * f) {
        for (int k = 0; k < 5; ++k)
            v.harmonicAmp[k] *= kBiteDecay[k] * d;
    } else if (g >= kRingStart * f) {
        for (int k = 0; k < 5; ++k)
            v.harmonicAmp[k] *= kRingDecay[k] * d;
    }

    double h[5];
    for (int k = 0; k < 5; ++k)
        h[k] = kPartialGain[k] * v.harmonicAmp[k] * std::sin(double(k + 2) * g);
    const double w = v.level / kLevelUnity;
    const double b = w * (2.8 * (h[0] + h[1] + h[2] + h[3]) + 3.0 * h[4]);
    if (v.envState != kEnvRelease)
        return b * w;

    // The release counts in the same periods: high keys die within a few
    // milliseconds, key 76 in about 46 ms.
    const double base = (0.001 * releaseScale + 0.999) * 0.992;
    double gain = std::pow(base, f * g - v.shaper.releaseStart);
    if (!(gain >= kPinchEnd)) {  // a gain that is not a number ends it too
        resetVoice(voice);
        return 0.0;
    }
    if (gain > 1.0)
        gain = 1.0;
    return b * gain * w;
}

double PolyPhonyMaster::getSamplePalmCutOff(int voice, float sampleRate, double releaseScale)
{
    Voice& v = voices[voice];
    const double e = kSourceRate / double(sampleRate);
    const SampleSlot* slot = v.guitarNote != nullptr ? v.guitarNote->palmSlot : nullptr;
    const int32_t h = slot != nullptr && slot->head != nullptr ? slot->headLength : 0;
    const double p = v.position;

    // The noise plays once. A missing palm file has ended before it began.
    if (!(p >= 0.0) || p >= double(h - 1)) {
        resetVoice(voice);
        return 0.0;
    }
    const int32_t i = int32_t(p);
    const double f = p - double(i);
    double w = (1.0 - f) * slot->head[i] + f * slot->head[i + 1];

    const double r = v.legato != 0 ? 0.0 : releaseScale;
    if (v.envState == kEnvAttack) {
        if (v.startDelay <= 0.0) {
            v.attackPos = attackStep(v.attackPos, e, v.level);
            const double g = attackTable[int(v.attackPos)];
            v.attackGain = g;
            w *= g;
        }
    } else if (v.envState == kEnvRelease) {
        v.releasePos = releaseStep(v.releasePos, e, r);
        const double g = releaseTable[int(v.releasePos)];
        if (g <= kEnvelopeEnd) {
            resetVoice(voice);
            return 0.0;
        }
        w *= g * v.attackGain;
    }
    return w * v.level / kLevelUnity;
}

int ZendrasilMaster::stepStepper(int sample)
{
    const double bend = double(pitchBend);
    for (Voice& v : polyPhony.voices) {
        if (v.active == 0 || v.blockOffset > double(sample))
            continue;
        if (v.startDelay > 0.0) {
            // Strum and humanising: wait, then start from the top.
            if (v.kind != kKindPinch)
                v.startDelay -= kSourceRate / double(sampleRate);
        } else if (v.kind == kKindPinch) {
            // The phase turns at the fundamental; the bend counts in octaves.
            v.position += pinchPhaseStep(sampleRate, v.note, bend);
        } else {
            // The bend is added to the playback rate of every note alike.
            v.position = advancePosition(v.position, bend, v.rate, double(sampleRateRatio));
        }
    }
    return 0;
}
