// The commands of `zhost edit`: what a script or stdin line means, and the
// mistakes that must stop a run before it starts.

#include "host/EditScript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

// Runs parseEditCommand on one line at a time and compares every field of the result. With
// requireTime a command must start with its time in milliseconds; without it the time is optional,
// and a line that leaves it out gets atMs -1.
TEST(EditScript, LinesBecomeCommandsOrReasons)
{
    struct Case {
        const char* line;
        bool requireTime;
        // When this is false the columns after it are only fillers: the loop checks that a reason
        // was given and moves on.
        bool ok;
        double atMs;
        const char* name;
        std::vector<double> args;
        const char* text;
        const char* textArg = "";
    };
    // Spacing is normalised in text: "100 list-click  rock_1.mid " gives "list-click rock_1.mid".
    // Numbers keep their spelling there, while args holds the value, so 0x90 stays "0x90" in text
    // and becomes 144 in args. A file name may contain spaces and arrives whole in textArg.
    const Case cases[] = {
        {"100 list", true, true, 100.0, "list", {}, "list"},
        {"100 list-click  rock_1.mid ", true, true, 100.0, "list-click", {}, "list-click rock_1.mid", "rock_1.mid"},
        {"list-insert my riff 2.mid", false, true, -1.0, "list-insert", {}, "list-insert my riff 2.mid",
         "my riff 2.mid"},
        {"10 list-click", true, false, 0, "", {}, ""},
        {"10 list 1", true, false, 0, "", {}, ""},
        {"250 automate 3 0.5", true, true, 250.0, "automate", {3.0, 0.5}, "automate 3 0.5"},
        {"  12.5   params  ", true, true, 12.5, "params", {}, "params"},
        {"automate 3 0.5", false, true, -1.0, "automate", {3.0, 0.5}, "automate 3 0.5"},
        {"40 audio-automate 15 1", false, true, 40.0, "audio-automate", {15.0, 1.0}, "audio-automate 15 1"},
        {"10 midi 0x90 64 100", true, true, 10.0, "midi", {144.0, 64.0, 100.0}, "midi 0x90 64 100"},
        {"0 key 65 65", true, true, 0.0, "key", {65.0, 65.0}, "key 65 65"},
        {"0 key 0 1 2", true, true, 0.0, "key", {0.0, 1.0, 2.0}, "key 0 1 2"},
        {"5 reopen 100", true, true, 5.0, "reopen", {100.0}, "reopen 100"},
        {"play", false, true, -1.0, "play", {}, "play"},
        {"", true, true, -1.0, "", {}, ""},
        {"   ", true, true, -1.0, "", {}, ""},
        {"# 100 quit", true, true, -1.0, "", {}, ""},
        {"automate 3 0.5", true, false, 0, "", {}, ""},   // a script line says when
        {"10 bogus", true, false, 0, "", {}, ""},
        {"10", true, false, 0, "", {}, ""},
        {"-5 quit", true, false, 0, "", {}, ""},
        {"10 reopen", true, false, 0, "", {}, ""},
        {"10 reopen 2.5", true, false, 0, "", {}, ""},
        {"10 midi 0x90 64 1.5", true, false, 0, "", {}, ""},
        {"10 automate 3 nan", true, false, 0, "", {}, ""},
        {"10 automate 3 0.5x", true, false, 0, "", {}, ""},
        {"10 quit now", true, false, 0, "", {}, ""},
        {"10 key 65", true, false, 0, "", {}, ""},
        {"10 play on", true, false, 0, "", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EditCommand command;
        std::string error;
        ASSERT_EQ(parseEditCommand(c.line, c.requireTime, command, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        // Blank lines and # comments also succeed. Their empty name is what sets them apart from a
        // command, so a caller has to check it before running anything.
        EXPECT_EQ(command.atMs, c.atMs);
        EXPECT_EQ(command.name, c.name);
        EXPECT_EQ(command.args, c.args);
        EXPECT_EQ(command.text, c.text);
        EXPECT_EQ(command.textArg, c.textArg);
    }
}

// Gives each test a script file named after the test itself, so tests running side by side do not
// overwrite each other's. A test calls write() first and then readEditScript on the same path;
// TearDown removes the file even when an ASSERT ended the test early.
class EditScriptFile : public ::testing::Test {
protected:
    void write(const char* text)
    {
        // Binary mode keeps the line ends exactly as the test spells them. In text mode Windows
        // would turn "\r\n" into "\r\r\n".
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    void TearDown() override { std::remove(path.c_str()); }
    std::string path =
        std::string("EditScriptTest-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
};

TEST_F(EditScriptFile, CommandsRunInTimeOrderAndTiesInFileOrder)
{
    // The times 200, 100, 100, 50 must come out as 50, 100, 100, 200 with automate still before
    // close, so the ordering has to be stable. The CRLF ends also check that no '\r' stays in a
    // command's text.
    write("# open, move, look\r\n200 params\r\n100 automate 1 0.5\r\n\r\n100 close\r\n50 open\r\n");
    std::vector<EditCommand> commands;
    std::string error;
    ASSERT_TRUE(readEditScript(path, commands, error)) << error;
    std::vector<std::string> order;
    for (const auto& c : commands)
        order.push_back(c.text);
    EXPECT_EQ(order, (std::vector<std::string>{"open", "automate 1 0.5", "close", "params"}));
}

TEST_F(EditScriptFile, AnyBadLineFailsTheWholeScriptWithItsNumber)
{
    write("100 params\n200 reopen x\n300 quit\n");
    std::vector<EditCommand> commands;
    std::string error;
    EXPECT_FALSE(readEditScript(path, commands, error));
    // Lines count from 1, and the bad one is the second. The valid lines around it do not rescue
    // the script.
    EXPECT_NE(error.find(":2:"), std::string::npos) << error;
    EXPECT_FALSE(readEditScript("no-such-script.txt", commands, error));
}

}  // namespace
