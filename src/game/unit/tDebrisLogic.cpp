/*
 * Flies a broken-off piece until its lifetime ends. A launch sets the velocity and moves the piece
 * at once; after that each run applies gravity, moves the piece and counts its life down until the
 * owner is deleted. Spawning fills in the lifetime and joins the run lists, which a pause leaves
 * and an end of the pause rejoins.
 */
#include "game/unit/tDebrisLogic.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <iterator>

namespace Gav
{
using namespace Ekr;

namespace
{
constexpr u32 cDebrisRunLists[] = {0};
}

const tLogicClassToken tDebrisLogic::cClassToken{"tDebrisLogic"};

tLogic* tDebrisLogic::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

void tDebrisLogic::fOnSpawn()
{
    mLifeLeft = mSettings.mLifetime;
    // A mask of 0 means not paused, so spawning joins the run lists through the same path as
    // resuming.
    fOnPause(0);
}

void tDebrisLogic::fOnPause(u32 pauseMask)
{
    fRunListsInsertOrRemove(cDebrisRunLists, static_cast<u32>(std::size(cDebrisRunLists)), pauseMask != 0);
}

void tDebrisLogic::fLaunch(const Math::tVec3f& carrierVelocity, const Math::tVec3f& ejection, f32 step)
{
    mVelocity = carrierVelocity + ejection;
    mVelocity.y += mSettings.mEjectSpeed;
    fMove(step);
}

void tDebrisLogic::fLaunchAll(const tGrowableArray<tEntity*>& pieces, const Math::tVec3f& push, f32 frameTime,
                              tEntity* parent, const tDebrisSettings& settings,
                              const Math::tVec3f& carrierVelocity)
{
    for (u32 i = 0; i < pieces.fCount(); ++i)
    {
        tEntity* piece = pieces[i];
        if (parent != nullptr && piece->fParent() != parent)
        {
            piece->fReparent(parent);
        }
        tDebrisLogic* logic = new tDebrisLogic(settings);
        piece->fAcquireLogic(logic);
        logic->fLaunch(carrierVelocity, push, frameTime);
    }
}

void tDebrisLogic::fMove(f32 step)
{
    if (tEntity* owner = fOwnerEntity())
    {
        owner->fTranslate(mVelocity * step);
    }
}

void tDebrisLogic::fActST(f32 frameTime)
{
    // The speed changes before the move: a first frame of 0.1 at a gravity of 9.81 already moves
    // with 0.981 less upward speed.
    mVelocity.y -= mSettings.mGravity * frameTime;
    fMove(frameTime);
    mLifeLeft -= frameTime;
    if (mLifeLeft <= 0.0f)
    {
        if (tEntity* owner = fOwnerEntity())
        {
            owner->fDelete();
        }
    }
}
} // namespace Gav
