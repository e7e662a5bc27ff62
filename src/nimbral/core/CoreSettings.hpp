#pragma once

// What the game gives the core at start-up, and the core's own copy with what the game cannot set.
// Plain values; the core keeps its copy for its lifetime.

#include "nimbral/log/Logger.hpp"
#include "vorn/containers/List.hpp"

namespace nimbral
{
// What the game gives the core at start-up; the core keeps a copy.
struct CoreSettings
{
    U8 useNetworkThread = 1;
    U8 useLocks = 1;
    S32 networkThreadPriority = 0;
    // -1 leaves the thread's affinity as the system sets it.
    S32 networkThreadAffinity = -1;
    LogOutput* logOutput = nullptr;
    S32 defaultLogLevel = 1;
    // Copied by the core and applied by the global controller.
    Vorn::List<ChannelLevelEntry> channelLevels;
};

// The core's own copy adds what the game cannot set.
struct CoreConfig : CoreSettings
{
    CoreConfig& operator=(const CoreSettings& settings)
    {
        static_cast<CoreSettings&>(*this) = settings;
        return *this;
    }
    U32 networkThreadStackSize = 1u << 20;
    // Each thread's handler table starts with 2 to this power slots.
    U32 handlerTableExponent = 14;
};
} // namespace nimbral
