#pragma once

#include "nimbral/core/ProductImpl.hpp"

namespace nimbral::sonvel::engine
{
// The engine's start-up parameters as the game fills them; controllers read the key block.
class SEngineParamStartUp : public IProductParamStartup
{
public:
    NIMBRAL_DYNAMIC_TYPE(SEngineParamStartUp, "nimbral::sonvel::engine::SEngineParamStartUp",
                         IProductParamStartup)

    static constexpr U32 KEY_BLOCK_SIZE = 64;

    U16 localPort = 0;
    // The peer key; only the first keyLength bytes count.
    U8 key[KEY_BLOCK_SIZE] = {};
    U32 keyLength = 0;
    // 0 for a LAN game, 1 for an internet game.
    S32 internetMode = 0;
    bool lanEnabled = false;
    bool lanReuseAddress = false;
    U32 minimumSynchronizeIntervalMs = 30;
    U32 mementoHistory = 24;
};
} // namespace nimbral::sonvel::engine
