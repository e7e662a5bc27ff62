#pragma once

#include "nimbral/services/ModuleManager.hpp"

namespace nimbral::sonvel
{
// The main thread's latency manager, which the stream packer's main half is given. It starts and stops with
// the engine; it takes no requests yet.
class LatencyManager_Main : public ModuleManager
{
public:
    LatencyManager_Main() noexcept : ModuleManager("LatencyManager_Main") {}
};
} // namespace nimbral::sonvel
