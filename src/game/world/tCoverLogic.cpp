/*
 * Finds the cover a point stands in front of, keeps a spot attached to it and decides how a push
 * leaves it. Cover logics register their entities with the current level, and fFindAt walks that
 * list to make a tCoverSpot. fRefresh then moves the spot with the point, and fDecideExit searches
 * the list again for a cover to switch to. The box is worked out anew from the entity on each
 * call, so a cover that moves is followed.
 */
#include "game/world/tCoverLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"

#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::Math::tObbf;
using Ekr::Math::tVec3f;

namespace CoverDevVars
{
Ekr::tDevVarFloat gDetectRadius("Gameplay_Cover_DetectRadius", 1.5f);
Ekr::tDevVarFloat gDiveAcrossGapDistance("Gameplay_Cover_DiveAcrossGapDistance", 10.0f);
} // namespace CoverDevVars

const Ekr::tLogicClassToken tCoverLogic::cClassToken{"tCoverLogic"};

namespace
{
tObbf fCoverBoxOf(const Ekr::tShapeEntity& shape)
{
    return tObbf(shape.fObjectSpaceBox(), shape.fGetMatrix());
}
} // namespace

const std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>>& tCoverLogic::fSpawned() noexcept
{
    // Gives callers something to refer to when there is no level, since the function returns a
    // reference.
    static const std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> none;
    const tLevelLogic* level = tLevelLogic::fCurrent();
    return level != nullptr ? level->fCovers() : none;
}

void tCoverLogic::fOnSpawn()
{
    tLogic::fOnSpawn();
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        level->fRegisterCover(fOwnerEntity());
    }
}

void tCoverLogic::fOnDelete()
{
    // The entity leaves the list before the base class handles the deletion, so fFindAt no longer
    // finds it.
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        level->fUnregisterCover(fOwnerEntity());
    }
    tLogic::fOnDelete();
}

void tCoverLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "CoverLogic",
        Ekr::tScriptDerivedClass<tCoverLogic, Ekr::tLogic, Ekr::tScriptCountedAlloc<tCoverLogic>>(vm.fVm()));
}

tCoverSpotPtr tCoverSpot::fFindAtUnit(const Ekr::tLogic& unit)
{
    const Ekr::tEntity* const owner = unit.fOwnerEntity();
    return owner != nullptr ? fFindAt(owner->fGetPosition(), nullptr) : tCoverSpotPtr();
}

// Covers are tried in list order and the first match wins, even if a later one is closer.
tCoverSpotPtr tCoverSpot::fFindAt(const tVec3f& point, const Ekr::tEntity* excluded)
{
    for (const Ekr::tRefCounterPtr<Ekr::tEntity>& entry : tCoverLogic::fSpawned())
    {
        Ekr::tShapeEntity* cover = Ekr::fLogicCast<Ekr::tShapeEntity>(entry.fGetRawPtr());
        if (cover == nullptr || cover == excluded)
        {
            continue;
        }
        const tObbf box = fCoverBoxOf(*cover);
        const tVec3f d = point - box.mCenter;
        const f32 along = box.mAxes[0].fDot(d);
        // Distance from the front face along the axis into the cover: 0 on the face, negative in
        // front. For a box centred at z = 0 with half depth 0.5, a point at z = -2 gives -1.5,
        // just within the default radius, and z = -2.1 gives -1.6, outside it. The up axis is not
        // tested, so height does not matter.
        const f32 depth = box.mAxes[2].fDot(d) + box.mExtents.z;
        if (along >= -box.mExtents.x && along <= box.mExtents.x && depth >= -CoverDevVars::gDetectRadius.mValue &&
            depth <= 0.0f)
        {
            tCoverSpotPtr spot(new tCoverSpot());
            spot->mCoverEntity = cover;
            spot->mAlong = along;
            spot->mFrame.fSetXAxis(box.mAxes[0]);
            spot->mFrame.fSetYAxis(box.mAxes[1]);
            spot->mFrame.fSetZAxis(box.mAxes[2]);
            // Until fRefresh is called, fPosition returns the box centre and not a place to stand.
            spot->mFrame.fSetTranslation(box.mCenter);
            return spot;
        }
    }
    return tCoverSpotPtr();
}

// Needs mCoverEntity to be set, as fFindAt does for each spot it returns.
tObbf tCoverSpot::fCoverBox() const
{
    return fCoverBoxOf(*mCoverEntity);
}

void tCoverSpot::fRefresh(const tVec3f& point)
{
    const tObbf box = fCoverBox();
    mFrame.fSetXAxis(box.mAxes[0]);
    mFrame.fSetYAxis(box.mAxes[1]);
    mFrame.fSetZAxis(box.mAxes[2]);
    // Clamping keeps the spot from sliding past the ends: on a cover with half length 2, a point 7
    // along gives 2.
    mAlong = std::clamp(box.mAxes[0].fDot(point - box.mCenter), -box.mExtents.x, box.mExtents.x);
    // The height is that of the box centre, not of the point. With half depth 0.5 and a stand-off
    // of 1, the spot lies 1.5 from the centre on the front side.
    mFrame.fSetTranslation(box.mCenter + box.mAxes[0] * mAlong + box.mAxes[2] * (-box.mExtents.z - mStandOff));
}

void tCoverSpot::fDecideExit(const tVec3f& direction, const tVec3f& position, tCoverExit& exit) const
{
    // Clears what an earlier decision left in a reused exit. mMove is left as it was, so it may be
    // read only when mAction is 1.
    exit.mTarget.fRelease();
    exit.mAction = -1;
    // A deflection up to 0.2 (compared as a length: 0.2 squared in floats lies above 0.04).
    if (direction.fLength() <= 0.2f)
    {
        return;
    }
    const tObbf box = fCoverBox();
    // 0.785398 radians is 45 degrees, so k is about 0.707. For a push of length 1, e above k
    // points into the cover, e below -k points away from it, and values between run along it.
    const f32 k = std::cos(0.785398f);
    const f32 e = direction.fDot(box.mAxes[2]);
    if (e < -k)
    {
        exit.mAction = 2;
        return;
    }
    if (e > k)
    {
        exit.mAction = 1;
        exit.mMove = COVER_EXIT_MOVE_VAULT;
        return;
    }
    // Written as a negation so that a NaN also ends here with no action, as does e exactly at the
    // limit.
    if (!(std::fabs(e) < k))
    {
        return;
    }
    tVec3f side = box.mAxes[0];
    bool right = false;
    if (side.fDot(direction) < 0.0f)
    {
        side = -box.mAxes[0];
        right = true;
    }
    exit.mAction = 1;
    const Ekr::tEntity* self = mCoverEntity.fGetRawPtr();
    // A near cover counts only if its centre lies on the side being pushed towards; otherwise the
    // push could switch the soldier backwards.
    if (tCoverSpotPtr near = fFindAt(position, self);
        near && (near->fCoverBox().mCenter - position).fDot(direction) > 0.0f)
    {
        exit.mMove = right ? COVER_EXIT_MOVE_SWITCH_NEAR_RIGHT : COVER_EXIT_MOVE_SWITCH_NEAR_LEFT;
        exit.mTarget = near;
        return;
    }
    // Only the end point of the gap is probed. From x = 0 with a distance of 10, a cover spanning
    // 8 to 12 is found, while one spanning 4 to 8 is not.
    if (tCoverSpotPtr far = fFindAt(position + side * CoverDevVars::gDiveAcrossGapDistance.mValue, self))
    {
        exit.mMove = right ? COVER_EXIT_MOVE_SWITCH_FAR_RIGHT : COVER_EXIT_MOVE_SWITCH_FAR_LEFT;
        exit.mTarget = far;
        return;
    }
    exit.mMove = right ? COVER_EXIT_MOVE_ROLL_RIGHT : COVER_EXIT_MOVE_ROLL_LEFT;
}
} // namespace Gav
