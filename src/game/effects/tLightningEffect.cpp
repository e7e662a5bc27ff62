/*
 * Groups several bolts of one description under a single entity and passes end point, target alpha
 * and power on to all of them. The bolts exist from spawn to deletion.
 */
#include "game/effects/tLightningEffect.hpp"

namespace Gav
{
const Ekr::tLogicClassToken tLightningEffect::cClassToken{"tLightningEffect"};

tLightningEffect::tLightningEffect(const tLightningTrailDesc& description)
    : mDescription(const_cast<tLightningTrailDesc*>(&description))
{
}

tLightningEffect::~tLightningEffect() = default;

Ekr::tLogic* tLightningEffect::fQueryDerived(const Ekr::tLogicClassToken& token)
{
    return &token == &cClassToken ? this : Ekr::tEntity::fQueryDerived(token);
}

void tLightningEffect::fOnSpawn()
{
    Ekr::tEntity::fOnSpawn();
    fOnPause(0);
    for (Ekr::u32 i = 0; i < cBoltCount; ++i)
    {
        Ekr::tRefCounterPtr<tLightningBolt> bolt(new tLightningBolt(*mDescription));
        // Set before the bolt spawns, because its spawn lays out the points and needs the segment
        // count.
        bolt->fSetPower(mPower);
        mBolts.fPushBack(bolt);
        bolt->fAttachAndSpawn(this);
    }
}

void tLightningEffect::fOnDelete()
{
    // Gives up the effect's own references to the bolts; the setters then find none to change.
    mBolts.fSetCount(0);
    Ekr::tEntity::fOnDelete();
}

void tLightningEffect::fOnPause(Ekr::u32 pauseMask)
{
    Ekr::tEntity::fOnPause(pauseMask);
    fRunListInsertOrRemove(Ekr::cRunListMoveST, pauseMask != 0);
}

// Reaches only bolts that exist; unlike the power, the point is not remembered for bolts made
// later.
void tLightningEffect::fSetEndPoint(const Ekr::Math::tVec3f& point)
{
    for (const Ekr::tRefCounterPtr<tLightningBolt>& bolt : mBolts)
    {
        bolt->mEndPoint = point;
    }
}

void tLightningEffect::fSetTargetAlpha(Ekr::f32 alpha)
{
    for (const Ekr::tRefCounterPtr<tLightningBolt>& bolt : mBolts)
    {
        // Bolts start with a target of 0 and fade towards the new one in their think steps.
        bolt->mTargetAlpha = alpha;
    }
}

void tLightningEffect::fSetPower(Ekr::s32 power)
{
    // Kept so that a power set before the spawn reaches the bolts made there.
    mPower = power;
    for (const Ekr::tRefCounterPtr<tLightningBolt>& bolt : mBolts)
    {
        bolt->fSetPower(power);
    }
}
} // namespace Gav
