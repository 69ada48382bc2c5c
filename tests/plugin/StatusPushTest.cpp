// The status push on a held clock: its three tiers, the channels and values
// it sends, the restamp after a full push, and the block renderer's idle
// text.

#include "plugin/PluginFixture.h"

#include "editor/Gui.h"
#include "guikit/CTextLabel.h"

#include <functional>
#include <string>
#include <utility>

namespace {

// The plug-in's editor, writing down every value the plug-in sends it.
class RecordingGui : public Gui {
public:
    using Gui::Gui;
    void setParameter(VstInt32 tag, float value) override
    {
        sent.emplace_back(tag, value);
        if (onSend)
            onSend();
        Gui::setParameter(tag, value);
    }
    std::vector<VstInt32> tags() const
    {
        std::vector<VstInt32> t;
        for (const auto& s : sent)
            t.push_back(s.first);
        return t;
    }
    float valueOf(VstInt32 tag) const
    {
        for (const auto& s : sent)
            if (s.first == tag)
                return s.second;
        return -1.0f;
    }

    std::vector<std::pair<VstInt32, float>> sent;
    std::function<void()> onSend;
};

int pretendParent;

class StatusPush : public PluginFixture {
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        Gui* made = fx->gui;
        gui = new RecordingGui(fx.get());  // the plug-in's editor from now on
        gui->setStateObject(&fx->state);
        fx->gui = gui;
        delete made;
    }
    void TearDown() override
    {
        gui->close();
        PluginFixture::TearDown();
    }

    // A fresh opening with a known state: three filters and one control
    // differ from what the plug-in holds; the last full push was at start.
    void prepare(uint32_t start, uint32_t elapsed)
    {
        gui->close();
        gui->open(&pretendParent);
        fx->state.soloMode = 1;
        fx->state.fret = 3;
        fx->state.fingeringMode = 0;
        fx->state.articulation = 2;
        fx->state.rootString = 1;
        fx->state.showRock = 1;
        fx->state.showMetal = 0;  // its switch shows 0 already
        fx->state.showPop = 1;
        fx->state.showMelody = 1;
        gui->Gui::setParameter(3, 0.5f);  // the plug-in holds 1.0
        fx->lastGuiRefreshTick = start;
        platform::testing::holdTicks(start + elapsed);
        gui->sent.clear();
    }

    RecordingGui* gui = nullptr;
};

using Tags = std::vector<VstInt32>;
const Tags kTexts = {101, 102, 103, 104};
const Tags kTextsAndControls = {101, 102, 103, 104, 3};
const Tags kFull = {100, 108, 110, 111, 101, 102, 103, 104, 3};

}  // namespace

TEST_F(StatusPush, TiersFollowTheTimeSinceTheLastFullPush)
{
    struct Case {
        const char* name;
        uint32_t start;
        uint32_t elapsed;
        bool force;
        Tags sends;
    };
    const Case cases[] = {
        {"399 ms", 5000, 399, false, {}},
        {"400 ms", 5000, 400, false, kTexts},
        {"999 ms", 5000, 999, false, kTexts},
        {"1000 ms", 5000, 1000, false, kTextsAndControls},
        {"1999 ms", 5000, 1999, false, kTextsAndControls},
        {"2000 ms", 5000, 2000, false, kFull},
        {"forced at 10 ms", 5000, 10, true, kFull},
        {"forced at 0 ms", 5000, 0, true, kFull},
        {"500 ms over a wrap of the counter", 0xFFFFFF00u, 500, false, kTexts},
        {"2100 ms over a wrap of the counter", 0xFFFFFF00u, 2100, false, kFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.start, c.elapsed);
        // Every send takes 3 ms, so a restamp taken before them would show.
        gui->onSend = [] { platform::testing::advanceTicks(3); };
        fx->updateGUI(c.force);
        gui->onSend = nullptr;
        EXPECT_EQ(gui->tags(), c.sends);
        const bool full = c.sends == kFull;
        EXPECT_EQ(fx->lastGuiRefreshTick, full ? platform::tickCount() : c.start);
        if (full) {
            EXPECT_EQ(fx->lastGuiRefreshTick, c.start + c.elapsed + 3 * uint32_t(c.sends.size()));
        }
    }
}

TEST_F(StatusPush, ChannelsCarryThePluginsNumbers)
{
    const int64_t heldBytes = sampleBytesUsed.exchange(2500000);
    prepare(5000, 2000);
    fx->updateGUI(false);
    sampleBytesUsed = heldBytes;
    EXPECT_EQ(gui->valueOf(100), 2.5f);
    EXPECT_EQ(gui->valueOf(101), 1.0f);
    EXPECT_EQ(gui->valueOf(102), 4.0f);  // fingering by position: the fret shown one up
    EXPECT_EQ(gui->valueOf(103), 2.0f);
    EXPECT_EQ(gui->valueOf(104), 1.0f);
    EXPECT_EQ(gui->valueOf(108), 1.0f);
    EXPECT_EQ(gui->valueOf(3), 1.0f);
    EXPECT_STREQ(gui->usageLabel->getText(), "DDM Used: 2 MB");
    EXPECT_STREQ(gui->fretLabel->getText(), "Fret: Ab(4)");
    EXPECT_EQ(gui->getParameter(3), 1.0f);
    EXPECT_EQ(gui->getParameter(110), 1.0f);

    struct Fret {
        uint8_t mode;
        int32_t fret;
        float sent;
    };
    for (const Fret& f : {Fret{0, 0, 1.0f}, Fret{1, 0, 0.0f}, Fret{1, 10, 10.0f}}) {
        SCOPED_TRACE(int(f.mode));
        prepare(5000, 400);
        fx->state.fingeringMode = f.mode;
        fx->state.fret = f.fret;
        fx->updateGUI(false);
        EXPECT_EQ(gui->valueOf(102), f.sent);
    }
}

TEST_F(StatusPush, NothingReachesAClosedEditorAndTheClockWaits)
{
    prepare(5000, 2500);
    gui->close();
    fx->updateGUI(true);
    EXPECT_TRUE(gui->sent.empty());
    EXPECT_EQ(fx->lastGuiRefreshTick, 5000u);
    // The first push after the editor opens again is a full one.
    gui->open(&pretendParent);
    gui->sent.clear();
    fx->updateGUI(false);
    EXPECT_EQ(gui->tags(), (Tags{100, 108, 110, 111, 101, 102, 103, 104}));  // the controls agree
}

TEST_F(StatusPush, WhileSuspendedTheTextsFollowAsTheValuesDo)
{
    // The plug-in takes values while suspended (hosts restore projects
    // then), and the status channels go the same way.
    fx->suspend();
    prepare(5000, 2000);
    fx->updateGUI(false);
    EXPECT_EQ(gui->tags(), kFull);
    EXPECT_STREQ(gui->soloLabel->getText(), "C#4 Solo A.");
}

TEST_F(StatusPush, AParameterThatIsNoNumberIsResentOnEveryControlTier)
{
    fx->currentValues.setFloat(kParameterSlot[2], std::numeric_limits<float>::quiet_NaN());
    struct Step {
        uint32_t elapsed;
        bool resent;
    };
    const Step steps[] = {{400, false}, {1000, true}, {1001, true}, {1500, true}, {2000, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.elapsed);
        prepare(5000, s.elapsed);
        fx->updateGUI(false);
        int sends = 0;
        for (VstInt32 t : gui->tags())
            sends += t == 2;
        EXPECT_EQ(sends, s.resent ? 1 : 0);
        if (s.resent) {
            EXPECT_TRUE(std::isnan(gui->getParameter(2)));
        }
    }
}

TEST_F(StatusPush, TheFirstIdleBlockShowsTheIdleTextAtOnce)
{
    gui->open(&pretendParent);
    // Silent blocks once a second: a full push every two seconds.
    for (int second = 1; second <= 30; ++second) {
        platform::testing::advanceTicks(1000);
        render(64);
    }
    EXPECT_TRUE(gui->active);
    EXPECT_EQ(std::string(gui->usageLabel->getText()).rfind("DDM Used: ", 0), 0u);
    // 31 s without a note, 1 s after the last full push: forced.
    platform::testing::advanceTicks(1000);
    render(64);
    EXPECT_FALSE(gui->active);
    EXPECT_STREQ(gui->usageLabel->getText(), "CPU Used: 0 %");
    // A note wakes the plug-in; the memory shows again at the next full push.
    send({midi(0x90, 64, 100)});
    render(64);
    EXPECT_TRUE(gui->active);
    platform::testing::advanceTicks(2000);
    render(64);
    EXPECT_EQ(std::string(gui->usageLabel->getText()).rfind("DDM Used: ", 0), 0u);
}
