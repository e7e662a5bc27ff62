#pragma once

// What the level asks of a unit: its team and unit type, its hit points, whether it is
// destroyed, and to be hurt or destroyed. The unit logic of the unit library answers it; the
// level finds it on an entity through the logic class query.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tUser;
}

namespace Gav
{
class tLevelBuildSite;
class tLevelGenerator;
class tLevelGoalBox;
class tTriggerVolumeSet;

class tLevelUnit : public tDerivedLogic<tLevelUnit, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    // The entity's unit (the attached logic or an extra one), null when it has none.
    static tLevelUnit* fFromEntity(Ekr::tEntity* entity) noexcept;

    virtual Ekr::s32 fTeam() const noexcept = 0;
    virtual Ekr::s32 fUnitType() const noexcept = 0;
    virtual Ekr::f32 fHitPoints() const noexcept = 0;
    virtual bool fIsDestroyed() const noexcept = 0;
    // Hurts the unit on behalf of the team.
    virtual void fDealDamage(Ekr::f32 amount, Ekr::s32 fromTeam) = 0;
    // Destroys the unit at once.
    virtual void fDestroy() = 0;
    // The unit is a boss shown on the boss health bars.
    virtual bool fIsBossWithBar() const noexcept = 0;
    virtual void fSetBossWithBar(bool on) noexcept = 0;
    // The unit's goal-box face; null for every unit that is no goal box.
    virtual tLevelGoalBox* fGoalBox() noexcept { return nullptr; }
    // The unit's build-site face; null for every unit that is no build site.
    virtual tLevelBuildSite* fBuildSite() noexcept { return nullptr; }
    // The unit's spawn-generator face; null for every unit that is no generator.
    virtual tLevelGenerator* fLevelGenerator() noexcept { return nullptr; }
    // The next unit camera made for the unit starts without its blend (a turret reads and clears
    // the flag; other units have none).
    virtual void fSkipNextCameraBlend() noexcept {}
    tLevelUnit();
    ~tLevelUnit() override;
    // Makes the unit's trigger-volume set, which takes the volumes registered before.
    void fOnSpawn() override;
    // A trigger volume registered inside the unit: it joins the unit's set, or waits (held
    // weakly) for the set the unit makes when it spawns.
    virtual void fAddTriggerVolume(Ekr::tEntity* volume);
    Ekr::u32 fTriggerVolumeCount() const noexcept;
    Ekr::tEntity* fTriggerVolume(Ekr::u32 index) const noexcept;
    tTriggerVolumeSet* fTriggerVolumeSet() const noexcept { return mTriggerSet.fGetRawPtr(); }
    // The unit's share of its volumes' frame: processing and script calls on the main thread,
    // the queries on the co-render worker.
    void fTriggerVolumesActST();
    void fTriggerVolumesCoRenderMT(Ekr::f32 frameTime);
    // A player steers the unit directly.
    virtual bool fUnderUserControl() const noexcept { return false; }
    // Pushes the unit as script sees it; units with a script class of their own push theirs.
    virtual void fPushScriptInstance(HSQUIRRELVM vm);
    // The user the unit shows itself to, and the user that acts through it (null for none).
    // The unit's own logic keeps them; a unit without one ignores them.
    virtual void fSetViewer(Ekr::tUser*) {}
    virtual void fSetUser(Ekr::tUser*) {}
    // The match is over: every weapon of the unit stops firing; the unit stops.
    virtual void fSilenceWeapons() {}
    virtual void fStopForEndGame() {}

private:
    Ekr::tGrowableArray<Ekr::tEntityWeakPtr> mTriggerVolumes;
    Ekr::tRefCounterPtr<tTriggerVolumeSet> mTriggerSet;
};
} // namespace Gav
