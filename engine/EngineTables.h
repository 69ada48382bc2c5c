#pragma once
// The fixed tables an engine computes once when it is built: the envelope
// curves, the fretted-note map onto the recordings, the palm notes and the
// equaliser's split coefficients. Dispatcher thread, inside the engine
// constructor; nothing here changes afterwards.

class PolyPhonyMaster;
class ZendrasilMaster;
struct EqState;
struct GuitarNote;
struct SampleSlot;

// Fills the swell, attack, fade-in, release and fast-release curves.
void fillEnvelopeTables(PolyPhonyMaster& polyPhony);
// Points both rows of guitarNotes at the engine's sample slots.
void buildGuitarNotes(ZendrasilMaster& engine);
// A palm noise: string 0, no pitch offset, played from its own slot.
void setPalmNote(GuitarNote& note, SampleSlot& slot);
// Split coefficients for the sample rate in whole hertz (kept below the
// point where a band would ring), gains at unity.
void initEqState(EqState& eq, float sampleRate);
