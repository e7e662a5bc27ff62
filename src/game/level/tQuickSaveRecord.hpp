#pragma once

// What the level keeps of itself in a quick save or a rewind point, and takes back when the
// level starts again from one: its saved value, the state of its wave lists and, in survival
// play, the platform price.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Gav
{
// One wave list's place in a save.
struct tRewindWaveListState
{
    Ekr::tStringPtr mName;
    Ekr::s32 mTotalWaveIndex = -1;
    // Not stored.
    Ekr::s32 mUIWaveListId = -1;
    // 1 when the list is active. In the versus entries: the list's time left in whole seconds.
    Ekr::u32 mActive = 0;
    // The list's country.
    Ekr::tStringPtr mTag;
    Ekr::u32 mLooping = 0;
};

struct tQuickSaveRecord
{
    Ekr::s32 mLevelValue = 0;
    // Kept only in survival play; 0 otherwise.
    Ekr::f32 mPlatformPrice = 0.0f;
    // One entry per saveable list of the level's wave manager.
    Ekr::tGrowableArray<tRewindWaveListState> mWaveLists;
    // Head-to-head play: one entry per wave of every list of the versus wave manager.
    Ekr::tGrowableArray<tRewindWaveListState> mVersusWaves;
};
} // namespace Gav
