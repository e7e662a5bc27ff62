#pragma once

// The scene-file definition that places an effect: the effect file to play, the placement's
// level-of-detail settings, how it starts (local-space simulation, the per-system switch),
// how often it plays, where in it it starts, its state mask and its orientation mode.

#include "engine/scene/files/tEntityDef.hpp"

namespace Ekr::lip
{
struct tEffectRefEntityDef
{
    // What a writer stores when nothing else is asked for.
    static constexpr s32 cDefaultLoopCount = -1;
    static constexpr u16 cDefaultStateMask = 0xFFFF;
    // mStartupFlags: particle systems simulate in the effect's space; the switch handed to
    // every particle system unchanged.
    static constexpr u32 cStartupLocalSpace = 1;
    static constexpr u32 cStartupSystemSwitch = 2;

    tEntityDef base;
    Ptr<tLoadInPlaceResourcePtr> mReferenceFile;
    // Null: the effect's own.
    Ptr<tSceneLODSettings> mLODSettings;
    u32 mStartupFlags;
    // 0 and 1 play once; a negative count loops for ever.
    s32 mLoopCount;
    // Seconds into the effect it starts at; 0 lets the effect pick when it asks for a random
    // start.
    f32 mPreLoadTime;
    // Bit 0 clear: the effect starts paused.
    u16 mStateMask;
    u16 mSurfaceOrientation;
};

static_assert(sizeof(tEffectRefEntityDef) == Rtti::FixedSize::tEffectRefEntityDef &&
              alignof(tEffectRefEntityDef) == 4);
static_assert(offsetof(tEffectRefEntityDef, mReferenceFile) == 176 &&
              offsetof(tEffectRefEntityDef, mLODSettings) == 180 &&
              offsetof(tEffectRefEntityDef, mStartupFlags) == 184 &&
              offsetof(tEffectRefEntityDef, mLoopCount) == 188 &&
              offsetof(tEffectRefEntityDef, mPreLoadTime) == 192 &&
              offsetof(tEffectRefEntityDef, mStateMask) == 196 &&
              offsetof(tEffectRefEntityDef, mSurfaceOrientation) == 198);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tEffectRefEntityDef)

namespace Ekr
{
// Adds the class to the class table (start-up; again does nothing).
void fRegisterEffectRefEntityDef() noexcept;
} // namespace Ekr
