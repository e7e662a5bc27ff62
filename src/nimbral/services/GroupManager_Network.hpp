#pragma once

#include "nimbral/services/ModuleManager.hpp"

namespace nimbral::sonvel
{
// The network thread's group manager, made instead of the session managers in group mode. It starts and stops
// with the engine; it takes no requests yet.
class GroupManager_Network : public ModuleManager
{
public:
    GroupManager_Network() noexcept : ModuleManager("GroupManager_Network") {}
};
} // namespace nimbral::sonvel
