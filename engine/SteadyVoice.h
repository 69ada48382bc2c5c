#pragma once
// The run renderer's fast path for sample voices that hold still over a
// run (SteadyPlan): two frames at a time (four with AVX, SteadyVoiceWide),
// with constant gains. Also what they share with the voices rendered frame
// by frame over a run: the recording as the run reads it, and the filter's
// designs. Audio thread.

#include "engine/PolyPhonyMaster.h"
#include "engine/RunBuffers.h"
#include "engine/Voice.h"
#include "engine/VoiceFormulas.h"

#include <cmath>
#include <cstdint>

namespace runvoice {

// One recording as a run reads it; the tail as published when the run began.
struct SampleView {
    const int16_t* head = nullptr;
    int32_t headLength = 0;
    const int16_t* tail = nullptr;  // null while missing
    int32_t tailLength = 0;
};
// The recording voice v plays over the run.
SampleView viewOf(const Voice& v);

// The filter of a filtered voice over the run: designs from the gliding
// cutoff, the last two remembered (a cutoff at its floor swings between two
// values for good).
struct RunFilter {
    explicit RunFilter(const NoteShaper& sh)
        : cutoff(sh.cutoff),
          loFq(double(float(sh.loFq))),
          hiFq(double(float(sh.hiFq))),
          attack(double(float(sh.attack))),
          last{sh.filterK, sh.b0, sh.b1, sh.b2, sh.a1, sh.a2}
    {
    }

    // The design for frame f into the slot's rows, and the glide after it.
    void frame(const RunConstants& k, RunBuffers& b, int slot, int f)
    {
        if (cutoff == memoCutoff[0]) {
            last = memo[0];
        } else if (cutoff == memoCutoff[1]) {
            last = memo[1];
        } else {
            last = voiceformula::designFromWarp(cutoff * k.warp);
            memoCutoff[next] = cutoff;
            memo[next] = last;
            next ^= 1;
        }
        cutoff = voiceformula::glideCutoff(cutoff, k.step, loFq, hiFq, attack);
        b.b0[slot][f] = last.b0;
        b.a1[slot][f] = last.a1;
        b.a2[slot][f] = last.a2;
    }

    double cutoff;
    double loFq, hiFq, attack;
    voiceformula::FilterDesign last;
    double memoCutoff[2] = {std::nan(""), std::nan("")};
    voiceformula::FilterDesign memo[2] = {};
    int next = 0;
};

// A voice that holds still over the run: no start delay, no slide timer,
// its swell and envelope at the ends of their tables, every frame inside
// one stretch of recorded data (or past its end). Its gains are constants.
struct SteadyPlan {
    int voice;
    const int16_t* data;  // null past the end of the recording
    double position;
    double step;  // what advancePosition adds
    double half;  // chord strings take half the head room
    double gains[2];  // swell, envelope
    double level;
    double last;  // above every position the run reads, data[int(last) + 1] included
    bool inHead;
};

// False (and nothing changed) when the voice is not that steady.
bool planSteady(const PolyPhonyMaster& pp, int n, int count, const RunConstants& k, SteadyPlan& plan);

// A steady plain voice: adds into sink, or stores there.
void runSteadyPlain(PolyPhonyMaster& pp, const SteadyPlan& plan, int count, double* sink, bool add);

// Two steady plain voices that follow each other in the mix, both with
// recorded data: each a register's frames at a time, the sum still first
// plus a, then plus b.
void runSteadyPair(PolyPhonyMaster& pp, const SteadyPlan& a, const SteadyPlan& b, int count, double* sinkA,
                   double* sinkB, bool add);

// A steady filtered voice leaves what the filter-and-boost stage takes.
void runSteadyFiltered(PolyPhonyMaster& pp, const SteadyPlan& plan, int slot, int count, const RunConstants& k);

}  // namespace runvoice
