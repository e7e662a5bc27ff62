#include "support/ChildProcess.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport
{
namespace
{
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
} // namespace

bool tChildResult::fExited() const noexcept
{
    return mStatus != -1 && WIFEXITED(mStatus);
}

int tChildResult::fExitCode() const noexcept
{
    return fExited() ? WEXITSTATUS(mStatus) : -1;
}

tChildResult fRunChild(const tChildRun& run)
{
    tChildResult result;
    // Everything the child needs is made before the fork: after it, only calls that are safe
    // in a forked copy of a threaded process run.
    std::vector<std::string> settings;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        settings.emplace_back(*entry);
    }
    settings.insert(settings.end(), run.mEnvironment.begin(), run.mEnvironment.end());
    std::vector<char*> envp;
    for (std::string& setting : settings)
    {
        envp.push_back(setting.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> arguments{run.mProgram};
    arguments.insert(arguments.end(), run.mArguments.begin(), run.mArguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
    {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : run.mBlockedSignals)
    {
        sigaddset(&blocked, signal);
    }
    // Pipes, not files: a limit on the size of the program's files must not cut its messages.
    int output[2] = {-1, -1};
    int errors[2] = {-1, -1};
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0)
    {
        return result;
    }

    // Blocked before the fork, so that the child has them blocked from its first instruction.
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    const pid_t pid = ::fork();
    if (pid != 0)
    {
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    if (pid == 0)
    {
        ::dup2(output[1], 1);
        ::dup2(errors[1], 2);
        const int input = ::open("/dev/null", O_RDONLY);
        ::dup2(input, 0);
        if (!run.mWorkingFolder.empty() && ::chdir(run.mWorkingFolder.c_str()) != 0)
        {
            ::_exit(127);
        }
        if (run.mFileSizeLimit != 0)
        {
            // A write past the limit fails with EFBIG instead of raising SIGXFSZ.
            const rlimit limit{run.mFileSizeLimit, run.mFileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_IGN);
        }
        ::sigprocmask(SIG_SETMASK, &blocked, nullptr);
        ::execve(run.mProgram.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(output[1]);
    ::close(errors[1]);
    if (pid > 0)
    {
        if (run.mWhileRunning)
        {
            run.mWhileRunning(pid);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(run.mTimeoutMs);
        pollfd pipes[2] = {{output[0], POLLIN, 0}, {errors[0], POLLIN, 0}};
        std::string* texts[2] = {&result.mOutput, &result.mErrors};
        int open = 2;
        while (open != 0 && std::chrono::steady_clock::now() < deadline)
        {
            if (::poll(pipes, 2, 10) <= 0)
            {
                continue;
            }
            for (int i = 0; i < 2; ++i)
            {
                if (pipes[i].fd >= 0 && pipes[i].revents != 0 && !fDrain(pipes[i].fd, *texts[i]))
                {
                    pipes[i].fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        bool ended = false;
        while (!(ended = ::waitpid(pid, &status, WNOHANG) == pid) &&
               std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!ended)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        result.mStatus = ended ? status : -1;
    }
    ::close(output[0]);
    ::close(errors[0]);
    return result;
}
} // namespace TestSupport
