#pragma once

// Starting other programs (development builds start the game launcher, the script tool and the
// editor). A program gets its arguments one by one, each handed over as it is: no shell ever
// reads them, so blanks, quotation marks and command characters in an argument are only text.
// The program reads nothing (its input is empty); one that nobody waits for is collected when
// it ends, so it leaves nothing behind.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "platform/process/Process.hpp"

#include <span>
#include <string>

namespace Ekr
{
// The arguments, joined by blanks as a command line would hold them, may have this many
// characters; in the verbatim form, whose first argument is the program's own name, two more.
constexpr u32 cMaxLaunchArgumentsLength = 1021;
constexpr u32 cMaxLaunchVerbatimLength = 1023;

// One started program, for the time of one launch.
class tProcess
{
public:
    // Starts the program (an engine path) with its argument vector, its own name first, in the
    // folder (the caller's when empty); false when it cannot be started.
    bool fStart(const tFilePathPtr& program, std::span<const std::string> arguments,
                const tFilePathPtr& workingFolder);
    bool fIsValid() const noexcept { return mChild.fValid(); }
    // Never blocks; false once the program has ended.
    bool fIsRunning() noexcept { return mChild.fIsRunning(); }
    // Blocks until the program has ended (it is not polled); its exit code, or 1 when there is
    // none to read.
    u32 fWaitForExit() noexcept;

private:
    Platform::tChildProcess mChild;
};

// Starts the program with the arguments (without `verbatim`, the program's own name comes
// first and the arguments follow; with it, the first argument is that name) and, with `wait`,
// returns only once it has ended. True when the program was started; false at once when it
// cannot be, or when the joined arguments are longer than the limit.
bool fLaunchProcess(const tFilePathPtr& program, std::span<const std::string> arguments,
                    const tFilePathPtr& workingFolder, bool wait, bool verbatim);

// Suspends the calling thread.
void fSleep(u32 milliseconds) noexcept;
} // namespace Ekr
