/*
 * Hands a newly built editor to its effect, if given one.
 */
#include "vst/AEffEditor.h"

#include "vst/AudioEffect.h"

AEffEditor::AEffEditor(AudioEffect* owner) : effect(owner)
{
    if (effect != nullptr)
        effect->setEditor(this);
}
