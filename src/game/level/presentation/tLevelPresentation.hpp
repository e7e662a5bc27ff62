#pragma once

// What the level presents beside play: the versus round and its counters, the launched waves
// the HUD lists, the front end's 3D displays, the end of the match as the players see it and
// the fly-in service. Made with the level logic and gone with it.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/level/presentation/tFlyInService.hpp"
#include "game/level/presentation/tFrontEnd3DDisplay.hpp"
#include "game/level/presentation/tVersusRoundState.hpp"
#include "game/uidata/tLaunchedWaveForUI.hpp"

namespace Gav
{
class tLevelPresentation : public Ekr::tRefCounter
{
public:
    // Launched wave units of one icon as the HUD lists them.
    using tLaunchedWave = GameFuiStoreProviders::tLaunchedWaveForUI;
    static bool fIsLocalPlayer(const tPlayer& player);
    tVersusRoundState mRound;
    Ekr::s32 mUnitsSpawned = 0;
    Ekr::s32 mUnitsKilled = 0;
    Ekr::f32 mToyBoxHitPointsAtRoundStart = 0.0f;
    Ekr::s32 mRoundBonusMoney = 0;
    Ekr::tGrowableArray<tLaunchedWave> mLaunchedWavesUI;
    tFrontEnd3DDisplay mFrontEnd[2];
    Ekr::u32 mVictoryParticlesVisible = 0;
    Ekr::tEntityWeakPtr mFinalUnit;
    Ekr::f32 mFinalUnitTime = 0.0f;
    Ekr::f32 mEndGameBeginTimer = 0.0f;
    Ekr::f32 mEndGameScreenTimer = 0.0f;
    // Local players are the level services' local users.
    tVersusSelectionTable mPurchasedWaves{fIsLocalPlayer};
    // What the level's fly-in shows, made from the level's load record.
    tFlyInService mFlyInService;
};
using tLevelPresentationPtr = Ekr::tRefCounterPtr<tLevelPresentation>;
} // namespace Gav
