#pragma once

// The manager of flying debris pieces: ticked once a frame, it answers how many pieces live.
// The settings the game chooses say which flags breakables and spawned pieces get, and which
// entities (by state mask) pieces see. The pieces themselves come with the breakables; until
// then none live.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tDebrisManager
{
public:
    struct tSettings
    {
        u32 mBreakableFlags = 0;
        u32 mSpawnedPieceFlags = 0;
        s32 mPieceSetting = 0;
        f32 mPieceScale = 1.0f;
        // The entity state masks whose entities pieces see.
        u32 mSeenStateMasks[3] = {};
    };

    static tDebrisManager& fInstance();

    void fTick(f32 time) noexcept
    {
        mTickedTime += time;
        ++mTicks;
    }
    u32 fLiveCount() const noexcept { return 0; }
    u32 fTicks() const noexcept { return mTicks; }
    tSettings& fSettings() noexcept { return mSettings; }

private:
    tSettings mSettings;
    f32 mTickedTime = 0.0f;
    u32 mTicks = 0;
};
} // namespace Ekr
