#include "engine/base/os/tProcess.hpp"

#include "platform/file/FileSystem.hpp"
#include "platform/thread/Thread.hpp"

#include <vector>

namespace Ekr
{
bool tProcess::fStart(const tFilePathPtr& program, std::span<const std::string> arguments,
                      const tFilePathPtr& workingFolder)
{
    std::string hostProgram, hostFolder;
    if (program.fEmpty() || !Platform::fTranslatePath(program.fView(), hostProgram) ||
        (!workingFolder.fEmpty() && !Platform::fTranslatePath(workingFolder.fView(), hostFolder)))
    {
        return false;
    }
    return mChild.fStart({.mProgram = hostProgram, .mArguments = arguments, .mWorkingFolder = hostFolder});
}

u32 tProcess::fWaitForExit() noexcept
{
    u32 exitCode = 1;
    return mChild.fWait(exitCode) ? exitCode : 1;
}

bool fLaunchProcess(const tFilePathPtr& program, std::span<const std::string> arguments,
                    const tFilePathPtr& workingFolder, bool wait, bool verbatim)
{
    std::size_t length = arguments.empty() ? 0 : arguments.size() - 1;
    for (const std::string& argument : arguments)
    {
        length += argument.size();
    }
    if (length > (verbatim ? cMaxLaunchVerbatimLength : cMaxLaunchArgumentsLength))
    {
        return false;
    }
    std::vector<std::string> vector;
    if (!verbatim)
    {
        std::string hostProgram;
        Platform::fTranslatePath(program.fView(), hostProgram);
        vector.reserve(arguments.size() + 1);
        vector.push_back(hostProgram);
        vector.insert(vector.end(), arguments.begin(), arguments.end());
        arguments = vector;
    }
    tProcess process;
    if (!process.fStart(program, arguments, workingFolder))
    {
        return false;
    }
    if (wait)
    {
        process.fWaitForExit();
    }
    return process.fIsValid();
}

void fSleep(u32 milliseconds) noexcept
{
    Platform::fSleepMilliseconds(milliseconds);
}
} // namespace Ekr
