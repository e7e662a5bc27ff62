// The main function of every test program: GoogleTest's, plus a time limit for each test.
//
// CTest runs a test program whole, as one test with the program's time limit; GAV_TEST_TIMEOUT
// (seconds, set by the build for each program) keeps the limit of one test as well: a test that
// runs past it is named and the program ends with a failure, rather than holding the whole program
// until CTest stops it without saying which test hung. The limit is an alarm, so that it adds no
// thread to the programs' own. The test support's waits end shortly before that limit
// (support/TestTime.hpp).

#include "support/ChildProcess.hpp"
#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

#include <unistd.h>

#if defined(GAV_ADDRESS_SANITIZER)
// The leak checker's own list of what it does not report. Mesa's software driver keeps state for
// each thread that had one of its contexts current and never frees it when the thread ends (a
// device test compiles shaders on a worker that ends): the driver's, not ours, and only there.
// The C library's block of a thread's later thread-specific keys is freed as the thread ends,
// after the sanitizer has stopped counting the thread: a thread still ending as the program
// exits leaves it unreferenced while the leak check runs, a leak of no one's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\n"
           "leak:pthread_setspecific\n";
}
#endif

namespace
{

// Written before each test, read by the alarm's handler: only what a signal handler may touch.
char gTimeoutMessage[512];
volatile std::sig_atomic_t gTimeoutLength = 0;

extern "C" void onTestTimeout(int)
{
    const ssize_t written = write(STDERR_FILENO, gTimeoutMessage, static_cast<size_t>(gTimeoutLength));
    static_cast<void>(written);
    // _exit runs no exit handlers: the programs the test started are ended here.
    TestSupport::fEndChildrenNow();
    _exit(124);
}

class tTestTimeLimit final : public ::testing::EmptyTestEventListener
{
public:
    explicit tTestTimeLimit(unsigned seconds) : mSeconds(seconds) { std::signal(SIGALRM, onTestTimeout); }

    void OnTestStart(const ::testing::TestInfo& test) override
    {
        const int length = std::snprintf(gTimeoutMessage, sizeof gTimeoutMessage,
                                         "\n[  TIMEOUT ] %s.%s ran past its time limit of %u s\n",
                                         test.test_suite_name(), test.name(), mSeconds);
        gTimeoutLength = length < 0 ? 0 : std::min<int>(length, sizeof gTimeoutMessage - 1);
        TestSupport::fStartTestTime(mSeconds);
        alarm(mSeconds);
    }

    void OnTestEnd(const ::testing::TestInfo&) override { alarm(0); }

private:
    const unsigned mSeconds;
};

unsigned timeLimitSeconds()
{
    const char* text = std::getenv("GAV_TEST_TIMEOUT");
    if (text == nullptr)
        return 0;
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && seconds > 0 && seconds < 1000000 ? static_cast<unsigned>(seconds)
                                                                           : 0;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (const unsigned seconds = timeLimitSeconds(); seconds > 0)
        ::testing::UnitTest::GetInstance()->listeners().Append(new tTestTimeLimit(seconds));
    return RUN_ALL_TESTS();
}
