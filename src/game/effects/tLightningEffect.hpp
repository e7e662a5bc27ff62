#pragma once

// Three jagged bolts from the effect's position to an end point, as the orbital laser draws
// them: the owner sets the fracture level and the end point each frame and fades the bolts in
// and out through their target alpha.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/effects/tLightningBolt.hpp"

namespace Gav
{
class tLightningEffect : public Ekr::tEntity
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    static constexpr Ekr::u32 cBoltCount = 3;

    explicit tLightningEffect(const tLightningTrailDesc& description);
    ~tLightningEffect() override;

    Ekr::tLogic* fQueryDerived(const Ekr::tLogicClassToken& token) override;
    // Joins the move list; three bolts become its children, each at the effect's level.
    void fOnSpawn() override;
    // The bolts go, then the entity's delete.
    void fOnDelete() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    void fMoveST(Ekr::f32) override {}

    void fSetEndPoint(const Ekr::Math::tVec3f& point);
    void fSetTargetAlpha(Ekr::f32 alpha);
    void fSetPower(Ekr::s32 power);

    Ekr::u32 fBoltCount() const noexcept { return mBolts.fCount(); }
    tLightningBolt& fBolt(Ekr::u32 index) const noexcept { return *mBolts[index]; }

private:
    tLightningTrailDescPtr mDescription;
    Ekr::s32 mPower = 0;
    Ekr::tGrowableArray<Ekr::tRefCounterPtr<tLightningBolt>> mBolts;
};
} // namespace Gav
