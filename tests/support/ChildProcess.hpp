#pragma once

// Runs a program as a person would from a shell, without one: its own process started with
// posix_spawn from an argument vector (no argument is ever read as shell text), added
// environment settings and a working folder, with what it prints collected and its exit status
// kept. A run can limit the size of files the program writes (a full disk, without root: a write
// past the limit fails with EFBIG) and is killed when it outlives its time, by default shortly
// before the running test's own limit (support/TestTime.hpp), so that what it printed is still
// reported. A server runs beside the tests instead, until it is stopped; every wait for it is
// bounded too.

#include <chrono>
#include <functional>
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

// A program that runs beside the tests (a test server) until it is stopped. Its standard input
// is a pipe from this object: it closes when the object stops the program or when the test
// program ends in any way, so a program that reads its input to the end ends with the tests.
// Its standard error is the test program's.
class tServerProcess
{
public:
    tServerProcess() = default;
    ~tServerProcess() { fStop(); }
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
    // Closes its input and ends it (SIGTERM, then SIGKILL after ten seconds), and waits for it;
    // its wait status, or -1 when none was running.
    int fStop();

private:
    pid_t mPid = 0;
    int mInput = -1;
    int mOutput = -1;
    // Bytes read past the last line handed out.
    std::string mPending;
    std::string mFirstLine;
};
} // namespace TestSupport
