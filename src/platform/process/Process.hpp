#pragma once

// Child processes. A program is started from an argument vector through posix_spawn, never
// through a shell, so that no argument is ever read as command text. A child reads its
// standard input from /dev/null and inherits no descriptor of this process beyond its
// standard output and error, with every signal at its default and none blocked. Every child
// is waited for: by its owner (a blocking wait), or, once its owner lets it go, by a reaper
// thread of its own, so that none is left a zombie.
//
// Beside it: programs run to their end with their output collected, and the ids and names of
// the running processes, read from /proc.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform
{
using tProcessId = std::int32_t;

struct tProcessStart
{
    // A path (a relative one from the working directory), or, with mSearchPath, a name looked
    // up on PATH.
    std::string_view mProgram{};
    // The program's argument vector, its own name first; empty: the program alone.
    std::span<const std::string> mArguments{};
    // The child's working directory; empty: this process's.
    std::string_view mWorkingFolder{};
    bool mSearchPath = false;
};

// The most bytes kept of one stream of a captured run.
constexpr std::size_t cMaxCapturedBytes = std::size_t(64) << 20;

// Runs a program to its end, collecting its standard output in `output` and its standard error
// in `errors`, or in `output` too, in the order they were written, when `errors` is null. Both
// streams are read as they come, so a child that fills one while the other is read never
// stalls. False when the program cannot be started (the texts then stay empty) or a stream
// passed cMaxCapturedBytes (the child is still read to its end and waited for).
bool fRunAndCapture(const tProcessStart& start, std::string& output, std::string* errors,
                    std::uint32_t* exitCode = nullptr);

class tChildProcess
{
public:
    tChildProcess() noexcept = default;
    // A child that was not waited for goes to the reaper.
    ~tChildProcess() { fRelease(); }
    tChildProcess(const tChildProcess&) = delete;
    tChildProcess& operator=(const tChildProcess&) = delete;

    // Starts the program (after releasing a child held before); false, and no child, when it
    // cannot be started: missing, not executable, or no process could be made.
    bool fStart(const tProcessStart& start);
    bool fValid() const noexcept { return mId > 0; }
    tProcessId fId() const noexcept { return mId; }
    // Whether the child still runs; never blocks. False once it has ended or without a child.
    bool fIsRunning() noexcept;
    // Blocks until the child has ended and gives its exit code (128 plus the signal's number
    // when a signal ended it); false without a child.
    bool fWait(std::uint32_t& exitCode) noexcept;
    // Hands a child that has not ended to a reaper thread that waits for it; the object then
    // holds none.
    void fRelease() noexcept;

private:
    friend bool fRunAndCapture(const tProcessStart&, std::string&, std::string*, std::uint32_t*);
    bool fStart(const tProcessStart& start, int output, int errors);

    tProcessId mId = 0;
    bool mEnded = false;
    std::uint32_t mExitCode = 0;
};

tProcessId fCurrentProcessId() noexcept;
// The ids of the running processes, ascending.
std::vector<tProcessId> fProcessIds();
// The file name of a process's program (its last path part); false when it cannot be read.
bool fProcessName(tProcessId id, std::string& name);
} // namespace Platform
