#pragma once

// The logic of an explosion entity: a sphere that grows from almost nothing at its grow rate,
// hits every unit it newly reaches once, knocks breakable pieces loose, detonates land mines and
// may light the scene, then deletes its entity once it has reached full size and its proximity
// has run a query. Projectiles spawn one where they end, destroyed units from the weapon their
// row names, level scripts through "ExplosionLogic". Growth runs in CoRenderMT on the workers
// (only this explosion's size and proximity change there); hits in ActST and the end in
// ThinkST, on the main thread.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/unit/state/tShotData.hpp"
#include "game/weapon/tLightEffectLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tProximity;
class tScriptVm;
} // namespace Ekr

namespace Gav
{
class tExplosionLogic : public tDerivedLogic<tExplosionLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    // The run lists of a running explosion: ActST, ThinkST, CoRenderMT.
    static constexpr Ekr::u32 cRunLists[] = {0, 6, 10};

    // Land mines in the blast detonate through tExplosionServices.

    tExplosionLogic();
    ~tExplosionLogic() override;

    // The destroyed unit's blast: the source and the weapon named in its row; the descriptor,
    // when the weapons table has the id, gives the size.
    void fSetUp(const tDamageSource& source, const Ekr::tStringPtr& weaponId);
    // Copies the shot; a descriptor in it gives full size, grow rate and edge damage fraction
    // (without the weapon's overrides).
    void fSetShotData(const tShotData& shot);
    void fSetFullSize(Ekr::f32 size) noexcept { mFullSize = size; }
    void fSetGrowRate(Ekr::f32 rate) noexcept { mGrowRate = rate; }
    void fSetEdgeDamageFraction(Ekr::f32 fraction) noexcept { mEdgeDamageFraction = fraction; }
    void fSetHitPoints(Ekr::f32 hitPoints) noexcept { mHitPoints = hitPoints; }
    void fSetDamageScale(Ekr::f32 scale) noexcept { mDamageScale = scale; }
    void fSetCountry(const Ekr::tStringPtr& country) { mCountry = country; }
    void fSetLight(Ekr::f32 size, Ekr::f32 collapseTime, const Ekr::Math::tVec4f& color) noexcept;
    void fSetLightExpandTime(Ekr::f32 time) noexcept { mLightExpandTime = time; }
    void fSetLightHeight(Ekr::f32 height) noexcept { mLightHeight = height; }
    // Drives that light (a weapon's shared one) instead of spawning one.
    void fSetLightEffect(tLightEffectLogic* light) { mLightEffect.fSet(light); }
    // The light at the transform raised by the light height: the driven light restarted, or a
    // new one below the level's root. Once, and only under Perf_EnableLightEffects.
    void fCreateLight(const Ekr::Math::tMat3f& transform);

    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    // A query has run and the radius reached full size.
    bool fFinished() const;
    void fActST(Ekr::f32 frameTime) override;
    void fThinkST(Ekr::f32 frameTime) override;
    void fCoRenderMT(Ekr::f32 frameTime) override;

    const tShotData& fShotData() const noexcept { return mShotData; }
    const tDamageSource& fSource() const noexcept { return mShotData.mSource; }
    const Ekr::tStringPtr& fWeaponId() const noexcept { return mWeaponId; }
    Ekr::f32 fSize() const noexcept { return mSize; }
    Ekr::f32 fFullSize() const noexcept { return mFullSize; }
    Ekr::f32 fGrowRate() const noexcept { return mGrowRate; }
    Ekr::f32 fEdgeDamageFraction() const noexcept { return mEdgeDamageFraction; }
    Ekr::f32 fHitPoints() const noexcept { return mHitPoints; }
    Ekr::f32 fDamageScale() const noexcept { return mDamageScale; }
    Ekr::f32 fLightSize() const noexcept { return mLightSize; }
    bool fLightCreated() const noexcept { return mLightCreated != 0; }
    Ekr::tProximity& fProximity() const noexcept { return *mProximity; }
    // The units damaged so far that still exist.
    Ekr::u32 fHitUnitCount() const;

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    friend struct tExplosionScript;
    bool fWasHit(const Ekr::tLogic* unit) const;

    Ekr::tRefCounterPtr<Ekr::tProximity> mProximity;
    tShotData mShotData;
    Ekr::tStringPtr mWeaponId;
    Ekr::f32 mSize = 0.0f;
    Ekr::f32 mFullSize = 1.0f;
    Ekr::f32 mGrowRate = 1.0f;
    Ekr::f32 mEdgeDamageFraction = 0.0f;
    Ekr::f32 mHitPoints = 20.0f;
    Ekr::f32 mDamageScale = 1.0f;
    Ekr::tStringPtr mCountry;
    Ekr::s32 mLightCreated = 0;
    Ekr::f32 mLightSize = -1.0f;
    Ekr::f32 mLightExpandTime = 0.0f;
    Ekr::f32 mLightCollapseTime;
    Ekr::f32 mLightHeight;
    Ekr::Math::tVec4f mLightColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Weak links: a unit gone reads null, and no new object can take its place in the set.
    Ekr::tGrowableArray<Ekr::tEntityWeakPtr> mHitUnits;
    tLightEffectHandle mLightEffect;
};
} // namespace Gav
