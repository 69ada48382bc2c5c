/*
 * Passes the host's window, idle, key and wheel calls to the frame, and the frame's edits back to
 * the effect. Calls that need the frame test for it first, so before open or after close they do
 * nothing or return false.
 */
#include "guikit/AEffGUIEditor.h"

#include "guikit/CFrame.h"
#include "vst/AudioEffect.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* fx) : AEffEditor(fx), knobMode(VSTGUI::kLinearMode) {}

AEffGUIEditor::~AEffGUIEditor()
{
    delete frame;
    frame = nullptr;
}

bool AEffGUIEditor::getRect(ERect** out)
{
    if (out == nullptr)
        return false;
    *out = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parentWindow)
{
    systemWindow = parentWindow;
    return true;
}

void AEffGUIEditor::close()
{
    // The member is cleared before the delete, so a call that comes back here during the frame's
    // teardown finds no frame.
    VSTGUI::CFrame* gone = frame;
    frame = nullptr;
    delete gone;
    systemWindow = nullptr;
}

void AEffGUIEditor::idle()
{
    // The frame can come back here through doIdleStuff; without the flag its idle would be entered
    // again.
    if (inIdle || frame == nullptr)
        return;
    inIdle = true;
    frame->idle();
    inIdle = false;
}

namespace {

VstKeyCode keyCode(VstInt32 character, VstInt32 virtualKey, float modifiers)
{
    VstKeyCode key{};
    key.character = character;
    // Codes outside 0 to 255 become 0; a plain cast would turn 261 into key 5.
    key.virt = virtualKey >= 0 && virtualKey < 256 ? static_cast<unsigned char>(virtualKey) : 0;
    // A float from the host: only a small whole number carries modifier bits.
    key.modifier = modifiers >= 0.0f && modifiers < 256.0f ? static_cast<unsigned char>(int(modifiers)) : 0;
    return key;
}

}  // namespace

bool AEffGUIEditor::onKeyDown(VstInt32 character, VstInt32 virtualKey, float modifiers)
{
    if (frame == nullptr)
        return false;
    VstKeyCode key = keyCode(character, virtualKey, modifiers);
    // Only 1 means used: a control answers -1 for other keys, which would convert to true.
    return frame->onKeyDown(key) == 1;
}

bool AEffGUIEditor::onKeyUp(VstInt32 character, VstInt32 virtualKey, float modifiers)
{
    if (frame == nullptr)
        return false;
    VstKeyCode key = keyCode(character, virtualKey, modifiers);
    return frame->onKeyUp(key) == 1;
}

bool AEffGUIEditor::onWheel(float distance)
{
    return frame != nullptr && frame->onWheelAtMouse(distance, 0);
}

bool AEffGUIEditor::setKnobMode(VstInt32 mode)
{
    if (mode < VSTGUI::kCircularMode || mode > VSTGUI::kLinearMode)
        return false;
    knobMode = mode;
    return true;
}

void AEffGUIEditor::draw(ERect*)
{
    if (frame != nullptr)
        frame->invalid();
}

void AEffGUIEditor::doIdleStuff()
{
    idle();
}

void AEffGUIEditor::beginEdit(VstInt32 index)
{
    if (effect != nullptr)
        effect->beginEdit(index);
}

void AEffGUIEditor::endEdit(VstInt32 index)
{
    if (effect != nullptr)
        effect->endEdit(index);
}
