#include "avuservices/core/loggingHelper.hpp"
#include "avuservices/log/eventLog.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <string>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;

int64_t fixedTime()
{
    return 12 * 3600 + 34 * 60 + 56; // 1970-01-01 12:34:56 UTC (the tests run with TZ=UTC)
}

TEST(LogNames, TablesAndFallbacks)
{
    EXPECT_EQ(getLogCategoryFromName("Http"), LogCategory::Http);
    EXPECT_EQ(getLogCategoryFromName("http"), LogCategory::Core);
    EXPECT_STREQ(getLogCategoryName(static_cast<LogCategory>(24)), "");
    EXPECT_STREQ(getLogCategoryName(LogCategory::UserContent), "UserContent");
    EXPECT_STREQ(getLogLevelName(static_cast<LogLevel>(-1)), "");
    EXPECT_EQ(getLogLevelFromName("Warning"), LogLevel::Warning);
    EXPECT_EQ(getLogLevelFromName("warning"), LogLevel::LogLevelBegin);
}

TEST(EventLog, FiltersByLevelAndCategory)
{
    LibraryScope library(LogLevel::Warning);
    struct Case
    {
        bool logsEnabled;
        LogLevel level;
        LogCategory category;
        bool written;
    };
    // The category mask only applies to Debug and Info lines.
    const Case cases[] = {
        {false, LogLevel::Debug, LogCategory::Core, false},
        {false, LogLevel::Warning, LogCategory::Job, true},
        {true, LogLevel::Debug, LogCategory::Scheduler, false},
        {true, LogLevel::Debug, LogCategory::Core, true},
        {true, LogLevel::Info, LogCategory::Async, false},
        {true, LogLevel::Warning, LogCategory::Async, true},
    };
    for (const Case& c : cases)
    {
        library.log().setCategoryMask(0xFFFFFFFFu);
        LoggingHelper::enableLogs(c.logsEnabled);
        library.lines().clear();
        AVU_LOG_AT(c.level, c.category, __FILE__, __LINE__, "probe");
        EXPECT_EQ(library.lines().contains("probe"), c.written)
            << getLogLevelName(c.level) << " in " << getLogCategoryName(c.category);
    }
}

TEST(EventLog, EnableLogsAnnouncesItselfAndCategoryModesSetOrAdd)
{
    LibraryScope library(LogLevel::Warning);
    LoggingHelper::enableLogs(true);
    EXPECT_TRUE(library.lines().contains("[AvuServices - Info| Core]: AvuServices logs are enabled.\n"));

    LoggingHelper::enableCategory(LogCategory::Job, 1);
    EXPECT_EQ(library.log().getCategoryMask(), 1u << 3);
    LoggingHelper::enableCategory(LogCategory::Core, 0);
    EXPECT_EQ(library.log().getCategoryMask(), (1u << 3) | 1u);

    library.log().removeCategory(LogCategory::Http, 1);
    EXPECT_EQ(library.log().getCategoryMask(), ~(1u << 17));
    library.log().setCategoryMask(0xFFFFFFFFu);
    library.log().removeCategory(LogCategory::Http, 0);
    EXPECT_EQ(library.log().getCategoryMask(), ~(1u << 17));
}

TEST(EventLog, LineBreaksAreJoinedUnlessRawAndABadCategoryIsReportedThenWritten)
{
    LibraryScope library;
    library.log().enableRawOutput(false);
    AVU_LOG(Info, Core, "first\nsecond");
    EXPECT_EQ(library.lines().get().back(), "[AvuServices - Info| Core]: first second \n");
    library.log().enableRawOutput(true);
    AVU_LOG(Info, Core, "first\nsecond");
    EXPECT_EQ(library.lines().get().back(), "[AvuServices - Info| Core]: first\nsecond\n");

    AssertRecorder asserts;
    library.lines().clear();
    library.log().output(LogLevel::Error, static_cast<LogCategory>(24), "odd line\n", "file", 1);
    ASSERT_EQ(AssertRecorder::records().size(), 1u);
    EXPECT_EQ(AssertRecorder::records()[0].expression.rfind("static_cast<int32>(category) >= ", 0), 0u);
    EXPECT_EQ(library.lines().get(), std::vector<std::string>{"odd line\n"});
}

TEST(LogFormatter, PrefixHoldsThreadCounterAndTimeAsAsked)
{
    ealSetTimeSource(&fixedTime);
    LibraryScope library;
    LogFormatter* formatter = library.log().getFormatter();

    formatter->setFlags(LogFormatter::LocalTime);
    library.log().output(LogLevel::Error, LogCategory::Core, "text", "file", 1);
    EXPECT_EQ(library.lines().get().back(), "(12h34m56s) text");

    formatter->setFlags(LogFormatter::LocalTime | LogFormatter::ThreadId | LogFormatter::LineCounter);
    library.log().output(LogLevel::Error, LogCategory::Core, "a", "file", 1);
    library.log().output(LogLevel::Error, LogCategory::Core, "b", "file", 1);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "(%x|#0|12h34m56s) a", getCurrentThreadId());
    EXPECT_EQ(library.lines().get()[1], expected);
    std::snprintf(expected, sizeof(expected), "(%x|#1|12h34m56s) b", getCurrentThreadId());
    EXPECT_EQ(library.lines().get()[2], expected);

    formatter->setFlags(0);
    library.log().output(LogLevel::Error, LogCategory::Core, "bare", "file", 1);
    EXPECT_EQ(library.lines().get().back(), "bare");
    ealSetTimeSource(nullptr);
}

TEST(EalLogOutput, LevelsMapToPlatformLevels)
{
    const std::pair<LogLevel, int> cases[] = {
        {LogLevel::Debug, 1},  {LogLevel::Info, 1},        {LogLevel::Warning, 2},      {LogLevel::Error, 4},
        {LogLevel::Always, 4}, {LogLevel::LogLevelEnd, 0}, {LogLevel::LogLevelBegin, 0}};
    for (const auto& [level, platform] : cases)
        EXPECT_EQ(EalLogOutput::getPlatformLevel(level), platform);
}

int g_dumps = 0;
std::string g_dumpLabel;
void recordDump(const char* label)
{
    ++g_dumps;
    g_dumpLabel = label;
}

TEST(Assertion, FailedChecksAreLoggedCountedAndHandedOnButNeverStopTheProcess)
{
    {
        // Without an instance nothing is logged, the handler still runs.
        AssertRecorder asserts;
        AVU_ASSERT(false, "no instance");
        EXPECT_EQ(AssertRecorder::records().size(), 1u);
        EXPECT_EQ(AssertRecorder::records()[0].expression, "conditionResult");
    }

    LibraryScope library;
    {
        AssertRecorder asserts;
        const int line = __LINE__ + 1;
        AVU_VERIFY(1 + 1 == 3);
        const std::string expected =
            std::string("[AvuServices - Error| Core]: AvuServices ASSERT: Unexpected result "
                        "(QK_VERIFY) ") +
            __FILE__ + ", line " + std::to_string(line) + "\n";
        EXPECT_EQ(library.lines().get().back(), expected);
        ASSERT_EQ(AssertRecorder::records().size(), 1u);
        EXPECT_EQ(AssertRecorder::records()[0].line, line);
    }

    // No callback: the crash-dump writer is asked, and the code after the check runs.
    g_dumps = 0;
    setCrashDumpWriter(&recordDump);
    bool continued = false;
    AVU_ASSERT(false, "dump me");
    continued = true;
    EXPECT_TRUE(continued);
    EXPECT_EQ(g_dumps, 1);
    EXPECT_EQ(g_dumpLabel, "conditionResult");

    // Bad-event counting with bit 0: counted only, no dump.
    BadEvents* badEvents = BadEvents::createInstance();
    badEvents->setFlags(1);
    AVU_ASSERT(false, "counted");
    EXPECT_EQ(badEvents->getCount(0), 1u);
    EXPECT_EQ(g_dumps, 1);
    {
        AssertRecorder asserts;
        AVU_ASSERT(false, "counted and called back");
        EXPECT_EQ(badEvents->getCount(0), 2u);
        EXPECT_EQ(AssertRecorder::records().size(), 1u);
    }
    badEvents->reset();
    EXPECT_EQ(badEvents->getCount(0), 0u);
    EXPECT_EQ(badEvents->getFlags(), 0u);
    BadEvents::deleteInstance();
    clearCrashDumpWriter();
    EXPECT_FALSE(wasProcessExitRequested()) << "a failed check never asks for the exit";
}

TEST(Assertion, ExitFlagIsRaisedByAPositiveCodeOnly)
{
    for (int32_t code : {0, -1, INT32_MIN})
    {
        reportProcessExit(code);
        EXPECT_FALSE(wasProcessExitRequested()) << code;
    }
    reportProcessExit(1);
    EXPECT_TRUE(wasProcessExitRequested());
    reportProcessExit(0);
    EXPECT_TRUE(wasProcessExitRequested()) << "nothing clears it";
}

} // namespace
} // namespace avuservices
