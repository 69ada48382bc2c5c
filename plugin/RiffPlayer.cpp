// The riff-pattern player: the first thing of every audio block. It loads
// the pattern chosen in the editor's list, plays its first track in the
// host's tempo through the plug-in's own MIDI intake, loops it, stops it
// with the play switch and hands its path to the drag box.
//
// It reaches the editor only through what the editor keeps for other
// threads: the play switch's mirrored value, the published selection, the
// open state, the filter switches' mailbox and the drag path's handover.
// Nothing here waits for the GUI thread or touches a view.

#include "plugin/ZendrasilGuitar.h"

#include "editor/EditorTags.h"
#include "editor/Gui.h"
#include "engine/EngineConfig.h"
#include "engine/ZendrasilMaster.h"
#include "midifile/MIDISong.h"
#include "platform/Platform.h"
#include "plugin/PatternFile.h"
#include "plugin/RiffTiming.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr char kPatternSubfolder[] = "\\riff_patterns\\";
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kControlChange = 0xB0;
constexpr unsigned char kNoteOnNibble = 9;
constexpr unsigned char kControlChangeNibble = 11;
// Controllers a pattern may carry to the intake (which acts on 1, 2 and 5).
constexpr unsigned char kFirstPatternController = 1;
constexpr unsigned char kLastPatternController = 6;
// A note of this key in a pattern only keeps time.
constexpr unsigned char kSilentKey = 0xFF;

}  // namespace

void ZendrasilGuitar::processInternalMIDI(int sampleFrames)
{
    using namespace editor;
    const VstInt32 frames = sampleFrames > 0 ? sampleFrames : 0;
    riffPlayhead += uint64_t(frames);
    if (gui == nullptr || guiAbsent)
        return;
    Gui& editor = *gui;
    const bool haveEngine = engine != nullptr && !engineAbsent;

    const char* selection = editor.getSelectedMIDIFileNameFromList();
    if (selection == nullptr)
        selection = "";
    const bool selected = selection[0] != 0;
    const bool open = editor.isOpen();
    const float playSwitch = editor.getParameter(kTagPlay);
    const bool play = playSwitch == 1.0f;
    const char* loaded = editor.loadedName;
    const bool changed = open && loaded != nullptr && std::strcmp(selection, loaded) != 0;

    // Trigger: a new start lets the old notes go first.
    if ((play && editor.playing == 0) || changed) {
        if (haveEngine && selected) {
            engine->remove(kAllNotes);
        } else {
            lastActivityTick = platform::tickCount();
            processEvents(nullptr);
        }
    }
    if (!haveEngine)
        return;

    // The filter switches of every new opening show the performance state,
    // and its new drag box offers the pattern loaded last.
    const uint32_t opening = editor.opening();
    if (!open) {
        editor.synced = false;
    } else if (!editor.synced || opening != riffSyncedOpening) {
        editor.setParameter(kTagFilterRock, float(state.showRock));
        editor.setParameter(kTagFilterMetal, float(state.showMetal));
        editor.setParameter(kTagFilterPop, float(state.showPop));
        editor.setParameter(kTagFilterMelody, float(state.showMelody));
        if (loaded != nullptr) {
            char path[platform::kPathCapacity];
            editor.setDragFile(riffPatternPath(path, loaded) ? path : "");
        }
        editor.synced = true;
        riffSyncedOpening = opening;
    }

    PolyPhonyMaster& voices = engine->polyPhony;
    // A rebuilt engine (a new rate) has lost the song: with the switch still
    // on, the pattern loads again and starts over as if just switched on.
    const bool songLost = editor.playing != 0 && voices.riffSong == nullptr;
    if (selected && play && (editor.playing == 0 || songLost)) {
        editor.playing = 1;
        loadRiffPattern(selection);
    } else if (playSwitch == 0.0f && editor.playing != 0) {
        riffPlayhead = 0;
        editor.playing = 0;
        allNotesOff();
    }

    bool reselected = false;
    if (open && selected && (editor.loadedName.load() == nullptr ||
                             (editor.synced && std::strcmp(selection, editor.loadedName.load()) != 0))) {
        loadRiffPattern(selection);
        reselected = true;
    }

    if (!reselected && voices.riffSong != nullptr && voices.riffTrack != nullptr && editor.synced && selected &&
        play && frames > 0)
        emitRiffEvents(frames);

    // Loop point: the next block starts the pattern again.
    if (voices.riffSong != nullptr && voices.riffTrack != nullptr && voices.riffTrack->atEnd()) {
        voices.riffTrack->ResetTrack();
        riffPlayhead = 0;
    }
}

bool ZendrasilGuitar::riffPatternPath(char (&path)[platform::kPathCapacity], const char* name) const
{
    const int length =
        std::snprintf(path, sizeof path, "%s%s%s", engine->polyPhony.samplesFolder, kPatternSubfolder, name);
    const bool fits = length > 0 && size_t(length) < sizeof path;
    if (!fits)
        path[0] = 0;
    return fits;
}

void ZendrasilGuitar::loadRiffPattern(const char* selection)
{
    PolyPhonyMaster& voices = engine->polyPhony;
    char path[platform::kPathCapacity];
    const bool fits = riffPatternPath(path, selection);

    delete voices.riffSong;
    voices.riffTrack = nullptr;
    voices.riffSong = new (std::nothrow) MIDISong();
    if (voices.riffSong != nullptr) {
        MIDISong& song = *voices.riffSong;
        song.Reset();
        if (fits && loadPatternFile(path, song) && song.numTracks > 0) {
            // Only the first track plays; a format-1 file's others wait unplayed.
            song.Reset();
            voices.riffTrack = song.tracks[0];
            voices.riffTrack->ResetTrack();
        }
    }
    // The name and the path go on even for a file that does not play.
    gui->loadedName = selection;
    gui->setDragFile(path);
    riffPlayhead = 0;
}

void ZendrasilGuitar::emitRiffEvents(VstInt32 frames)
{
    MIDITrack& track = *engine->polyPhony.riffTrack;
    // The host's tempo, asked once per block, and only when an event is
    // looked at.
    double tempo = 0.0;
    auto dueOf = [&](double tick) {
        if (tempo == 0.0)
            tempo = riffTempo(getTimeInfo(kRiffTimeFilter));
        return riffDueSample(tick, tempo, double(getSampleRate()));
    };
    while (!track.atEnd()) {
        MIDIEvent* event = track.GetCurEvent();
        if (event == nullptr)
            break;
        if (event->IsNoteEv()) {
            const auto* note = dynamic_cast<const MIDINote*>(event);
            const double due = dueOf(event->time);
            if (!riffIsDue(riffPlayhead, due))
                break;  // waits for a later block
            if (note != nullptr && note->key != kSilentKey)
                sendRiffEvent(note->statusNibble == kNoteOnNibble ? kNoteOn : kNoteOff, note->key, note->velocity,
                              due, frames);
        } else if (const auto* control = dynamic_cast<const MIDIChanDouble*>(event)) {
            // Controllers go as soon as the loop reaches them.
            if (control->statusNibble == kControlChangeNibble && control->data1 >= kFirstPatternController &&
                control->data1 <= kLastPatternController)
                sendRiffEvent(kControlChange, control->data1, control->data2, dueOf(event->time), frames);
        }
        track.NextEventPlay();
    }
}

void ZendrasilGuitar::sendRiffEvent(uint8_t status, uint8_t data1, uint8_t data2, double due, VstInt32 frames)
{
    // The file's channel is dropped: everything arrives on the first.
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.deltaFrames = riffDeltaFrames(due, frames);
    event.midiData[0] = char(status);
    event.midiData[1] = char(data1);
    event.midiData[2] = char(data2);
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&event);
    processEvents(&list);
}
