#pragma once

#include "nimbral/services/ModuleManager.hpp"

namespace nimbral::sonvel
{
// The network thread's half of LAN discovery, made when the start-up switches LAN discovery on. It starts and
// stops with the engine; it takes no requests yet.
class LanManager_Network : public ModuleManager
{
public:
    LanManager_Network() noexcept : ModuleManager("LanManager_Network") {}
};
} // namespace nimbral::sonvel
