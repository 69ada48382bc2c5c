// Reading a pattern file whole trusts nothing about it: real files on disk
// of every awkward size, a read that delivers less than the size said, and
// a buffer that cannot be had.

#include "plugin/PatternFile.h"

#include "midifile/MIDISong.h"
#include "midifile/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include <unistd.h>

using miditest::Bytes;

namespace {

// Set only around the call under test, because the operator below replaces the global one and so
// serves every non-throwing array allocation in the program.
bool refuseNothrowArrays = false;

}  // namespace

// The array allocation the loader asks for, made to fail on demand.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (refuseNothrowArrays)
        return nullptr;
    // This form must report failure as null, and an exception leaving a noexcept function would
    // end the program. Going through the ordinary array form keeps the memory matched to the
    // ordinary array delete.
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// One track with one note: key 64 at velocity 100 from tick 0, released 96 ticks later.
const Bytes kPattern = miditest::song0(
    miditest::cat({{0x00, 0x90, 0x40, 0x64}, {0x60, 0x80, 0x40, 0x40}, miditest::endOfTrack}));

class PatternFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the X characters in place, so this has to be a
        // writable array and not a pointer to a literal.
        char name[] = "/tmp/zen_patterns_XXXXXX";
        folder = mkdtemp(name);
    }
    void TearDown() override
    {
        // A failed ASSERT can leave a test early, so the flag is cleared here for the tests that
        // follow.
        refuseNothrowArrays = false;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // A file of bytes, padded with zeros (a sparse hole) up to size.
    std::string write(const char* name, const Bytes& bytes, uint64_t size)
    {
        const std::string path = folder + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        // Setting the size after closing gives even the four-gigabyte case its length without
        // writing that many bytes.
        EXPECT_EQ(truncate(path.c_str(), off_t(size)), 0);
        return path;
    }

    std::string folder;
};

}  // namespace

TEST_F(PatternFile, ParsesOnlyWhatReallyArrived)
{
    struct Case {
        const char* what;
        Bytes bytes;
        uint64_t size;
        bool parses;
    };
    // The sizes straddle the limit: exactly kMaxPatternFileBytes loads and one more is refused.
    // Cut to 32 bits, 2^32 + 14 would become 14 and slip under the limit, so the size has to stay
    // 64 bits wide until it is checked.
    const Case cases[] = {
        {"a pattern", kPattern, kPattern.size(), true},
        {"an empty file", {}, 0, false},
        {"at the size limit (the reader skips what follows the track)", kPattern, kMaxPatternFileBytes, true},
        {"one byte over it", kPattern, kMaxPatternFileBytes + 1, false},
        {"four gigabytes and a bit: a size no 32-bit count holds", kPattern, (uint64_t(1) << 32) + 14, false},
        {"no MIDI file", Bytes{'R', 'I', 'F', 'F'}, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new song for each case means that a refused file must leave the track count at 0, with
        // nothing carried over from the case before.
        MIDISong song;
        EXPECT_EQ(loadPatternFile(write("p.mid", c.bytes, c.size).c_str(), song), c.parses);
        EXPECT_EQ(song.numTracks, c.parses ? 1 : 0);
    }
    MIDISong song;
    EXPECT_FALSE(loadPatternFile((folder + "/missing.mid").c_str(), song));
    // On Linux fopen can open a folder for reading, so an open stream alone does not prove there
    // is a file behind it.
    EXPECT_FALSE(loadPatternFile(folder.c_str(), song)) << "a folder is no file";
    EXPECT_FALSE(loadPatternFile(nullptr, song));
}

TEST_F(PatternFile, AShortReadOrNoBufferParsesNothing)
{
    const std::string path = write("p.mid", kPattern, kPattern.size());
    struct Case {
        const char* what;
        uint64_t claimed;
        bool refuse;
        bool parses;
    };
    const Case cases[] = {
        {"the size it has", kPattern.size(), false, true},
        {"cut short after its size was taken", kPattern.size() + 1, false, false},
        {"a size of 0", 0, false, false},
        {"no buffer to be had", kPattern.size(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        MIDISong song;
        refuseNothrowArrays = c.refuse;
        EXPECT_EQ(parsePatternBytes(f, c.claimed, song), c.parses);
        refuseNothrowArrays = false;
        std::fclose(f);
        EXPECT_EQ(song.parsedOk, c.parses);
    }
    MIDISong song;
    // The same refusal through the path-taking loader; TearDown lifts it.
    refuseNothrowArrays = true;
    EXPECT_FALSE(loadPatternFile(path.c_str(), song));
}
