/*
 * Steps a piece from intact to broken to removed. `fBreak` or an expired timer sets `mBroken` and
 * starts the timers of the pieces above; a later `fTick` launches the fragments and empties the
 * list, and that is what lets `fTryRemove` delete the piece. The caller therefore ticks first and
 * tries the removal afterwards.
 */
#include "engine/scene/breakables/tUberBreakablePiece.hpp"

#include "engine/scene/breakables/tDebrisPieceLogic.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

namespace Ekr
{
const tLogicClassToken tUberBreakablePiece::cClassToken{"tUberBreakablePiece"};

tUberBreakablePiece::tUberBreakablePiece(const Math::tAabbf& cellBox, u32 extraTags)
    : tBoxEntity(cellBox, false), mExtraTags(extraTags)
{
    fAddGameTags(extraTags);
}

tUberBreakablePiece::~tUberBreakablePiece()
{
    fClearLinks();
}

tLogic* tUberBreakablePiece::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tBoxEntity::fQueryDerived(token);
}

void tUberBreakablePiece::fStartDependentTimers() noexcept
{
    for (u32 i = 0; i < mDependents.fCount(); ++i)
    {
        if (auto* dependent = fLogicCast<tUberBreakablePiece>(mDependents[i].fGetEntity()))
        {
            // Assigned whatever is left on the timer, so a dependent with 0.1 s to go waits the
            // full 0.25 s again.
            dependent->mBreakTimer = cBreakDelay;
        }
    }
}

void tUberBreakablePiece::fBreak(const Math::tVec3f& velocity)
{
    // The first break wins: a second one neither changes the velocity nor restarts the timers
    // above.
    if (mBroken != 0)
    {
        return;
    }
    mBroken = 1;
    mBreakVelocity = velocity;
    fStartDependentTimers();
}

void tUberBreakablePiece::fTick(f32 step)
{
    if (mBroken != 0)
    {
        tEntity* root = fSceneGraph() != nullptr ? &fSceneGraph()->fRootEntity() : nullptr;
        for (u32 i = 0; i < mFragments.fCount(); ++i)
        {
            // The counted pointer keeps the mesh alive while it changes parent. A mesh that is
            // gone or outside the scene is dropped without a launch.
            const tRefCounterPtr<tEntity> mesh = mFragments[i]->fTake();
            if (mesh && root != nullptr && mesh->fSceneGraph() != nullptr)
            {
                fLaunchDebris(*mesh, *root, mBreakVelocity);
            }
        }
        mFragments.fSetCount(0);
        return;
    }
    if (mBreakTimer > 0.f)
    {
        mBreakTimer -= step;
        if (mBreakTimer <= 0.f)
        {
            mBreakTimer = 0.f;
            // No velocity is set here, so these fragments leave with zero velocity, at the next
            // tick.
            mBroken = 1;
            fStartDependentTimers();
        }
    }
}

bool tUberBreakablePiece::fTryRemove()
{
    if (mFragments.fCount() != 0)
    {
        return false;
    }
    fRemoveGameTagsRecursive(mExtraTags);
    fClearLinks();
    // Comes last, so that no member is touched after the deletion.
    fDelete();
    return true;
}

bool tUberBreakablePiece::fIsGone() const noexcept
{
    return mBroken != 0 || fSceneGraph() == nullptr;
}

bool tUberBreakablePiece::fIsUnsupported() const
{
    // A piece met again during its own walk answers false, which ends a cycle.
    if (fIsGone() || mVisiting)
    {
        return false;
    }
    mVisiting = true;
    bool unsupported = false;
    for (u32 i = 0; i < mSupports.fCount() && !unsupported; ++i)
    {
        tEntity* entity = mSupports[i].fGetEntity();
        // A deleted support reads null and is passed over; one still alive but outside the scene
        // counts as gone.
        if (entity == nullptr)
        {
            continue;
        }
        const auto* support = fLogicCast<tUberBreakablePiece>(entity);
        unsupported = entity->fSceneGraph() == nullptr || (support != nullptr && support->fIsBroken()) ||
                      (support != nullptr && support->fIsUnsupported());
    }
    mVisiting = false;
    return unsupported;
}

Math::tRayf tUberBreakablePiece::fTopProbe() const noexcept
{
    const Math::tObbf& box = fBox();
    // The start follows the box's own up axis, while the probe runs along world y.
    const Math::tVec3f start = box.mCenter + box.mAxes[1] * box.mExtents[1];
    return Math::tRayf(start, start + Math::tVec3f(0.f, cProbeLength, 0.f));
}

Math::tRayf tUberBreakablePiece::fBottomProbe() const noexcept
{
    const Math::tObbf& box = fBox();
    const Math::tVec3f start = box.mCenter - box.mAxes[1] * box.mExtents[1];
    return Math::tRayf(start, start - Math::tVec3f(0.f, cProbeLength, 0.f));
}

void tUberBreakablePiece::fClearLinks()
{
    mFragments.fSetCount(0);
    mNeighbours.fSetCount(0);
    mDependents.fSetCount(0);
    mSupports.fSetCount(0);
}
} // namespace Ekr
