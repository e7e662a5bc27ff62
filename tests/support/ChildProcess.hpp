#pragma once

// Runs a program as a person would from a shell: its own process, arguments, added environment
// settings and working folder, with what it prints collected and its exit status kept. A run
// can limit the size of files the program writes (a full disk, without root: a write past the
// limit fails with EFBIG) and is killed when it outlives its time.

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace TestSupport
{
struct tChildRun
{
    std::string mProgram;
    std::vector<std::string> mArguments;
    // "NAME=value" settings added to this process's environment.
    std::vector<std::string> mEnvironment;
    // Empty: this process's working folder.
    std::string mWorkingFolder;
    // Bytes any one file of the program may grow to; 0 for no limit.
    unsigned long mFileSizeLimit = 0;
    // Signals blocked in the program from its start (it unblocks those it handles).
    std::vector<int> mBlockedSignals;
    // Called once the program runs, with its process id.
    std::function<void(pid_t)> mWhileRunning;
    int mTimeoutMs = 30000;
};

struct tChildResult
{
    // The raw wait status; -1 when the program could not start or was killed for its time.
    int mStatus = -1;
    // Standard output and standard error, each whole.
    std::string mOutput;
    std::string mErrors;

    bool fExited() const noexcept;
    // The exit code; -1 unless the program exited.
    int fExitCode() const noexcept;
};

tChildResult fRunChild(const tChildRun& run);
} // namespace TestSupport
