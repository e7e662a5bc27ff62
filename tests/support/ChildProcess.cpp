#include "support/ChildProcess.hpp"

#include "support/TestTime.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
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

// The programs still running when this program exits (a test's library called exit, the tests
// ended with a server still up) end with it, whatever they started in their group too.
void fEndChildrenAtExit()
{
    fEndChildrenNow();
}

// The programs started and not reaped yet, by process id (each its process group's leader): a
// fixed table that a signal handler may read. It is this process's: a copy made by fork starts it
// anew.
constexpr int cChildSlots = 256;
std::atomic<pid_t> gChildren[cChildSlots];
std::atomic<pid_t> gChildrenOf{0};

void fRemember(pid_t pid) noexcept
{
    if (gChildrenOf.load() != ::getpid())
    {
        for (std::atomic<pid_t>& slot : gChildren)
        {
            slot.store(0);
        }
        gChildrenOf.store(::getpid());
        std::atexit(fEndChildrenAtExit);
    }
    for (std::atomic<pid_t>& slot : gChildren)
    {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, pid))
        {
            return;
        }
    }
}

void fForget(pid_t pid) noexcept
{
    for (std::atomic<pid_t>& slot : gChildren)
    {
        pid_t held = pid;
        if (slot.compare_exchange_strong(held, 0))
        {
            return;
        }
    }
}

// Held from a program's last signal to its reaping: once reaped, its number (and its group's) may
// be the system's to give to another program, which a late signal would then reach.
std::mutex gReaping;

// Whether the program has ended, reaping it then: what it started in its group is ended first,
// while its own unreaped end still holds the group's number, and it is forgotten before it is
// reaped, so that no signal of ours reaches a number the system may have given to another; its
// status, or -1 when it was not this process's to wait for.
bool fReapIfEnded(pid_t pid, int& status, bool block)
{
    for (;;)
    {
        siginfo_t info{};
        const int seen =
            ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG));
        if (seen < 0 && errno == EINTR)
        {
            continue;
        }
        if (seen < 0)
        {
            fForget(pid);
            status = -1;
            return true;
        }
        if (info.si_pid != pid)
        {
            return false;
        }
        const std::lock_guard<std::mutex> reaping(gReaping);
        ::kill(-pid, SIGKILL);
        fForget(pid);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        return true;
    }
}

// Waits for the program until the deadline; true with its status when it ended.
bool fWaitUntil(pid_t pid, int& status, tClock::time_point deadline)
{
    for (;;)
    {
        if (fReapIfEnded(pid, status, false))
        {
            return true;
        }
        if (tClock::now() >= deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Ends the program and whatever it started in its group, and reaps it.
int fKillAndReap(pid_t pid)
{
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    int status = 0;
    fReapIfEnded(pid, status, true);
    return status;
}

// Every program is started from one thread that lives as long as this process: the kernel sends a
// child its parent-death signal when the thread that started it ends, and a test's own threads
// (the steps run beside a program, a reader) may end before the programs they started.
class tStarter
{
public:
    static tStarter& fGet()
    {
        // Never destroyed: a program may be started and ended while the process exits.
        static tStarter* const starter = new tStarter();
        return *starter;
    }
    pid_t fStart(const std::function<pid_t()>& start)
    {
        if (::getpid() != mProcess)
        {
            // A copy of this program made by fork has only the thread that made it.
            const pid_t pid = start();
            if (pid > 0)
            {
                fRemember(pid);
            }
            return pid;
        }
        const std::lock_guard<std::mutex> one(mOneAtATime);
        std::unique_lock<std::mutex> lock(mMutex);
        mJob = &start;
        mStarted.notify_one();
        mDone.wait(lock, [this] { return mJob == nullptr; });
        return mPid;
    }

private:
    tStarter()
    {
        std::thread(
            [this]
            {
                std::unique_lock<std::mutex> lock(mMutex);
                for (;;)
                {
                    mStarted.wait(lock, [this] { return mJob != nullptr; });
                    mPid = (*mJob)();
                    if (mPid > 0)
                    {
                        fRemember(mPid);
                    }
                    mJob = nullptr;
                    mDone.notify_one();
                }
            })
            .detach();
    }
    const pid_t mProcess = ::getpid();
    std::mutex mOneAtATime;
    std::mutex mMutex;
    std::condition_variable mStarted;
    std::condition_variable mDone;
    const std::function<pid_t()>* mJob = nullptr;
    pid_t mPid = 0;
};

void fClose(int& descriptor)
{
    if (descriptor >= 0)
    {
        ::close(descriptor);
        descriptor = -1;
    }
}

// Starts the run's program with the given descriptors as its standard input, output and errors
// (-1: /dev/null), in a process group of its own and with no other descriptor of this process;
// its process id, or 0.
pid_t fSpawn(const tChildRun& run, int input, int output, int errors)
{
    // The program runs through setpriv (below): one that cannot be run is found here, as
    // posix_spawnp would find it, rather than as setpriv's exit code.
    const auto fRunnable = [](const std::string& path) { return ::access(path.c_str(), X_OK) == 0; };
    bool found = run.mProgram.find('/') != std::string::npos && fRunnable(run.mProgram);
    const char* path = std::getenv("PATH");
    for (std::string_view folders = path != nullptr ? path : "";
         !found && run.mProgram.find('/') == std::string::npos && !folders.empty();)
    {
        const std::size_t end = std::min(folders.find(':'), folders.size());
        const std::string folder(folders.substr(0, end));
        found = fRunnable((folder.empty() ? std::string(".") : folder) + "/" + run.mProgram);
        folders.remove_prefix(std::min(end + 1, folders.size()));
    }
    if (!found)
    {
        return 0;
    }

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

    // setpriv sets the parent-death signal in the child before it runs the program (posix_spawn
    // sets none), so that the program ends when this one does, however it ends.
    std::vector<std::string> arguments = {"setpriv", "--pdeathsig", "KILL", "--"};
    if (run.mFileSizeLimit != 0)
    {
        // posix_spawn sets no resource limits: prlimit sets the limit and runs the program, env
        // has it ignore SIGXFSZ (kept across exec) so that a write past the limit fails with
        // EFBIG instead of killing it. Both take arguments, never shell text.
        const std::string limit = std::to_string(run.mFileSizeLimit);
        arguments.insert(arguments.end(),
                         {"env", "--ignore-signal=XFSZ", "prlimit", "--fsize=" + limit + ":" + limit, "--"});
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
    for (const auto& [from, to] : {std::pair{output, 1}, std::pair{errors, 2}})
    {
        if (from >= 0)
        {
            posix_spawn_file_actions_adddup2(&actions, from, to);
        }
        else
        {
            posix_spawn_file_actions_addopen(&actions, to, "/dev/null", O_WRONLY, 0);
        }
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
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
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    const pid_t pid = tStarter::fGet().fStart(
        [&]
        {
            pid_t started = 0;
            return ::posix_spawnp(&started, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0
                       ? started
                       : 0;
        });
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}
} // namespace

// Copies what a program writes to a pipe to this program's standard error as it comes, on a
// thread of its own, so that the program never waits on a full pipe.
//
// A copy of this program made by fork (tForkedChild) inherits every lock as it stood, held by
// threads that are not copied; the sanitizers' allocator keeps one that a thread holds while it
// starts or ends. So the thread allocates nothing between the two: the constructor returns once
// the thread is in its loop, which makes no allocation, and the thread ends only when told to,
// on the thread that joins it, which therefore makes no copy meanwhile.
class tCopyToErrors
{
public:
    explicit tCopyToErrors(int descriptor) : mDescriptor(descriptor), mThread([this] { fCopy(); })
    {
        while (!mCopying.load(std::memory_order_acquire))
        {
            std::this_thread::yield();
        }
    }
    ~tCopyToErrors() { fFinish(); }
    tCopyToErrors(const tCopyToErrors&) = delete;
    tCopyToErrors& operator=(const tCopyToErrors&) = delete;
    // Copies what the pipe holds now and stops (its writer has ended: nothing more is coming that
    // is worth a wait; a program it left behind may hold the pipe open).
    void fFinish()
    {
        if (mThread.joinable())
        {
            mFinish.store(true, std::memory_order_release);
            mThread.join();
            fClose(mDescriptor);
        }
    }

private:
    void fCopy()
    {
        mCopying.store(true, std::memory_order_release);
        char buffer[4096];
        bool open = true;
        for (;;)
        {
            const bool finishing = mFinish.load(std::memory_order_acquire);
            if (!open)
            {
                if (finishing)
                {
                    return;
                }
                ::poll(nullptr, 0, 50);
                continue;
            }
            pollfd readable{mDescriptor, POLLIN, 0};
            const int ready = ::poll(&readable, 1, finishing ? 0 : 50);
            if (ready < 0 && errno == EINTR)
            {
                continue;
            }
            if (ready <= 0)
            {
                open = ready == 0;
                if (finishing)
                {
                    return;
                }
                continue;
            }
            const ssize_t got = ::read(mDescriptor, buffer, sizeof(buffer));
            if (got < 0 && errno == EINTR)
            {
                continue;
            }
            if (got <= 0)
            {
                open = false;
                continue;
            }
            for (ssize_t written = 0; written < got;)
            {
                const ssize_t count =
                    ::write(STDERR_FILENO, buffer + written, static_cast<size_t>(got - written));
                if (count <= 0 && errno != EINTR)
                {
                    break;
                }
                written += count > 0 ? count : 0;
            }
        }
    }
    int mDescriptor;
    std::atomic<bool> mFinish{false};
    std::atomic<bool> mCopying{false};
    std::thread mThread;
};

void fEndChildrenNow() noexcept
{
    if (gChildrenOf.load() != ::getpid())
    {
        return;
    }
    for (const std::atomic<pid_t>& slot : gChildren)
    {
        const pid_t pid = slot.load();
        if (pid > 0)
        {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
        }
    }
}

bool fSignalIfRunning(pid_t pid, int signal) noexcept
{
    if (pid <= 0 || gChildrenOf.load() != ::getpid())
    {
        return false;
    }
    const std::lock_guard<std::mutex> reaping(gReaping);
    for (const std::atomic<pid_t>& slot : gChildren)
    {
        if (slot.load() == pid)
        {
            return ::kill(pid, signal) == 0;
        }
    }
    return false;
}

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
        result.mOutputEnded = open == 0;
        int status = 0;
        const bool ended = fWaitUntil(pid, status, deadline);
        result.mEndedAt = tClock::now();
        if (!ended)
        {
            status = fKillAndReap(pid);
        }
        result.mStatus = ended ? status : -1;
    }
    fClose(output[0]);
    fClose(errors[0]);
    return result;
}

tServerProcess::tServerProcess() = default;

tServerProcess::~tServerProcess()
{
    fStop();
}

bool tServerProcess::fStart(const tChildRun& run)
{
    fStop();
    mFirstLine.clear();
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    int errors[2] = {-1, -1};
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0)
    {
        for (int* end : {&input[0], &input[1], &output[0], &output[1]})
        {
            fClose(*end);
        }
        return false;
    }
    tChildRun server = run;
    server.mFileSizeLimit = 0;
    mPid = fSpawn(server, input[0], output[1], errors[1]);
    fClose(input[0]);
    fClose(output[1]);
    fClose(errors[1]);
    mErrors = std::make_unique<tCopyToErrors>(errors[0]);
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
    int status = -1;
    if (mPid > 0)
    {
        ::kill(-mPid, SIGTERM);
        if (!fWaitUntil(mPid, status, tClock::now() + std::chrono::seconds(10)))
        {
            status = fKillAndReap(mPid);
        }
        mPid = 0;
    }
    mErrors.reset();
    return status;
}

tForkedChild::tForkedChild(const std::function<int()>& part)
{
    fFork(part);
    fCopyOutput();
}

std::vector<std::unique_ptr<tForkedChild>>
tForkedChild::fForkAll(const std::vector<std::function<int()>>& parts)
{
    std::vector<std::unique_ptr<tForkedChild>> children;
    for (const std::function<int()>& part : parts)
    {
        children.push_back(std::unique_ptr<tForkedChild>(new tForkedChild()));
        children.back()->fFork(part);
    }
    for (const std::unique_ptr<tForkedChild>& child : children)
    {
        child->fCopyOutput();
    }
    return children;
}

void tForkedChild::fFork(const std::function<int()>& part)
{
    int output[2] = {-1, -1};
    if (::pipe2(output, O_CLOEXEC) != 0)
    {
        return;
    }
    // What this program has buffered is written once, not once more by the copy.
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        // Gone already when this program ended before the signal was set.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        {
            ::_exit(127);
        }
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(output[1], STDERR_FILENO);
        const int code = part();
        std::fflush(nullptr);
        ::_exit(code);
    }
    fClose(output[1]);
    if (pid < 0)
    {
        fClose(output[0]);
        return;
    }
    mPid = pid;
    fRemember(pid);
    mOutputEnd = output[0];
}

void tForkedChild::fCopyOutput()
{
    if (mOutputEnd >= 0)
    {
        mOutput = std::make_unique<tCopyToErrors>(mOutputEnd);
        mOutputEnd = -1;
    }
}

tForkedChild::~tForkedChild()
{
    if (mPid > 0)
    {
        fKillAndReap(mPid);
    }
}

int tForkedChild::fWait()
{
    if (mPid <= 0)
    {
        return -1;
    }
    int status = 0;
    // The copy's own waits end at the test's deadline: a second more lets it report what it
    // missed and end, within the reserve the deadline leaves.
    const bool ended = fWaitUntil(mPid, status, fTestDeadline() + std::chrono::seconds(1));
    if (!ended)
    {
        fKillAndReap(mPid);
    }
    mPid = 0;
    mOutput.reset();
    return ended ? status : -1;
}
double fProcessCpuSeconds(pid_t process)
{
    std::ifstream file("/proc/" + std::to_string(process) + "/stat");
    std::string text;
    std::getline(file, text);
    // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
    {
        return -1.0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0.0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
    {
        if (i >= 12)
        {
            ticks += std::strtod(field.c_str(), nullptr);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}
} // namespace TestSupport
