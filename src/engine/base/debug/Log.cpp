/*
 * Formats log lines and hands them to the registered outputs, or to stderr while there are none.
 * fLogPrint drops lines whose group is switched off, fLogRaw lets every group through, and both
 * end in fDeliver, which holds the list's lock while the outputs run. The group table and the
 * output list are built on first use and never destroyed, so other static initialisers and exit
 * code can log too. The enabled mask is a single atomic word, apart from the table.
 */
#include "engine/base/debug/Log.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/threads/tScopedLock.hpp"

#include <atomic>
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

// The group table lives as long as the process; the enabled mask is read by every thread that
// logs.
struct tLogGroups
{
    tLogGroupDesc mGroups[cMaxLogGroups];
    u32 mCount = 0;
    tLogGroupVariableHook mVariableHook = nullptr;
};

tLogGroups& fGroups() noexcept
{
    static tNeverDestroyed<tLogGroups> groups;
    return groups.fGet();
}

// Constant-initialised, so bits set by another file's start-up code are not wiped when this file's
// initialisers run.
std::atomic<u64> gEnabledMask{0};

void fDeliver(const char* format, va_list arguments) noexcept
{
    char line[9001];
    // Formatted in this call's own frame before the lock is taken, so threads wait for each other
    // only during delivery. A longer line is cut to 9,000 characters.
    std::vsnprintf(line, sizeof(line), format, arguments);

    tLogOutputs& list = fOutputs();
    tScopedLock lock(list.mLock);
    if (list.mCount == 0)
    {
        std::fputs(line, stderr);
        return;
    }
    // The lock is still held, so a removal on another thread waits until the outputs have had this
    // line.
    for (u32 i = 0; i < list.mCount; ++i)
    {
        list.mOutputs[i](line);
    }
}

// The engine's groups, registered before the program starts; None, Script and DevMenu start
// enabled.
bool fRegisterEngineLogGroups()
{
    // The row index is the id registered below, so the rows must stand in the order of the group
    // ids. A row too few would leave the last group with null names.
    static const char* const names[LOG_GROUP_ENGINE_COUNT][3] = {
        {"None", "Log:None", "LOG_GROUP_NONE"},
        {"Rtti", "Log:Rtti", "LOG_GROUP_RTTI"},
        {"File", "Log:File", "LOG_GROUP_FILE"},
        {"Thread", "Log:Thread", "LOG_GROUP_THREAD"},
        {"Physics", "Log:Physics", "LOG_GROUP_PHYSICS"},
        {"Input", "Log:Input", "LOG_GROUP_INPUT"},
        {"Graphics", "Log:Graphics", "LOG_GROUP_GRAPHICS"},
        {"Resource", "Log:Resource", "LOG_GROUP_RESOURCE"},
        {"Script", "Log:Script", "LOG_GROUP_SCRIPT"},
        {"Simulation", "Log:Simulation", "LOG_GROUP_SIMULATION"},
        {"SceneGraph", "Log:SceneGraph", "LOG_GROUP_SCENEGRAPH"},
        {"DevMenu", "Log:DevMenu", "LOG_GROUP_DEVMENU"},
        {"Audio", "Log:Audio", "LOG_GROUP_AUDIO"},
        {"Network", "Log:Network", "LOG_GROUP_NETWORK"},
        {"Memory", "Log:Memory", "LOG_GROUP_MEMORY"},
        {"Animation", "Log:Animation", "LOG_GROUP_ANIMATION"},
        {"Localization", "Log:Localization", "LOG_GROUP_LOCALIZATION"},
        {"Session", "Log:Session", "LOG_GROUP_SESSION"},
        {"LSP", "Log:LSP", "LOG_GROUP_XLSP"},
        {"Database", "Log:Database", "LOG_GROUP_DATABASE"},
        {"Fui", "Log:Fui", "LOG_GROUP_FUI"},
        {"Http", "Log:Http", "LOG_GROUP_HTTP"},
        {"Pathfinding", "Log:Pathfinding", "LOG_GROUP_PATHFINDING"},
    };
    for (u32 id = 0; id < LOG_GROUP_ENGINE_COUNT; ++id)
    {
        fRegisterLogGroup(id, names[id][0], names[id][1], names[id][2]);
    }
    fEnableLogGroup(LOG_GROUP_NONE, true);
    fEnableLogGroup(LOG_GROUP_SCRIPT, true);
    fEnableLogGroup(LOG_GROUP_DEVMENU, true);
    return true;
}

[[maybe_unused]] const bool gEngineLogGroups = fRegisterEngineLogGroups();
} // namespace

void fRegisterLogGroup(const tLogGroupDesc& group, u32 id)
{
    if (id >= cMaxLogGroups)
    {
        return;
    }
    tLogGroups& groups = fGroups();
    groups.mGroups[id] = group;
    ++groups.mCount;
    // Groups registered before the hook was set are reported by fSetLogGroupVariableHook instead,
    // so either order reaches the hook.
    if (group.mEnumName != nullptr && groups.mVariableHook != nullptr)
    {
        groups.mVariableHook(group, id);
    }
}

void fSetLogGroupVariableHook(tLogGroupVariableHook hook)
{
    tLogGroups& groups = fGroups();
    groups.mVariableHook = hook;
    // Walks the whole table rather than the first mCount slots, because ids may leave gaps. A null
    // hook is stored and nothing is called.
    for (u32 id = 0; id < cMaxLogGroups && hook != nullptr; ++id)
    {
        if (groups.mGroups[id].mEnumName != nullptr)
        {
            hook(groups.mGroups[id], id);
        }
    }
}

void fRegisterLogGroup(u32 id, const char* name, const char* displayName, const char* enumName)
{
    // The masking keeps the shift inside the table's range: id 3 gives the mask 8. An id beyond
    // the table is then dropped by the other overload.
    fRegisterLogGroup(tLogGroupDesc{u64(1) << (id & (cMaxLogGroups - 1)), name, displayName, enumName}, id);
}

u32 fLogGroupCount() noexcept
{
    return fGroups().mCount;
}

const tLogGroupDesc& fLogGroup(u32 id) noexcept
{
    // An id beyond the table wraps to a slot inside it, so the reference never points outside.
    return fGroups().mGroups[id & (cMaxLogGroups - 1)];
}

bool fLogGroupEnabled(u32 id) noexcept
{
    // Tests the mask stored with the group, which a caller's descriptor may fill with several
    // bits; one enabled bit is enough.
    return (fLogGroup(id).mMask & gEnabledMask.load(std::memory_order_relaxed)) != 0;
}

u64 fLogEnabledMask() noexcept
{
    return gEnabledMask.load(std::memory_order_relaxed);
}

void fSetLogEnabledMask(u64 mask) noexcept
{
    gEnabledMask.store(mask, std::memory_order_relaxed);
}

void fEnableLogGroup(u32 id, bool enabled) noexcept
{
    const u64 bit = u64(1) << (id & (cMaxLogGroups - 1));
    if (enabled)
    {
        // A single atomic step, so threads switching different groups at once do not undo each
        // other's change, as a separate load and store could.
        gEnabledMask.fetch_or(bit, std::memory_order_relaxed);
    }
    else
    {
        gEnabledMask.fetch_and(~bit, std::memory_order_relaxed);
    }
}

bool fAddLogOutput(tLogOutput output) noexcept
{
    tLogOutputs& list = fOutputs();
    tScopedLock lock(list.mLock);
    if (output == nullptr || list.mCount == cMaxLogOutputs)
    {
        return false;
    }
    // Duplicates are not looked for: an output added twice gets each line twice and takes two
    // removals.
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
            // The last output fills the gap, so order is not kept: removing A from A, B, C leaves
            // C, B. The freed slot is then cleared, which also covers removing the last entry.
            list.mOutputs[i] = list.mOutputs[--list.mCount];
            list.mOutputs[list.mCount] = nullptr;
            return;
        }
    }
}

void fLogRaw(s32 group, const char* format, ...) noexcept
{
    (void)group; // Every group is delivered: the raw print is not filtered.
    va_list arguments;
    va_start(arguments, format);
    fDeliver(format, arguments);
    va_end(arguments);
}

void fLogPrint(s32 group, const char* format, ...) noexcept
{
    // The sign is tested before the cast, which would turn -1 into a huge id that wraps to the
    // table's last slot. A disabled group returns before the cost of formatting.
    if (group < 0 || !fLogGroupEnabled(static_cast<u32>(group)))
    {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    fDeliver(format, arguments);
    va_end(arguments);
}
} // namespace Ekr
