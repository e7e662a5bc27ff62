#pragma once

// The hero bot: it plays the hero of a player without a user. The player bot makes one for
// each hero its player spawns and hands it the player and the hero. Every frame the bot makes
// the player take the hero, keeps a short list of enemy units to go after (the hero's weapon
// target and the killers of the player's team), and works out where the hero should stand:
// short of the first target, or where it is without one. The hero's character asks it for its
// sticks (movement and look) in place of a game controller's; shooting is left to the hero's
// weapons. Its lines go to the player bot's log group: "Hero bot: goes after NAME at X Y Z from
// X Y Z" when its first target changes (the target's and the hero's positions), "Hero bot:
// arrived at X Y Z, D from NAME" when the hero stops short of it.
//
// It is a simple goal logic, so the hero-bot scene's script may give it goals through
// "GoalDriven". The hero's movement frame is the hero entity's own matrix. Main thread only.
// Script class "HeroBot" (derived from "SimpleGoalLogic") with the read-only "Hero".

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerWeakPtr.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"
#include "game/world/tSimpleGoalLogic.hpp"

#include <array>

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tUnitLogic;
class tUserControllableCharacterLogic;

class tHeroBot : public tDerivedLogic<tHeroBot, tSimpleGoalLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    static constexpr Ekr::u32 cMaxTargets = 5;
    // The goal transforms: the hero, the first target, the point short of it.
    static constexpr Ekr::s32 cGoalHold = 0;
    static constexpr Ekr::s32 cGoalApproach = 2;

    tHeroBot();
    ~tHeroBot() override;
    void fOnSpawn() override
    {
        tSimpleGoalLogic::fOnSpawn();
        fRunListInsert(Ekr::cRunListActST);
    }
    // Takes the hero for the player, then follows the targets and chooses the goal.
    void fActST(Ekr::f32 dt) override;

    // The player, held weakly: the player's bot holds this bot's entity.
    void fSetPlayer(tPlayer* player) noexcept { mPlayer.fReset(player); }
    tPlayer* fPlayer() const noexcept { return mPlayer.fGet(); }
    // The hero and its character logic (none when the hero is no user-controllable character);
    // every goal transform starts at the hero.
    void fSetHero(Ekr::tEntity* hero);
    Ekr::tEntity* fHero() const noexcept { return mHero.fGetRawPtr(); }

    // A unit of the player's team died: its killer, unless a turret, becomes a target.
    void fOnTeamUnitKilled(const tUnitLogic* dead, tUnitLogic* killer);
    // Appends the unit unless it is listed or the list is full.
    void fAddTarget(tUnitLogic& unit);
    Ekr::u32 fTargetCount() const noexcept { return mTargetCount; }
    tUnitLogic* fTarget(Ekr::u32 index) const noexcept { return mTargets[index].mUnit; }

    // The weapon's target first, gone and untargetable units dropped, the transforms anew.
    void fUpdateTargets();
    // Approach with a target, hold without.
    void fChooseMode() noexcept { mGoalMode = mTargetCount != 0 ? cGoalApproach : cGoalHold; }
    Ekr::s32 fGoalMode() const noexcept { return mGoalMode; }
    const Ekr::Math::tMat3f& fGoalTransform(Ekr::s32 index) const noexcept { return mGoalTransforms[index]; }
    // The hero's sticks for this frame: toward the goal (in the hero's right and forward axes)
    // until within the tolerance, turning at a fixed rate toward it.
    void fSteer(Ekr::Math::tVec2f& move, Ekr::Math::tVec2f& look);
    bool fArrived() const noexcept { return mArrived != 0; }

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    struct tTarget
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> mEntity;
        tUnitLogic* mUnit = nullptr;
    };
    bool fHolds(const tUnitLogic& unit) const noexcept;
    void fRemoveTarget(Ekr::u32 index) noexcept;

    std::array<tTarget, cMaxTargets> mTargets;
    Ekr::u32 mTargetCount = 0;
    Ekr::u32 mArrived = 0;
    Ekr::s32 mGoalMode = cGoalApproach;
    std::array<Ekr::Math::tMat3f, 3> mGoalTransforms;
    tPlayerWeakPtr mPlayer;
    Ekr::tRefCounterPtr<Ekr::tEntity> mHero;
    tUserControllableCharacterLogic* mHeroLogic = nullptr;
    // The first target the log last named (compared only, never followed).
    const Ekr::tEntity* mFirstTarget = nullptr;
};
} // namespace Gav
