/*
 * Tests the logger from the text of one line up to the files on disk. LoggerTest puts a settable
 * clock, gNow, behind the local time source, so timestamps, daily file names and opening and
 * closing lines can be compared as exact text. The level tests use a CapturingLogContext, whose
 * mLines shows what got through; the output tests build LogRecord values by hand and bypass the
 * thresholds. FileOutputTest adds a temporary folder and a disk device. Releasing a file output
 * writes its closing line, so tests that expect that line release first.
 */
#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/LogOutput.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"

#include "vorn/files/DiskDevice.hpp"
#include "vorn/files/FileManager.hpp"
#include "vorn/testing/LeakChecked.hpp"
#include "support/TempFolder.hpp"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace nimbral
{
namespace
{
Vorn::LocalDateTime gNow;

void InjectedTime(Vorn::LocalDateTime& out)
{
    out = gNow;
}

// Takes the parts from the year down, while the braces list them from the second up, so the order
// there matters. Calling it again in mid-test moves the clock without waiting.
void SetNow(S32 year, S32 month, S32 day, S32 hour, S32 minute, S32 second, S32 millisecond)
{
    gNow = {second, minute, hour, day, month, year, 0, millisecond, -1};
}

class LoggerTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        SetLocalTimeSource(&InjectedTime);
        SetNow(2026, 12, 5, 1, 2, 3, 4);
    }
    void TearDown() override
    {
        // The time source outlives the fixture, so it is taken out here; a later test would
        // otherwise still read gNow.
        SetLocalTimeSource(nullptr);
        LeakChecked::TearDown();
    }
};

TEST_F(LoggerTest, LineFormat)
{
    // Thread numbers are padded to two digits and update counts to eight: 1 and 42 give <01> and
    // <U00000042>. Level 3 has a blank in place of the letter, which keeps the channel names in
    // one column.
    struct Case
    {
        S32 level;
        U32 thread;
        U32 updates;
        const char* expected;
    };
    // 4 days, 1 h, 2 min, 3.004 s since the start of the month: 349323004 ms.
    const Case cases[] = {
        {2, 0, 0, "0349323004 W socket<00><U00000000> WARNING: text"},
        {1, 1, 42, "0349323004 E socket<01><U00000042> ERROR: text"},
        {3, 0, 7, "0349323004   socket<00><U00000007> text"},
    };
    for (const Case& c : cases)
    {
        LogRecord record{&LogChannel(LOG_SOCKET), c.level, c.thread, 0, c.updates, Vorn::String("text")};
        EXPECT_STREQ(FormatLogLine(record).CStr(), c.expected);
    }
    NameId unnamed;
    LogRecord record{&unnamed, 4, 0, 0, 0, Vorn::String("x")};
    EXPECT_STREQ(FormatLogLine(record).CStr(), "0349323004   <00><U00000000> x");
}

TEST_F(LoggerTest, ThresholdsPerChannel)
{
    Testing::CapturingLogContext context;
    Logger& logger = context.mLogger;
    const NameId& socket = LogChannel(LOG_SOCKET);
    const NameId& memory = LogChannel(LOG_MEMORY);
    // The context starts at global level 1. A line passes when its level is not above the
    // threshold, so 1 passes and 2 does not; without a context nothing passes.
    EXPECT_TRUE(Logger::IsEnabled(&context, socket, 1));
    EXPECT_FALSE(Logger::IsEnabled(&context, socket, 2));
    EXPECT_FALSE(Logger::IsEnabled(nullptr, socket, 1));

    logger.SetChannelLevel(socket.GetId(), 4);
    EXPECT_TRUE(Logger::IsEnabled(&context, socket, 4));
    EXPECT_FALSE(Logger::IsEnabled(&context, memory, 2));
    // The global level again removes the channel's own entry.
    logger.SetGlobalLevel(3);
    // Level 0 is stored as a level of its own, not taken as "unset": the socket reads 0 although
    // the global level is 3.
    logger.SetChannelLevel(socket.GetId(), 0);
    EXPECT_EQ(logger.GetLevel(socket), 0);
    EXPECT_EQ(logger.SetChannelLevel(socket.GetId(), 3).GetCode(), EResult::Ok);
    EXPECT_EQ(logger.GetLevel(socket), 3);
    // The socket was just set to 3, equal to the global level, so no entry holds it there and it
    // follows the global level down to 1.
    logger.SetGlobalLevel(1);
    EXPECT_EQ(logger.GetLevel(socket), 1);

    // A channel with a key passes lines about that subject only.
    const U8 peer[] = {1, 2, 3};
    const U8 otherPeer[] = {1, 2, 4};
    // The key must match in length as well as in bytes: {1, 2, 4} differs in its last byte, and
    // the first two bytes of peer alone do not match either. A line that names no subject passes,
    // and memory, having no entry, ignores keys and goes by level 1.
    logger.SetChannelLevel(socket.GetId(), 4, peer, 3);
    EXPECT_TRUE(Logger::IsEnabledFor(&context, socket, 4, peer, 3));
    EXPECT_FALSE(Logger::IsEnabledFor(&context, socket, 4, otherPeer, 3));
    EXPECT_FALSE(Logger::IsEnabledFor(&context, socket, 4, peer, 2));
    EXPECT_TRUE(Logger::IsEnabledFor(&context, socket, 4, nullptr, 0));
    EXPECT_TRUE(Logger::IsEnabledFor(&context, memory, 1, otherPeer, 3));

    // Write applies the checks itself and reports a refused line as Failed. The first is above
    // level 1 and the last finds the output off, so mLines ends with one line.
    EXPECT_EQ(logger.Write(memory, 2, Vorn::String("filtered")).GetCode(), EResult::Failed);
    EXPECT_EQ(logger.Write(memory, 1, Vorn::String("passes")).GetCode(), EResult::Ok);
    context.mOutputOn = false;
    EXPECT_FALSE(Logger::IsEnabled(&context, memory, 1));
    EXPECT_EQ(logger.Write(memory, 1, Vorn::String("no output")).GetCode(), EResult::Failed);
    ASSERT_EQ(context.mLines.size(), 1u);
    EXPECT_EQ(context.mLines[0].text, "passes");

    // copy first holds the three-byte key and is then assigned an entry without one, so its key
    // must become null. The last check shows that entry still has its own.
    ChannelLevelEntry entry(socket, 4, peer, 3);
    ChannelLevelEntry copy(entry);
    copy = ChannelLevelEntry(memory, 1);
    EXPECT_EQ(copy.GetKey(), nullptr);
    EXPECT_EQ(ChannelLevelEntry(entry).GetKeyLength(), 3u);
}

TEST_F(LoggerTest, StatementsPassWhereAnyChannelIsSetThatHigh)
{
    // A statement first asks whether any channel lets its level through at all; a channel set
    // above the global level must still get its lines, and lose them once its entry goes.
    Testing::CapturingLogContext context;
    Logger& logger = context.mLogger;
    const NameId& socket = LogChannel(LOG_SOCKET);
    const NameId& memory = LogChannel(LOG_MEMORY);
    const auto write = [&](const NameId& channel, S32 level)
    {
        const size_t before = context.mLines.size();
        WriteLogLine(&context, channel, level, [](Vorn::String& line) { line << "line"; });
        return context.mLines.size() != before;
    };
    EXPECT_FALSE(logger.MayPass(2));
    EXPECT_FALSE(write(socket, 2));
    logger.SetChannelLevel(socket.GetId(), 4);
    EXPECT_TRUE(logger.MayPass(4));
    EXPECT_TRUE(write(socket, 4));
    EXPECT_FALSE(write(memory, 2)) << "other channels keep the global level";
    // Lowering the only raised channel from 4 to 3 must lower MayPass too; a maximum that could
    // only grow would still let 4 through.
    logger.SetChannelLevel(socket.GetId(), 3);
    EXPECT_FALSE(logger.MayPass(4));
    EXPECT_TRUE(write(socket, 3));
    logger.SetChannelLevel(socket.GetId(), 1);
    EXPECT_FALSE(logger.MayPass(2)) << "back at the global level, the entry is gone";
    EXPECT_FALSE(write(socket, 3));
    logger.SetChannelLevel(socket.GetId(), 4);
    // The socket's entry of 4 goes with this call, leaving both channels at 2: the socket's 4 is
    // refused and memory's 2 gets out.
    logger.SetGlobalLevel(2);
    EXPECT_FALSE(logger.MayPass(3)) << "a new global level drops every entry";
    EXPECT_FALSE(write(socket, 4));
    EXPECT_TRUE(write(memory, 2));
}

TEST_F(LoggerTest, ChannelLevelsChangeWhileOtherThreadsLog)
{
    Testing::CapturingLogContext context;
    context.mOutputOn = false; // the test is about reading the map, not writing lines
    const NameId& socket = LogChannel(LOG_SOCKET);
    // Readers make a fixed number of reads while the levels keep changing; every read sees one of
    // the levels that were set.
    constexpr int kReads = 20000;
    // Each reader takes one off after its last read, so the loop below keeps changing levels until
    // all three are done.
    std::atomic<int> running{3};
    std::atomic<int> valid{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back(
            [&]
            {
                for (int i = 0; i < kReads; ++i)
                {
                    const S32 level = context.mLogger.GetLevel(socket);
                    // Channel levels run from 1 to 4 and global ones from 1 to 3, so a reading
                    // outside 1 to 4 is a value nobody set. Each good reading adds 1, for 3 *
                    // 20000 = 60000 in all.
                    valid += level >= 1 && level <= 4;
                }
                --running;
            });
    for (int i = 0; running.load() > 0; ++i)
    {
        context.mLogger.SetChannelLevel(socket.GetId(), 1 + i % 4);
        if (i % 100 == 0)
            context.mLogger.SetGlobalLevel(1 + i % 3);
    }
    // The readers use this function's locals by reference, so they must end before those go out of
    // scope.
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(valid.load(), 3 * kReads);
}

TEST_F(LoggerTest, OutputReferencesAndMultiOutput)
{
    std::vector<std::string> seen;
    LogCallback collect = [](const LogRecord& record, void* user)
    { static_cast<std::vector<std::string>*>(user)->push_back(record.text.CStr()); };
    LogOutput* first = CreateCallbackOutput(collect, &seen);
    LogOutput* second = CreateCallbackOutput(collect, &seen);
    MultiOutput* multi = CreateMultiOutput();
    // Add takes a reference beside the creator's, making 2, and Remove gives it back. The first
    // record reaches both outputs for 2 lines; after the removal the next adds just 1, for 3.
    multi->Add(first);
    multi->Add(second);
    EXPECT_EQ(first->GetRefCount(), 2);
    LogRecord record{&LogChannel(LOG_ENGINE), 1, 0, 0, 0, Vorn::String("line")};
    multi->Write(record);
    EXPECT_EQ(seen.size(), 2u);
    multi->Remove(second);
    EXPECT_EQ(second->GetRefCount(), 1);
    multi->Write(record);
    EXPECT_EQ(seen.size(), 3u);
    first->Release();
    second->Release();
    multi->Release(); // releases the first output's last reference
}

class FileOutputTest : public LoggerTest
{
protected:
    void SetUp() override
    {
        LoggerTest::SetUp();
        mFiles.RegisterDevice(&mDisk);
    }
    void TearDown() override
    {
        // mDisk is declared after mFiles and so destroyed before it; it is unregistered here while
        // both still exist.
        mFiles.UnregisterDevice(&mDisk);
        LoggerTest::TearDown();
    }

    void WriteLine(FileOutput& output, const char* text)
    {
        LogRecord record{&LogChannel(LOG_ENGINE), 3, 0, 0, 0, Vorn::String(text)};
        output.Write(record);
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mFolder.fString()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Read(const std::string& name)
    {
        // Binary mode keeps \r\n as written, so the tests can tell it from a lone \n on platforms
        // that translate line ends.
        std::ifstream in(mFolder.fString() + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Touch(const std::string& name) { std::ofstream(mFolder.fString() + "/" + name) << "old"; }

    TestSupport::tTempFolder mFolder;
    Vorn::FileManager mFiles;
    Vorn::DiskDevice mDisk;
};

TEST_F(FileOutputTest, OneFileStopsOnceFull)
{
    // The size asked for, 1000, is raised to 102400 bytes. A long line takes 1037 bytes, 35 before
    // the text and 2 for the line end; with the 48-byte opening line, the 99th of the 150 is the
    // one that crosses the limit.
    FileOutput* output = CreateFileOutput(mFolder.fString().c_str(), "net", false, 1, 1000, &mFiles);
    EXPECT_EQ(output->GetMaxSize(), 102400u);
    const std::string long_(1000, 'x');
    for (int i = 0; i < 150; ++i)
        WriteLine(*output, long_.c_str());
    WriteLine(*output, "ends with a line feed\n");
    output->Release();

    ASSERT_EQ(Names(), std::vector<std::string>{"net.log"});
    const std::string text = Read("net.log");
    const std::string full =
        "[*****] Log file has reached its maximum size. No more output would be logged.\r\n";
    size_t count = 0;
    for (size_t at = text.find(full); at != std::string::npos; at = text.find(full, at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(text.rfind("[*****] Log file opened at 2026-12-05 01:02:03\r\n", 0), 0u);
    EXPECT_NE(text.find("0349323004   engine<00><U00000000> xxx"), std::string::npos);
    EXPECT_EQ(text.find("ends with a line feed"), std::string::npos);
    // Lines stop once the file passed the limit: at most one line past 102400 bytes.
    EXPECT_LT(text.size(), 102400u + 1200u + full.size() + 64u);
}

TEST_F(FileOutputTest, NumberedFilesContinueAfterTheHighestAndDropTheOldest)
{
    Touch("net-0000003.log");
    Touch("net-0000011.log");
    Touch("other-0000050.log");
    // The new number is one above the highest found for this name: 11 gives 12, and
    // other-0000050.log has another prefix and does not count. Three net files exist after the
    // first line although 2 are to be kept; the surplus goes at the turnover.
    FileOutput* output = CreateFileOutput(mFolder.fString().c_str(), "net", false, 2, 1000, &mFiles);
    WriteLine(*output, "first\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"net-0000003.log", "net-0000011.log", "net-0000012.log",
                                                 "other-0000050.log"}));
    const std::string long_(1000, 'y');
    // 110 lines of 1037 bytes make 114070, past 102400 once but not twice, so the output moves on
    // exactly once, from 12 to 13. Keeping two files then removes 3 and 11.
    for (int i = 0; i < 110; ++i)
        WriteLine(*output, long_.c_str());
    output->Release();
    EXPECT_EQ(Names(), (std::vector<std::string>{"net-0000012.log", "net-0000013.log", "other-0000050.log"}));
    const std::string first = Read("net-0000012.log");
    EXPECT_NE(first.find("[*****] Log file closed at 2026-12-05 01:02:03\r\n"), std::string::npos);
    EXPECT_NE(first.find(" first\n"), std::string::npos);
    EXPECT_EQ(first.find(" first\n\r\n"), std::string::npos);
}

// A process may end without releasing the output: what it wrote is on the disk at each line's end.
TEST_F(FileOutputTest, EachLineIsOnTheDiskBeforeTheFileCloses)
{
    FileOutput* output =
        CreateFileOutput(mFolder.fString().c_str(), "net", false, 2, FileOutput::NO_SIZE_LIMIT, &mFiles);
    WriteLine(*output, "first");
    // Read while the output is still open, so the closing line is not there yet. "first" gets \r\n
    // added, while "second\n" below keeps the line end it came with.
    EXPECT_EQ(Read("net_2026-12-05.log"), "[*****] Log file opened at 2026-12-05 01:02:03\r\n"
                                          "0349323004   engine<00><U00000000> first\r\n");
    WriteLine(*output, "second\n");
    EXPECT_NE(Read("net_2026-12-05.log").find("<U00000000> second\n"), std::string::npos);
    output->Release();
}

// Two games on one log folder write the same day's file: every line of each is there whole, in
// the order written, none written over another.
TEST_F(FileOutputTest, TwoGamesWritingOneFileKeepEachOthersLines)
{
    FileOutput* first =
        CreateFileOutput(mFolder.fString().c_str(), "net", false, 2, FileOutput::NO_SIZE_LIMIT, &mFiles);
    FileOutput* second =
        CreateFileOutput(mFolder.fString().c_str(), "net", false, 2, FileOutput::NO_SIZE_LIMIT, &mFiles);
    // An output writes its opening line with its first text, not on creation, so the second
    // opening line is expected after a1. The writes alternate so that an output tracking the end
    // of the file by itself would overwrite the other's lines.
    WriteLine(*first, "a1");
    WriteLine(*second, "b1");
    WriteLine(*first, "a2");
    WriteLine(*second, "b2");
    first->Release();
    second->Release();
    const std::string opened = "[*****] Log file opened at 2026-12-05 01:02:03\r\n";
    const std::string closed = "[*****] Log file closed at 2026-12-05 01:02:03\r\n";
    const std::string line = "0349323004   engine<00><U00000000> ";
    EXPECT_EQ(Read("net_2026-12-05.log"), opened + line + "a1\r\n" + opened + line + "b1\r\n" + line +
                                              "a2\r\n" + line + "b2\r\n" + closed + closed);
}

TEST_F(FileOutputTest, DailyFilesTurnOverAtMidnight)
{
    SetNow(2026, 12, 5, 23, 59, 59, 900);
    FileOutput* output =
        CreateFileOutput(mFolder.fString().c_str(), "net", false, 2, FileOutput::NO_SIZE_LIMIT, &mFiles);
    WriteLine(*output, "late");
    // The date is checked when a line is written, so the line after midnight closes the old file,
    // whose closing line bears the new time. Milliseconds count on from the start of the month:
    // five days are 432000000, and one second more gives 0432001000.
    SetNow(2026, 12, 6, 0, 0, 1, 0);
    WriteLine(*output, "early");
    output->Release();
    EXPECT_EQ(Names(), (std::vector<std::string>{"net_2026-12-05.log", "net_2026-12-06.log"}));
    const std::string before = Read("net_2026-12-05.log");
    EXPECT_EQ(before, "[*****] Log file opened at 2026-12-05 23:59:59\r\n"
                      "0431999900   engine<00><U00000000> late\r\n"
                      "[*****] Log file closed at 2026-12-06 00:00:01\r\n");
    const std::string after = Read("net_2026-12-06.log");
    EXPECT_EQ(after, "[*****] Log file opened at 2026-12-06 00:00:01\r\n"
                     "0432001000   engine<00><U00000000> early\r\n"
                     "[*****] Log file closed at 2026-12-06 00:00:01\r\n");
}
} // namespace
} // namespace nimbral
