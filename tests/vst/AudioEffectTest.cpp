// Drives a small effect through its AEffect record exactly as a host does.

#include "vst/AEffEditor.h"
#include "vst/AudioEffectX.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One recorded callback. The value and ptr arguments are dropped, so tests can check only these
// three.
struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    float opt;
};

// Shared by all tests in this file and appended to by testHost, so a test that checks positions
// has to clear it first.
std::vector<HostCall> hostCalls;
// Lives at file scope because testHost hands out its address, which must stay valid after the
// callback returns.
VstTimeInfo hostTime{};

// Plays the host. Each call is recorded before it is answered, so opcodes that get 0 here, such as
// beginEdit, still show up in hostCalls.
VstIntPtr VST_CALL testHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
    hostCalls.push_back({opcode, index, opt});
    if (opcode == VstInt32(HostOp::version))
        return kVstVersion;
    if (opcode == VstInt32(HostOp::getTime))
        return reinterpret_cast<VstIntPtr>(&hostTime);
    return 0;
}

// Raised in the probe constructors and lowered in the destructors. They let a test prove a
// deletion without touching the deleted object.
int liveEffects = 0;
int liveEditors = 0;

class ProbeEditor : public AEffEditor {
public:
    explicit ProbeEditor(AudioEffect* fx) : AEffEditor(fx) { ++liveEditors; }
    ~ProbeEditor() override { --liveEditors; }
    bool getRect(ERect** r) override
    {
        *r = &rect;
        return true;
    }
    // The base call stores the parent that isOpen() looks at. The base returns false, so its
    // result is replaced for the dispatcher to answer 1.
    bool open(void* parent) override
    {
        AEffEditor::open(parent);
        return true;
    }
    void idle() override { ++idles; }
    bool onKeyDown(VstInt32 character, VstInt32 virtualKey, float modifiers) override
    {
        keys += "down " + std::to_string(character) + " " + std::to_string(virtualKey) + " " +
                std::to_string(int(modifiers)) + ";";
        // True for one key only, so the test can see both answers, 1 and 0, come back through the
        // dispatcher.
        return virtualKey == vstKeys::up;
    }
    bool onKeyUp(VstInt32 character, VstInt32 virtualKey, float) override
    {
        keys += "up " + std::to_string(character) + " " + std::to_string(virtualKey) + ";";
        return false;
    }
    bool setKnobMode(VstInt32 mode) override
    {
        knobMode = mode;
        return true;
    }
    ERect rect{0, 0, 362, 775};
    int idles = 0;
    std::string keys;
    // Starts at a value the test never sends, so a 2 found here must have come from the call.
    VstInt32 knobMode = -1;
};

// An effect with 3 programs and 4 parameters. Its log keeps the order in which lifecycle calls
// arrive.
class ProbeEffect : public AudioEffectX {
public:
    explicit ProbeEffect(audioMasterCallback host) : AudioEffectX(host, 3, 4) { ++liveEffects; }
    ~ProbeEffect() override { --liveEffects; }

    void suspend() override { log += "suspend;"; }
    void resume() override { log += "resume;"; }
    void setSampleRate(float rate) override
    {
        log += "rate;";
        AudioEffectX::setSampleRate(rate);
    }
    // Never reads the inputs, which lets the test pass null for them.
    void processReplacing(float**, float** outputs, VstInt32 frames) override
    {
        for (VstInt32 i = 0; i < frames; ++i)
            outputs[0][i] = outputs[1][i] = 0.5f;
    }
    void setParameter(VstInt32 index, float value) override
    {
        // The record's setParameter entry forwards the index unchecked, so the range test has to
        // be here.
        if (index >= 0 && index < 4)
            values[index] = value;
    }
    float getParameter(VstInt32 index) override { return index >= 0 && index < 4 ? values[index] : 0.0f; }
    void getParameterName(VstInt32 index, char* text) override { vstStrncpy(text, index == 1 ? "Low" : "x", 8); }
    VstInt32 processEvents(VstEvents* events) override
    {
        received += events->numEvents;
        return 1;
    }
    void setProgram(VstInt32 program) override
    {
        log += "program;";
        AudioEffectX::setProgram(program);
    }
    VstInt32 canDo(char* text) override { return std::strcmp(text, "receiveVstEvents") == 0 ? 1 : -1; }

    float values[4] = {};
    int received = 0;
    std::string log;
};

// Goes through the function pointer in the record rather than the C++ method, so the static entry
// and its lookup of the object are tested too.
VstIntPtr call(AEffect* e, EffOp op, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0)
{
    return e->dispatcher(e, VstInt32(op), index, value, ptr, opt);
}

}  // namespace

TEST(AudioEffect, RecordAndDispatcherReachTheEffect)
{
    hostCalls.clear();
    // On the heap because the close opcode at the end runs delete on it.
    auto* fx = new ProbeEffect(testHost);
    fx->isSynth(true);
    fx->canProcessReplacing(true);
    fx->setNumInputs(0);
    fx->setUniqueID(0x12345678);
    AEffect* e = fx->getAeffect();

    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->object, fx);
    EXPECT_EQ(e->numPrograms, 3);
    EXPECT_EQ(e->numParams, 4);
    EXPECT_EQ(e->numInputs, 0);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->uniqueID, 0x12345678);
    // Compares the whole word, so a stray flag fails as well, hasEditor among them.
    EXPECT_EQ(e->flags, effFlags::isSynth | effFlags::canReplacing);
    EXPECT_FLOAT_EQ(e->ioRatio, 1.0f);

    call(e, EffOp::setSampleRate, 0, 0, nullptr, 48000.0f);
    EXPECT_FLOAT_EQ(fx->getSampleRate(), 48000.0f);
    call(e, EffOp::setBlockSize, 0, 256);
    EXPECT_EQ(fx->getBlockSize(), 256);
    // A nonzero value resumes the effect and zero suspends it.
    call(e, EffOp::mainsChanged, 0, 1);
    call(e, EffOp::mainsChanged, 0, 0);
    call(e, EffOp::setProgram, 0, 2);
    call(e, EffOp::setProgram, 0, 3);  // out of range: never reaches the effect
    // One "program;" for two requests: with 3 programs, 2 passes the range check and 3 does not.
    EXPECT_EQ(fx->log, "rate;resume;suspend;program;");
    EXPECT_EQ(call(e, EffOp::getProgram), 2);

    EXPECT_EQ(call(e, EffOp::getVstVersion), kVstVersion);
    EXPECT_EQ(call(e, EffOp::getPlugCategory), kPlugCategorySynth);
    EXPECT_EQ(call(e, EffOp::identify), kIdentifyMagic);
    EXPECT_EQ(call(e, EffOp::canBeAutomated, 2), 1);
    // 9999 falls through the switch in AudioEffectX and then the one in AudioEffect.
    EXPECT_EQ(e->dispatcher(e, 9999, 0, 0, nullptr, 0.0f), 0);  // unknown opcodes answer 0

    char text[64] = "receiveVstEvents";
    EXPECT_EQ(call(e, EffOp::canDo, 0, 0, text), 1);
    std::strcpy(text, "offline");
    EXPECT_EQ(call(e, EffOp::canDo, 0, 0, text), -1);
    call(e, EffOp::getParamName, 1, 0, text);
    EXPECT_STREQ(text, "Low");

    e->setParameter(e, 2, 0.75f);
    EXPECT_FLOAT_EQ(e->getParameter(e, 2), 0.75f);

    // The bytes 0x90, 60, 100 are a MIDI note-on on the first channel, note 60 at velocity 100.
    VstMidiEvent note{kVstMidiType, sizeof(VstMidiEvent), 7, 0, 0, 0, {char(0x90), 60, 100, 0}, 0, 0, 0, 0};
    VstEvents list{1, 0, {reinterpret_cast<VstEvent*>(&note), nullptr}};
    EXPECT_EQ(call(e, EffOp::processEvents, 0, 0, &list), 1);
    EXPECT_EQ(fx->received, 1);

    float left[4] = {}, right[4] = {};
    float* outs[2] = {left, right};
    e->processReplacing(e, nullptr, outs, 4);
    // The last frame of the second channel shows that both outputs and the full length of 4 were
    // reached.
    EXPECT_FLOAT_EQ(right[3], 0.5f);
    e->process(e, nullptr, outs, 4);  // the old call does nothing

    // From here fx and e point to freed memory, so only the counter may be read.
    EXPECT_EQ(call(e, EffOp::close), 1);
    EXPECT_EQ(liveEffects, 0);
}

TEST(AudioEffect, HostCallbackHelpers)
{
    hostCalls.clear();
    // A stack object, so this test must not send close, which would delete it.
    ProbeEffect fx(testHost);
    fx.setParameterAutomated(3, 0.25f);
    EXPECT_FLOAT_EQ(fx.values[3], 0.25f);
    fx.beginEdit(44);
    fx.endEdit(107);
    hostTime.tempo = 133.0;
    VstTimeInfo* time = fx.getTimeInfo(timeFlags::tempoValid);
    ASSERT_NE(time, nullptr);
    EXPECT_DOUBLE_EQ(time->tempo, 133.0);

    // Constructing the effect calls no host, so the four helpers account for all entries. An
    // ASSERT, because the lines below index the vector.
    ASSERT_EQ(hostCalls.size(), 4u);
    EXPECT_EQ(hostCalls[0].opcode, VstInt32(HostOp::automate));
    EXPECT_EQ(hostCalls[0].index, 3);
    EXPECT_FLOAT_EQ(hostCalls[0].opt, 0.25f);
    EXPECT_EQ(hostCalls[1].opcode, VstInt32(HostOp::beginEdit));
    EXPECT_EQ(hostCalls[1].index, 44);
    EXPECT_EQ(hostCalls[2].opcode, VstInt32(HostOp::endEdit));
    EXPECT_EQ(hostCalls[3].opcode, VstInt32(HostOp::getTime));

    // Without a host every helper is harmless.
    ProbeEffect alone(nullptr);
    // The value is stored before the host is called, so it changes even when there is nobody to
    // tell.
    alone.setParameterAutomated(0, 1.0f);
    EXPECT_FLOAT_EQ(alone.values[0], 1.0f);
    EXPECT_EQ(alone.getTimeInfo(0), nullptr);
    EXPECT_FALSE(alone.beginEdit(0));
}

TEST(AudioEffect, EditorOpcodesAndOwnership)
{
    auto* fx = new ProbeEffect(testHost);
    AEffect* e = fx->getAeffect();
    EXPECT_EQ(call(e, EffOp::editGetRect, 0, 0, nullptr), 0);
    ERect* rect = nullptr;
    EXPECT_EQ(call(e, EffOp::editGetRect, 0, 0, &rect), 0);  // no editor yet

    // The base constructor registers the editor and raises the flag checked next. The effect owns
    // it now, so the test never deletes it.
    auto* editor = new ProbeEditor(fx);
    EXPECT_TRUE(e->flags & effFlags::hasEditor);
    EXPECT_EQ(call(e, EffOp::editGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, 775);
    // Only its address matters: any non-null pointer will do as a parent, since it is stored and
    // never followed.
    int window = 0;
    EXPECT_EQ(call(e, EffOp::editOpen, 0, 0, &window), 1);
    EXPECT_TRUE(editor->isOpen());
    call(e, EffOp::editIdle);
    EXPECT_EQ(editor->idles, 1);
    // Keys: index the character, value the virtual key, opt the modifiers.
    EXPECT_EQ(call(e, EffOp::editKeyDown, 0, vstKeys::up, nullptr, float(vstModifiers::shift)), 1);
    EXPECT_EQ(call(e, EffOp::editKeyDown, 'a', 0, nullptr, 0.0f), 0);
    EXPECT_EQ(call(e, EffOp::editKeyUp, 0, vstKeys::up, nullptr, 0.0f), 0);
    // The virtual key prints as 12, shift as 1 and 'a' as 97. The key-up entry has no third number
    // because the probe ignores its modifiers.
    EXPECT_EQ(editor->keys, "down 0 12 1;down 97 0 0;up 0 12;");
    EXPECT_EQ(call(e, EffOp::setEditKnobMode, 0, 2), 1);
    EXPECT_EQ(editor->knobMode, 2);
    call(e, EffOp::editClose);
    EXPECT_FALSE(editor->isOpen());

    call(e, EffOp::close);  // deletes the effect, which deletes its editor
    EXPECT_EQ(liveEditors, 0);
    EXPECT_EQ(liveEffects, 0);
}

TEST(AudioEffect, ValueTexts)
{
    struct Case {
        float value;
        int maxLen;
        const char* text;
    };
    // 12345 at width 8 is tried as "12345.0000" (10 characters), "12345.000" (9) and "12345.00"
    // (8), which fits. 123456789 needs nine digits even without decimals, so it becomes "Huge!".
    const Case floats[] = {
        {0.42f, 8, "0.4200"}, {1.0f, 8, "1.0000"}, {-0.5f, 8, "-0.5000"}, {123.456f, 8, "123.4560"},
        {12345.0f, 8, "12345.00"}, {123456789.0f, 8, "Huge!"}, {0.42f, 4, "0.42"},
    };
    for (const Case& c : floats) {
        SCOPED_TRACE(c.value);
        char text[32];
        // Filled with x rather than zeros, so the comparison holds only if the function writes its
        // own terminator.
        std::memset(text, 'x', sizeof text);
        AudioEffect::float2string(c.value, text, c.maxLen);
        EXPECT_STREQ(text, c.text);
    }
    char text[16];
    AudioEffect::int2string(34, text, 8);
    EXPECT_STREQ(text, "34");
    // Exactly 8 characters with the sign: the limit itself still fits.
    AudioEffect::int2string(-1234567, text, 8);
    EXPECT_STREQ(text, "-1234567");
    AudioEffect::int2string(123456789, text, 8);
    EXPECT_STREQ(text, "Huge!");

    // 32 characters plus the terminator.
    char name[33];
    vstStrncpy(name, "a name that is far longer than thirty-two characters", 32);
    EXPECT_EQ(std::strlen(name), 32u);
}
