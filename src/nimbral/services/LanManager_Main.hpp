#pragma once

#include "nimbral/services/ModuleManager.hpp"

namespace nimbral::sonvel
{
// The main thread's half of LAN discovery, made when the start-up switches LAN discovery on. It starts and
// stops with the engine; it takes no requests yet.
class LanManager_Main : public ModuleManager
{
public:
    LanManager_Main() noexcept : ModuleManager("LanManager_Main") {}
};
} // namespace nimbral::sonvel
