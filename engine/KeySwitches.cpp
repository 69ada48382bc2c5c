// The engine's note-on entry: low keys switch the performance state and the
// fret hand, chord keys strum, the upper keys play single notes.

#include "engine/KeySwitches.h"

#include "engine/ZendrasilMaster.h"

int shownFretIndex(const StateClass& state)
{
    int index = state.fret;
    if (state.fingeringMode != 1)
        ++index;
    if (index < 0)
        return 0;
    return index >= kNumFretNames ? kNumFretNames - 1 : index;
}

void ZendrasilMaster::add(int key, int velocity, int delta, int thirds, int hammer, int portamento, float human)
{
    if (stateObject == nullptr || key < kFirstSwitchKey || key > kLastNoteKey)
        return;
    StateClass& state = *stateObject;

    if (key >= kFirstChordKey && key <= kLastChordKey) {
        const int articulation = state.articulation;
        if (articulation >= 0 && articulation < kNumArticulations)
            addChord(key, velocity, delta, thirds, human);
        return;
    }
    if (key == kPalmDownKey || key == kPalmUpKey || key == kStringHoldKey || key >= kFirstNoteKey) {
        addNote(key, velocity, delta, hammer, portamento, human);
        return;
    }

    // Every other key in range is a switch; afterwards the hand goes back to
    // the chosen fret.
    bool newString = false;
    if (key <= kLastArticulationKey) {
        state.articulation = key - kFirstArticulationKey;
    } else if (key == kRootStringKey) {
        state.rootString = double(velocity) <= kRootStringVelocitySplit ? 1 : 0;
    } else if (key >= kStrumDownKey && key <= kStrumAlternateKey) {
        state.chordVariant = key - kStrumDownKey;
    } else if (key >= kFirstFretKey && key <= kLastFretKey) {
        state.fret = key - kFirstFretKey;
        newString = true;
    } else if (key == kFretPositionModeKey) {
        state.fingeringMode = 0;
        newString = true;
    } else if (key == kPlainSoloKey) {
        state.soloMode = 0;
    } else if (key == kFilteredSoloKey) {
        state.soloMode = 1;
    } else if (key == kNearestFretModeKey) {
        state.fingeringMode = 1;
    }

    polyPhony.handPosition = state.fret;
    polyPhony.handHome = state.fret;
    // A new hand position or fingering starts the solo line on the low string.
    if (newString)
        polyPhony.soloString = 0;
}
