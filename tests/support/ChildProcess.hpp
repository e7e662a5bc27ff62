#pragma once

// Runs a program as a person would from a shell, without one: its own process started with
// posix_spawn from an argument vector (no argument is ever read as shell text), added
// environment settings and a working folder, with what it prints collected and its exit status
// kept. A run can limit the size of files the program writes (a full disk, without root: a write
// past the limit fails with EFBIG) and is killed when it outlives its time, by default shortly
// before the running test's own limit (support/TestTime.hpp), so that what it printed is still
// reported. A server runs beside the tests instead, until it is stopped; every wait for it is
// bounded too.
//
// Whatever way the test program ends (its tests done, a crash, an exit from a library, its time
// limit, SIGKILL), no program it started outlives it: each runs in a process group of its own,
// which is ended when the program is reaped and at this program's exit, and is sent SIGKILL by
// the kernel once this program is gone (its parent-death signal). None of them writes to this
// program's own standard output or error, which CTest reads to their end: a program left holding
// them would keep CTest waiting until the whole program's limit.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace TestSupport
{
// A time that lasts until shortly before the running test's limit (fTestDeadline).
inline constexpr int cUntilTestLimit = -1;

struct tChildRun
{
    // A path, or a name looked up on PATH (one without a slash).
    std::string mProgram;
    std::vector<std::string> mArguments;
    // "NAME=value" settings added to this process's environment, each in place of a setting of
    // the same name.
    std::vector<std::string> mEnvironment;
    // Empty: this process's working folder.
    std::string mWorkingFolder;
    // Bytes any one file of the program may grow to; 0 for no limit.
    unsigned long mFileSizeLimit = 0;
    // Signals blocked in the program from its start (it unblocks those it handles).
    std::vector<int> mBlockedSignals;
    // Called once the program runs, with its process id, on a thread of its own while what the
    // program writes is read.
    std::function<void(pid_t)> mWhileRunning;
    // When not empty: the program is sent mSignal once its standard error first holds this text
    // (the run then goes on to the program's end).
    std::string mSignalWhen;
    int mSignal = 0;
    // When not empty: mOnNotice is called once, on the thread running the program, when its
    // standard error first holds this text (a test starts what depends on the program then).
    std::string mNoticeWhen;
    std::function<void()> mOnNotice;
    // When set: called with each whole line of standard error (without its line end) as it
    // comes, on the thread running the program (a test follows the program's state by it).
    std::function<void(const std::string&)> mOnErrorLine;
    // How long the program may run (a server: how long it may take to print its first line), in
    // milliseconds, or cUntilTestLimit. A program the test waits for to end by itself keeps the
    // default: its time on a loaded machine or under a sanitizer is no part of what is tested.
    int mTimeoutMs = cUntilTestLimit;
    // A server whose further output the test reads (fReadLine); otherwise its standard output is
    // closed after the first line.
    bool mKeepOutput = false;
};

struct tChildResult
{
    // The raw wait status; -1 when the program could not start or was killed for its time.
    int mStatus = -1;
    // Whether its standard output and error were read to their end: false when something it left
    // behind still held them at the end of the run's time.
    bool mOutputEnded = false;
    // Standard output and standard error, each whole.
    std::string mOutput;
    std::string mErrors;
    // When the run sent mSignal (for mSignalWhen), and when the program's end was seen.
    std::chrono::steady_clock::time_point mSignalledAt;
    std::chrono::steady_clock::time_point mEndedAt;

    bool fSignalled() const noexcept { return mSignalledAt != std::chrono::steady_clock::time_point(); }
    bool fExited() const noexcept;
    // The signal that ended the program; 0 when it exited or never ran.
    int fSignal() const noexcept;
    // The exit code; -1 unless the program exited.
    int fExitCode() const noexcept;
};

tChildResult fRunChild(const tChildRun& run);

// The processor seconds a running process has taken so far, all its threads (user and system
// time, from /proc); negative when it cannot be read (the process has gone).
double fProcessCpuSeconds(pid_t process);

class tCopyToErrors;

// A program that runs beside the tests (a test server) until it is stopped. Its standard input
// is a pipe from this object: it closes when the object stops the program or when the test
// program ends in any way, so a program that reads its input to the end ends with the tests.
// What it writes to its standard error is copied to the test program's as it comes.
class tServerProcess
{
public:
    tServerProcess();
    ~tServerProcess();
    tServerProcess(const tServerProcess&) = delete;
    tServerProcess& operator=(const tServerProcess&) = delete;

    // Starts the program and reads the first line it prints (a server: once it listens) within
    // the run's time; false, with the program stopped, when either fails. mWhileRunning and
    // mFileSizeLimit are not used.
    bool fStart(const tChildRun& run);
    // That line, without its line end.
    const std::string& fFirstLine() const noexcept { return mFirstLine; }
    bool fRunning() const noexcept { return mPid > 0; }
    // Writes the line and a line end to its input; false when it cannot be written.
    bool fSendLine(const std::string& line);
    // The next line it prints, without its line end, when one comes within the time (milliseconds
    // or cUntilTestLimit; only with mKeepOutput); false at its end of output or when the time is up.
    bool fReadLine(std::string& line, int timeoutMs);
    pid_t fPid() const noexcept { return mPid; }
    // Closes its input and ends it (SIGTERM to its process group, then SIGKILL after ten seconds),
    // and waits for it; its wait status, or -1 when none was running.
    int fStop();

private:
    pid_t mPid = 0;
    int mInput = -1;
    int mOutput = -1;
    std::unique_ptr<tCopyToErrors> mErrors;
    // Bytes read past the last line handed out.
    std::string mPending;
    std::string mFirstLine;
};

// A copy of this test program made by fork on the calling thread (a test's own thread: the copy
// is sent SIGKILL when that thread ends), which runs the part and ends with the exit code it
// returns. What the copy writes to its standard output and error is copied to this program's
// standard error as it comes. An object that goes while its copy runs (a test that failed before
// its wait) ends the copy.
class tForkedChild
{
public:
    explicit tForkedChild(const std::function<int()>& part);
    ~tForkedChild();
    tForkedChild(const tForkedChild&) = delete;
    tForkedChild& operator=(const tForkedChild&) = delete;

    // A copy for each part, all made before the output of any is copied: the copying runs on a
    // thread, and a copy made while this program runs threads may not start threads of its own
    // under the thread sanitizer, which ends it.
    static std::vector<std::unique_ptr<tForkedChild>>
    fForkAll(const std::vector<std::function<int()>>& parts);

    // Whether the copy was made.
    bool fStarted() const noexcept { return mPid > 0; }
    pid_t fPid() const noexcept { return mPid; }
    // Waits for the copy's end until just after the test's deadline (the copy's own waits end
    // there), then ends it; its raw wait status, or -1 when it was not made or had to be ended.
    int fWait();

private:
    tForkedChild() = default;
    void fFork(const std::function<int()>& part);
    void fCopyOutput();

    pid_t mPid = 0;
    // The pipe's end that the copy's output comes from, until its copying starts.
    int mOutputEnd = -1;
    std::unique_ptr<tCopyToErrors> mOutput;
};

// Sends SIGKILL to the process group of every program this process started that has not been
// reaped yet. Only calls that a signal handler may make: the test programs' time limit calls it
// before it ends the program.
void fEndChildrenNow() noexcept;

// Sends the signal to a program this process started, unless it has been reaped (its number may
// then be another program's): true when it was sent. A test that keeps a program's id to end it
// later (a server beside a run) signals it through this, never with kill.
bool fSignalIfRunning(pid_t pid, int signal) noexcept;
} // namespace TestSupport
