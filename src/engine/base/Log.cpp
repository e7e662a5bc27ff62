#include "engine/base/Log.hpp"

#include "engine/base/tNeverDestroyed.hpp"
#include "engine/base/tScopedLock.hpp"

#include <cstdarg>
#include <cstdio>

namespace Ekr
{
namespace
{
// The output list. Lines may come from any thread, so the list has a lock; it is re-entrant
// because an output may itself end in a fatal error that logs.
struct tLogOutputs
{
    tCriticalSection mLock;
    tLogOutput mOutputs[cMaxLogOutputs] = {};
    u32 mCount = 0;
};

tLogOutputs& fOutputs() noexcept
{
    static tNeverDestroyed<tLogOutputs> outputs;
    return outputs.fGet();
}
} // namespace

bool fAddLogOutput(tLogOutput output) noexcept
{
    tLogOutputs& list = fOutputs();
    tScopedLock lock(list.mLock);
    if (output == nullptr || list.mCount == cMaxLogOutputs)
    {
        return false;
    }
    list.mOutputs[list.mCount++] = output;
    return true;
}

void fRemoveLogOutput(tLogOutput output) noexcept
{
    tLogOutputs& list = fOutputs();
    tScopedLock lock(list.mLock);
    for (u32 i = 0; i < list.mCount; ++i)
    {
        if (list.mOutputs[i] == output)
        {
            list.mOutputs[i] = list.mOutputs[--list.mCount];
            list.mOutputs[list.mCount] = nullptr;
            return;
        }
    }
}

void fLogRaw(s32 group, const char* format, ...) noexcept
{
    (void)group; // Every group is delivered: the raw print is not filtered.
    char line[9001];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);

    tLogOutputs& list = fOutputs();
    tScopedLock lock(list.mLock);
    if (list.mCount == 0)
    {
        std::fputs(line, stderr);
        return;
    }
    for (u32 i = 0; i < list.mCount; ++i)
    {
        list.mOutputs[i](line);
    }
}
} // namespace Ekr
