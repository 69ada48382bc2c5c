#include "engine/NoteShaper.h"

#include "engine/VoiceFormulas.h"

#include <atomic>

namespace {

// The cutoff a note starts from: 2 kHz at Attack 0, 12 kHz at Attack 1.
constexpr double kStartCutoffBase = 2000.0;
constexpr double kStartCutoffSpan = 10000.0;

// The boost's memory is one value for the whole process: every voice of
// every engine feeds it. Each access is atomic so that audio threads of two
// instances never tear it; relaxed, since nothing else is ordered by it.
std::atomic<double> boostCap{0.0};

}  // namespace

void NoteShaper::initNoteShaper(float sampleRate, double start, double, bool withFilter)
{
    releaseStart = start;
    if (withFilter)
        resetFadingFilter(0.0, sampleRate);
}

void NoteShaper::resetFadingFilter(double, double sampleRate)
{
    cutoff = double(float(attack)) * kStartCutoffSpan + kStartCutoffBase;
    designFilter(cutoff, sampleRate);
    inPrev1 = inPrev2 = 0.0;
    outPrev1 = outPrev2 = 0.0;
}

void NoteShaper::designFilter(double c, double sampleRate)
{
    designWarped(c * 0.5 * voiceformula::kPi / sampleRate);
}

void NoteShaper::designWarped(double x)
{
    storeDesign(voiceformula::designFromWarp(x));
}

void NoteShaper::storeDesign(const voiceformula::FilterDesign& d)
{
    filterK = d.k;
    damping = 1.4;
    b0 = d.b0;
    b1 = d.b1;
    b2 = d.b2;
    a1 = d.a1;
    a2 = d.a2;
}

double NoteShaper::BassBoosta(double x)
{
    double cap = boostMemory();
    const double v = voiceformula::bassBoost(x, cap);
    setBoostMemory(cap);
    return v;
}

double NoteShaper::boostMemory()
{
    return boostCap.load(std::memory_order_relaxed);
}

void NoteShaper::setBoostMemory(double cap)
{
    boostCap.store(cap, std::memory_order_relaxed);
}
