// What passes between the editor's controls and the plug-in: control
// changes out, values, status texts and filter switches in, control values
// read back; and the handover of values that other threads send.

#include "editor/CListView.h"
#include "editor/EditorTags.h"
#include "editor/Gui.h"
#include "editor/StatusTexts.h"
#include "engine/StateClass.h"
#include "guikit/CControl.h"
#include "guikit/CTextLabel.h"
#include "guikit/COnOffButton.h"
#include "guikit/CFrame.h"
#include "guikit/CHorizontalSlider.h"
#include "guikit/CKnob.h"
#include "vst/AudioEffect.h"

#include <cstdio>

using namespace VSTGUI;
using namespace editor;

namespace {

bool inProtocol(VstInt32 tag)
{
    return tag >= 0 && tag <= kLastProtocolTag;
}

}  // namespace

void Gui::setParameter(VstInt32 tag, float value)
{
    if (!inProtocol(tag) || !ParameterMailbox::keeps(tag))
        return;
    if (onGuiThread()) {
        apply(tag, value, active);
        return;
    }
    // Elsewhere the value waits for the GUI thread. A status value that
    // shows no text would leave its label alone there, so it is not sent
    // and cannot displace one that does.
    const bool rendering = active;
    if (isStatusTag(tag) && !composeStatusText(tag, value, rendering, nullptr, 0))
        return;
    mailbox.post(tag, value, rendering);
}

float Gui::getParameter(VstInt32 tag) const
{
    return inProtocol(tag) ? mirror.get(tag) : 0.0f;
}

void Gui::apply(VstInt32 tag, float value, bool rendering)
{
    if (frame == nullptr || systemWindow == nullptr)
        return;
    if (isStatusTag(tag)) {
        CTextLabel* label = labelOf(tag);
        char text[kStatusTextCapacity];
        if (label != nullptr && composeStatusText(tag, value, rendering, text, sizeof text))
            label->setText(text);
        return;
    }
    CControl* control = controlOf(tag);
    if (control == nullptr)
        return;
    control->setValue(value);
    mirror.set(tag, value);
    // A filter switch set by the plug-in acts as a click does.
    if (isFilterTag(tag))
        valueChanged(control);
}

void Gui::applyPendingChanges()
{
    if (applying || frame == nullptr || !mailbox.isOpen())
        return;
    applying = true;
    for (int32_t tag : ParameterMailbox::kApplyOrder) {
        ParameterMailbox::Letter letter;
        if (!mailbox.take(tag, letter))
            continue;
        // The knob under the musician's mouse stays there; the status push
        // sends the plug-in's value again after the gesture if it differs.
        CControl* control = controlOf(tag);
        if (isParameterTag(tag) && control != nullptr && control->isEditing())
            continue;
        apply(letter.tag, letter.value, letter.flag);
    }
    applying = false;
}

void Gui::valueChanged(CControl* control)
{
    const VstInt32 tag = VstInt32(control->getTag());
    const float value = control->getValue();
    mirror.set(tag, value);
    if (effect != nullptr)
        effect->setParameterAutomated(tag, value);
    if (isFilterTag(tag))
        filterChanged(control);
}

void Gui::filterChanged(CControl* control)
{
    if (stateObject == nullptr)
        return;
    int32_t shown = 0;
    if (!wholeNumber(control->getValue(), shown))
        shown = 0;
    CListView* list = listView;
    switch (control->getTag()) {
    case kTagFilterRock:
        stateObject->showRock = shown;
        if (list != nullptr)
            list->showRock = shown;
        break;
    case kTagFilterMetal:
        stateObject->showMetal = shown;
        if (list != nullptr)
            list->showMetal = shown;
        break;
    case kTagFilterPop:
        stateObject->showPop = shown;
        if (list != nullptr)
            list->showPop = shown;
        break;
    default:
        stateObject->showMelody = shown;
        if (list != nullptr)
            list->showMelody = shown;
        break;
    }
    if (list == nullptr)
        return;
    // Re-armed: the list refills with these filters at its next paint.
    armList();
    list->markArmed();
    list->setDirty(true);
    list->invalid();
}

void Gui::armList()
{
    char* folderText = new char[CListView::kFolderTextCapacity]();
    std::snprintf(folderText, CListView::kFolderTextCapacity, "%.511sinit", samplesFolder);
    listView->setPatternFolder(folderText);
}

long Gui::controlModifierClicked(CControl*, long)
{
    return 0;
}

void Gui::controlBeginEdit(CControl*) {}

void Gui::controlEndEdit(CControl*) {}

CControl* Gui::controlOf(VstInt32 tag) const
{
    CControl* const parameters[kNumParameterTags] = {
        releaseKnob, lowKnob,  midKnob,      highKnob,     attackKnob,       loFqKnob,    hiFqKnob, gainKnob,
        strumKnob,   portamentoKnob, thirdsSwitch, hammerSwitch, portamentoSwitch, humanSlider, roomKnob,
        dynamicsKnob};
    if (isParameterTag(tag))
        return parameters[tag];
    switch (tag) {
    case kTagPlay:
        return playButton;
    case kTagFilterRock:
        return rockFilter;
    case kTagFilterMetal:
        return metalFilter;
    case kTagFilterPop:
        return popFilter;
    case kTagFilterMelody:
        return melodyFilter;
    default:
        return nullptr;
    }
}

CTextLabel* Gui::labelOf(VstInt32 tag) const
{
    switch (tag) {
    case kTagStatusMemory:
        return usageLabel;
    case kTagStatusSoloMode:
        return soloLabel;
    case kTagStatusFret:
        return fretLabel;
    case kTagStatusArticulation:
        return articulationLabel;
    case kTagStatusString:
        return stringLabel;
    default:
        return nullptr;
    }
}
