// The command line of `zhost edit`: every option lands where the session
// reads it, and nonsense is refused before any window opens.

#include "host/EditOptions.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Builds the argv that parseEditOptions expects. The parser takes char*, so the literals are first
// copied into writable strings, and "edit" goes in front so that a test's own words start at index
// 1. One test compares each field after a full command line and then after an empty one; the other
// expects false for every bad line.
bool parse(std::initializer_list<const char*> words, EditOptions& options)
{
    std::vector<std::string> storage{"edit"};
    storage.insert(storage.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // Pointers are taken only once storage has its final size. A later insert could reallocate it
    // and leave argv dangling.
    for (auto& s : storage)
        argv.push_back(s.data());
    return parseEditOptions(int(argv.size()), argv.data(), options);
}

TEST(EditOptions, EveryOptionLandsInItsField)
{
    EditOptions o;
    ASSERT_TRUE(parse({"--seconds", "2.5", "--script", "s.txt", "--stdin", "--midi", "riff.mid", "--tempo", "90",
                       "--rate", "48000", "--block", "256", "--idle", "0", "--open-first", "--param", "3=0.5",
                       "--param", "15=1", "--desktop", "zhost-7", "--drop-target", "--record", "riff.wav"},
                      o));
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.scriptPath, "s.txt");
    EXPECT_TRUE(o.readStdin);
    EXPECT_EQ(o.midiPath, "riff.mid");
    EXPECT_EQ(o.tempo, 90.0);
    EXPECT_EQ(o.sampleRate, 48000);
    EXPECT_EQ(o.blockSize, 256);
    EXPECT_EQ(o.idleMs, 0);
    EXPECT_TRUE(o.openBeforeRect);
    EXPECT_EQ(o.desktop, "zhost-7");
    EXPECT_TRUE(o.dropTarget);
    EXPECT_EQ(o.recordPath, "riff.wav");
    EXPECT_EQ(o.parameters, (std::vector<std::pair<int, float>>{{3, 0.5f}, {15, 1.0f}}));

    // The same object is parsed into again, so old values must not survive: idleMs goes from 0
    // back to 50, and the two parameters disappear.
    ASSERT_TRUE(parse({}, o));
    EXPECT_EQ(o.seconds, 0.0) << "until quit";
    EXPECT_EQ(o.idleMs, 50);
    EXPECT_EQ(o.sampleRate, 44100);
    EXPECT_EQ(o.blockSize, 512);
    EXPECT_FALSE(o.openBeforeRect);
    EXPECT_TRUE(o.desktop.empty()) << "the user's desktop";
    EXPECT_FALSE(o.dropTarget);
    EXPECT_TRUE(o.recordPath.empty()) << "nothing recorded";
    EXPECT_TRUE(o.parameters.empty());
}

TEST(EditOptions, NonsenseIsRefused)
{
    struct Case {
        std::initializer_list<const char*> words;
    };
    // Each list's backing array lives as long as this array does. Moving the cases into a
    // std::vector would copy only the views and could leave them dangling.
    const Case cases[] = {
        {{"--bogus"}},           {{"--seconds"}},          {{"--seconds", "-1"}}, {{"--param", "3"}},
        {{"--block", "0"}},      {{"--block", "70000"}},   {{"--rate", "0"}},     {{"--tempo", "0"}},
        {{"--idle", "-5"}},      {{"extra-argument"}},      {{"--desktop"}},       {{"--record"}},
    };
    for (const Case& c : cases) {
        std::string words;
        for (const char* w : c.words)
            words += std::string(w) + " ";
        // Names the failing command line, since all rows share one EXPECT.
        SCOPED_TRACE(words);
        EditOptions o;
        EXPECT_FALSE(parse(c.words, o));
    }
}

}  // namespace
