#include "platform/thread/Thread.hpp"

#include <gtest/gtest.h>

#include <future>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

namespace Platform
{
namespace
{
std::string fOwnName()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

std::uint32_t fReportName(void* argument)
{
    static_cast<std::promise<std::string>*>(argument)->set_value(fOwnName());
    return 0;
}
} // namespace

TEST(Thread, NamesAreCutToFifteenCharacters)
{
    struct tCase
    {
        const char* mName;
        const char* mSeen;
    };
    const tCase cases[] = {
        {"Short", "Short"},
        {"FifteenCharsAbc", "FifteenCharsAbc"},
        {"SixteenCharsAbcd", "SixteenCharsAbc"},
        {"AMuchLongerNameThanAllowed", "AMuchLongerName"},
        {nullptr, ""},
    };
    std::vector<std::string> seen;
    std::thread(
        [&]
        {
            for (const tCase& c : cases)
            {
                fSetThreadName(c.mName);
                seen.push_back(fOwnName());
            }
        })
        .join();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ(seen[i], cases[i].mSeen) << i;
    }
}

TEST(Thread, BegunThreadRunsUnderItsName)
{
    std::promise<std::string> name;
    std::future<std::string> reported = name.get_future();
    std::uint32_t id = 0;
    tNativeThread* thread = fBeginThread(&fReportName, &name, "WorkerThreadWithALongName", 0, id);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(reported.get(), "WorkerThreadWit");
    fCloseThread(thread);
}

// Each thread has its own id, the system's, asked again from the same thread alike; a forked
// child's thread has the child's own, not its parent's (the parent asked before the fork).
TEST(Thread, TheCurrentThreadIdIsTheSystemsOwnForEachThreadAndChild)
{
    const std::uint32_t own = fCurrentThreadId();
    EXPECT_EQ(own, static_cast<std::uint32_t>(::gettid()));
    EXPECT_EQ(fCurrentThreadId(), own);
    std::uint32_t other = 0;
    std::uint32_t otherSystem = 0;
    std::thread(
        [&]
        {
            other = fCurrentThreadId();
            otherSystem = static_cast<std::uint32_t>(::gettid());
        })
        .join();
    EXPECT_EQ(other, otherSystem);
    EXPECT_NE(other, own);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::_exit(fCurrentThreadId() == static_cast<std::uint32_t>(::gettid()) ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child took its parent's id";
}
} // namespace Platform
