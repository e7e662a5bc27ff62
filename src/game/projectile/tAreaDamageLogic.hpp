#pragma once

// An area-damage volume: the logic on an entity whose shape entities (its own and its direct
// children's) mark a region; it finds the entities of the enemy team or of no team inside and,
// while active, hands them once a frame to the damage dealer above it (a weapon's beam or
// flame, `tDamageDealerEntity`), which hits each unit once per frame. The insta-kill kind kills
// what it finds by itself. The query runs in CoRenderMT; reporting and kills in ActST.

#include "engine/scene/world/tLogic.hpp"
#include "game/unit/state/tShotData.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tProximity;
}

namespace Gav
{
class tAreaDamageLogic : public tDerivedLogic<tAreaDamageLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    static constexpr Ekr::u32 cRunLists[] = {0, 10};
    static constexpr Ekr::f32 cRefreshPeriod = 0.2f;

    tAreaDamageLogic();
    ~tAreaDamageLogic() override;

    void fSetShotData(const tShotData& shot) { mShotData = shot; }
    void fSetActive(bool active) noexcept { mActive = active ? 1 : 0; }
    bool fActive() const noexcept { return mActive != 0; }
    const tShotData& fShotData() const noexcept { return mShotData; }
    Ekr::tProximity& fProximity() const noexcept { return *mProximity; }

    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    void fActST(Ekr::f32 frameTime) override;
    void fCoRenderMT(Ekr::f32 frameTime) override;

protected:
    void fDebugDraw();

    Ekr::tRefCounterPtr<Ekr::tProximity> mProximity;
    Ekr::s32 mActive = 1;
    tShotData mShotData;
};

// Kills every live, damageable unit inside, every frame; team 1 from the start.
class tInstaKillAreaDamageLogic : public tDerivedLogic<tInstaKillAreaDamageLogic, tAreaDamageLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    tInstaKillAreaDamageLogic();
    void fActST(Ekr::f32 frameTime) override;
};
} // namespace Gav
