#pragma once

// The engine's log lines and where they go. A finished line is handed to every registered
// output; while none is registered it goes to standard error. The memory reports and the
// fatal-error handler write through the raw print `fLogRaw`.

#include "engine/base/Types.hpp"

namespace Ekr
{
// The log groups the foundation writes to.
enum eLogGroup : s32
{
    LOG_GROUP_NONE = 0,
    LOG_GROUP_MEMORY = 14,
};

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
} // namespace Ekr
