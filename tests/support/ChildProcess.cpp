#include "support/ChildProcess.hpp"

#include "support/TestTime.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport
{
namespace
{
using tClock = std::chrono::steady_clock;

// Moves what is there to read into the text; false once the pipe is closed.
bool fDrain(int descriptor, std::string& text)
{
    char buffer[4096];
    const ssize_t got = ::read(descriptor, buffer, sizeof(buffer));
    if (got > 0)
    {
        text.append(buffer, static_cast<std::size_t>(got));
        return true;
    }
    return got < 0 && errno == EINTR;
}

// The end of a time of the run's kind: milliseconds from now, or the test's deadline.
tClock::time_point fDeadlineAfter(int timeoutMs)
{
    return timeoutMs < 0 ? fTestDeadline() : tClock::now() + std::chrono::milliseconds(timeoutMs);
}

int fMsUntil(tClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - tClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the program until the deadline; true with its status when it ended.
bool fWaitUntil(pid_t pid, int& status, tClock::time_point deadline)
{
    for (;;)
    {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR))
        {
            return ended == pid;
        }
        if (tClock::now() >= deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void fClose(int& descriptor)
{
    if (descriptor >= 0)
    {
        ::close(descriptor);
        descriptor = -1;
    }
}

// Starts the run's program with the given descriptors as its standard input, output and errors
// (-1: /dev/null for input, this process's own for output and errors); its process id, or 0.
pid_t fSpawn(const tChildRun& run, int input, int output, int errors)
{
    // This process's environment, each added setting in place of one of the same name.
    std::vector<std::string> settings;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string_view setting(*entry);
        bool replaced = false;
        for (const std::string& added : run.mEnvironment)
        {
            const std::size_t name = added.find('=');
            replaced =
                replaced || (name != std::string::npos &&
                             setting.substr(0, name + 1) == std::string_view(added).substr(0, name + 1));
        }
        if (!replaced)
        {
            settings.emplace_back(setting);
        }
    }
    settings.insert(settings.end(), run.mEnvironment.begin(), run.mEnvironment.end());
    std::vector<char*> envp;
    for (std::string& setting : settings)
    {
        envp.push_back(setting.data());
    }
    envp.push_back(nullptr);

    std::vector<std::string> arguments;
    if (run.mFileSizeLimit != 0)
    {
        // posix_spawn sets no resource limits: prlimit sets the limit and runs the program, env
        // has it ignore SIGXFSZ (kept across exec) so that a write past the limit fails with
        // EFBIG instead of killing it. Both take arguments, never shell text.
        const std::string limit = std::to_string(run.mFileSizeLimit);
        arguments = {"env", "--ignore-signal=XFSZ", "prlimit", "--fsize=" + limit + ":" + limit, "--"};
    }
    arguments.push_back(run.mProgram);
    arguments.insert(arguments.end(), run.mArguments.begin(), run.mArguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
    {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
    {
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    }
    else
    {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (output >= 0)
    {
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    }
    if (errors >= 0)
    {
        posix_spawn_file_actions_adddup2(&actions, errors, 2);
    }
    if (!run.mWorkingFolder.empty())
    {
        posix_spawn_file_actions_addchdir_np(&actions, run.mWorkingFolder.c_str());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : run.mBlockedSignals)
    {
        sigaddset(&blocked, signal);
    }
    posix_spawnattr_setsigmask(&attributes, &blocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}
} // namespace

bool tChildResult::fExited() const noexcept
{
    return mStatus != -1 && WIFEXITED(mStatus);
}

int tChildResult::fSignal() const noexcept
{
    return mStatus != -1 && WIFSIGNALED(mStatus) ? WTERMSIG(mStatus) : 0;
}

int tChildResult::fExitCode() const noexcept
{
    return fExited() ? WEXITSTATUS(mStatus) : -1;
}

tChildResult fRunChild(const tChildRun& run)
{
    tChildResult result;
    // Pipes, not files: a limit on the size of the program's files must not cut its messages.
    int output[2] = {-1, -1};
    int errors[2] = {-1, -1};
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0)
    {
        fClose(output[0]);
        fClose(output[1]);
        return result;
    }
    const pid_t pid = fSpawn(run, -1, output[1], errors[1]);
    fClose(output[1]);
    fClose(errors[1]);
    if (pid > 0)
    {
        pollfd pipes[2] = {{output[0], POLLIN, 0}, {errors[0], POLLIN, 0}};
        std::string* texts[2] = {&result.mOutput, &result.mErrors};
        int open = 2;
        bool noticed = false;
        // Where the first line of standard error not yet handed to mOnErrorLine starts.
        std::size_t linesSeen = 0;
        // What the program wrote within the time given (ms), read as it comes.
        const auto fReadFor = [&](int ms)
        {
            if (open == 0)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                return;
            }
            if (::poll(pipes, 2, ms) <= 0)
            {
                return;
            }
            for (int i = 0; i < 2; ++i)
            {
                if (pipes[i].fd >= 0 && pipes[i].revents != 0 && !fDrain(pipes[i].fd, *texts[i]))
                {
                    pipes[i].fd = -1;
                    --open;
                }
            }
            if (!run.mSignalWhen.empty() && !result.fSignalled() &&
                result.mErrors.find(run.mSignalWhen) != std::string::npos)
            {
                result.mSignalledAt = tClock::now();
                ::kill(pid, run.mSignal);
            }
            if (!run.mNoticeWhen.empty() && !noticed &&
                result.mErrors.find(run.mNoticeWhen) != std::string::npos)
            {
                noticed = true;
                if (run.mOnNotice)
                {
                    run.mOnNotice();
                }
            }
            for (std::size_t end = result.mErrors.find('\n', linesSeen);
                 run.mOnErrorLine && end != std::string::npos; end = result.mErrors.find('\n', linesSeen))
            {
                run.mOnErrorLine(result.mErrors.substr(linesSeen, end - linesSeen));
                linesSeen = end + 1;
            }
        };
        // The caller's steps run beside the reading: a program that writes more than a pipe
        // holds while they run must not stall on its writes.
        if (run.mWhileRunning)
        {
            std::atomic<bool> running{true};
            std::thread alongside(
                [&]
                {
                    run.mWhileRunning(pid);
                    running.store(false, std::memory_order_release);
                });
            while (running.load(std::memory_order_acquire))
            {
                fReadFor(50);
            }
            alongside.join();
        }
        const auto deadline = fDeadlineAfter(run.mTimeoutMs);
        while (open != 0 && tClock::now() < deadline)
        {
            fReadFor(std::min(fMsUntil(deadline), 100));
        }
        int status = 0;
        const bool ended = fWaitUntil(pid, status, deadline);
        result.mEndedAt = tClock::now();
        if (!ended)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        result.mStatus = ended ? status : -1;
    }
    fClose(output[0]);
    fClose(errors[0]);
    return result;
}

bool tServerProcess::fStart(const tChildRun& run)
{
    fStop();
    mFirstLine.clear();
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
    {
        fClose(input[0]);
        fClose(input[1]);
        return false;
    }
    tChildRun server = run;
    server.mFileSizeLimit = 0;
    mPid = fSpawn(server, input[0], output[1], -1);
    fClose(input[0]);
    fClose(output[1]);
    mInput = input[1];
    const auto deadline = fDeadlineAfter(run.mTimeoutMs);
    pollfd readable{output[0], POLLIN, 0};
    char c = 0;
    while (mPid > 0 && ::poll(&readable, 1, fMsUntil(deadline)) == 1 && ::read(output[0], &c, 1) == 1 &&
           c != '\n')
    {
        mFirstLine.push_back(c);
    }
    if (run.mKeepOutput)
        mOutput = output[0];
    else
        fClose(output[0]);
    if (c != '\n')
    {
        fStop();
        return false;
    }
    return true;
}

bool tServerProcess::fSendLine(const std::string& line)
{
    if (mInput < 0)
    {
        return false;
    }
    const std::string text = line + "\n";
    size_t written = 0;
    while (written < text.size())
    {
        const ssize_t count = ::write(mInput, text.data() + written, text.size() - written);
        if (count <= 0)
        {
            return false;
        }
        written += size_t(count);
    }
    return true;
}

bool tServerProcess::fReadLine(std::string& line, int timeoutMs)
{
    const auto deadline = fDeadlineAfter(timeoutMs);
    for (;;)
    {
        const size_t end = mPending.find('\n');
        if (end != std::string::npos)
        {
            line = mPending.substr(0, end);
            mPending.erase(0, end + 1);
            return true;
        }
        if (mOutput < 0)
        {
            return false;
        }
        pollfd readable{mOutput, POLLIN, 0};
        if (::poll(&readable, 1, fMsUntil(deadline)) != 1)
        {
            return false;
        }
        char buffer[4096];
        const ssize_t count = ::read(mOutput, buffer, sizeof(buffer));
        if (count <= 0)
        {
            return false;
        }
        mPending.append(buffer, size_t(count));
    }
}

int tServerProcess::fStop()
{
    fClose(mInput);
    fClose(mOutput);
    mPending.clear();
    if (mPid <= 0)
    {
        return -1;
    }
    ::kill(mPid, SIGTERM);
    int status = 0;
    if (!fWaitUntil(mPid, status, tClock::now() + std::chrono::seconds(10)))
    {
        ::kill(mPid, SIGKILL);
        ::waitpid(mPid, &status, 0);
    }
    mPid = 0;
    return status;
}
} // namespace TestSupport
