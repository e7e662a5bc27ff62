#pragma once

// The engine's log lines and where they go. Every message belongs to a log group that can be
// switched on and off (a "Debug_Log_Flags_" dev variable per group); `fLogPrint` drops the
// lines of disabled groups. A finished line is handed to every registered output; while none
// is registered it goes to standard error. The memory reports and the fatal-error handler
// write through the raw print `fLogRaw`, which no group setting silences.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
// The engine's log groups (the game registers its own from 23 on).
enum eLogGroup : s32
{
    LOG_GROUP_NONE = 0,
    LOG_GROUP_RTTI = 1,
    LOG_GROUP_FILE = 2,
    LOG_GROUP_THREAD = 3,
    LOG_GROUP_PHYSICS = 4,
    LOG_GROUP_INPUT = 5,
    LOG_GROUP_GRAPHICS = 6,
    LOG_GROUP_RESOURCE = 7,
    LOG_GROUP_SCRIPT = 8,
    LOG_GROUP_SIMULATION = 9,
    LOG_GROUP_SCENEGRAPH = 10,
    LOG_GROUP_DEVMENU = 11,
    LOG_GROUP_AUDIO = 12,
    LOG_GROUP_NETWORK = 13,
    LOG_GROUP_MEMORY = 14,
    LOG_GROUP_ANIMATION = 15,
    LOG_GROUP_LOCALIZATION = 16,
    LOG_GROUP_SESSION = 17,
    LOG_GROUP_XLSP = 18,
    LOG_GROUP_DATABASE = 19,
    LOG_GROUP_FUI = 20,
    LOG_GROUP_HTTP = 21,
    LOG_GROUP_PATHFINDING = 22,
    LOG_GROUP_ENGINE_COUNT = 23,
};

constexpr u32 cMaxLogGroups = 64;

// One log group as registered and kept in the group table.
struct tLogGroupDesc
{
    u64 mMask = 0;                      // 1 << id
    const char* mName = nullptr;        // "Script"
    const char* mDisplayName = nullptr; // "Log:Script"
    const char* mEnumName = nullptr;    // "LOG_GROUP_SCRIPT"; null: no dev variable
};

// Files the group under its id (0 to 63) and, when it has an enumeration name, has its dev
// variable "Debug_Log_Flags_" + name made through the group variable hook. Registration
// happens at start-up, before other threads run.
void fRegisterLogGroup(const tLogGroupDesc& group, u32 id);
// Registers a group from its parts, the mask made from the id.
void fRegisterLogGroup(u32 id, const char* name, const char* displayName, const char* enumName);

// Makes the dev variable of a group that has an enumeration name. The dev variables sit above
// the log (they are built on what logs), so their layer installs this hook at start-up; it is
// called at once for every such group registered before, in the order of their ids, and then
// for each one registered later.
using tLogGroupVariableHook = void (*)(const tLogGroupDesc& group, u32 id);
void fSetLogGroupVariableHook(tLogGroupVariableHook hook);
u32 fLogGroupCount() noexcept;
// The table entry of an id below 64 (all zero when nothing was registered there).
const tLogGroupDesc& fLogGroup(u32 id) noexcept;

// Whether a group's lines are delivered; any thread may ask.
bool fLogGroupEnabled(u32 id) noexcept;
u64 fLogEnabledMask() noexcept;
void fSetLogEnabledMask(u64 mask) noexcept;
// Sets or clears one group's bit, leaving the others.
void fEnableLogGroup(u32 id, bool enabled) noexcept;

// Receives one finished line (it carries its own line feed where the text has one).
using tLogOutput = void (*)(const char* line);

// At most this many outputs are registered at once.
constexpr u32 cMaxLogOutputs = 32;

// Appends an output to the list; false when the list is full.
bool fAddLogOutput(tLogOutput output) noexcept;

// Removes an output from the list; an output that is not listed is ignored.
void fRemoveLogOutput(tLogOutput output) noexcept;

// Formats a line with printf rules and delivers it. It allocates nothing, so reports of an
// exhausted heap can use it; a line longer than 9,000 characters is cut.
void fLogRaw(s32 group, const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));

// As `fLogRaw`, for a line of a group: nothing while the group is disabled.
void fLogPrint(s32 group, const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));
} // namespace Ekr
