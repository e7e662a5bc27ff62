/*
 * Tests points against a team's oriented box and gives that box's world bounds. Both work from the
 * same object-space box and the entity's matrix, so they agree on its extent.
 */
#include "game/vehicle/air/tVehicleFlightBox.hpp"

#include "game/level/tLevelLogic.hpp"

#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>

namespace Gav
{
using Ekr::f32;
using Ekr::Math::tAabbf;
using Ekr::Math::tVec3f;

namespace
{
tAabbf fObjectBox(const Ekr::tEntity& box) noexcept
{
    const Ekr::tShapeEntity* shape = Ekr::fLogicCast<Ekr::tShapeEntity>(const_cast<Ekr::tEntity*>(&box));
    return shape != nullptr ? shape->fObjectSpaceBox() : tAabbf(tVec3f(-1.0f, -1.0f, -1.0f), tVec3f(1.0f, 1.0f, 1.0f));
}
} // namespace

const Ekr::tEntity* tVehicleFlightBox::fOfTeam(Ekr::s32 team) noexcept
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    // A negative team is turned away before the cast, which would make it a huge index.
    return level != nullptr && team >= 0 ? level->fAirSpace(static_cast<Ekr::u32>(team)) : nullptr;
}

bool tVehicleFlightBox::fTest(const Ekr::tEntity& box, const tVec3f& point, tVec3f& clamped, bool& above) noexcept
{
    const tAabbf bounds = fObjectBox(box);
    const Ekr::Math::tMat3f& toWorld = box.fGetMatrix();
    const tVec3f local = toWorld.fInverse().fXformPoint(point);
    const tVec3f inside(std::clamp(local.x, bounds.mMin.x, bounds.mMax.x),
                        std::clamp(local.y, bounds.mMin.y, bounds.mMax.y),
                        std::clamp(local.z, bounds.mMin.z, bounds.mMax.z));
    above = local.y > bounds.mMax.y;
    // Clamping leaves a coordinate within range unchanged, so exact equality is a valid test. With
    // a maximum of 1, a local 1.5 becomes 1 and is outside, while exactly 1 is inside.
    if (inside.x == local.x && inside.y == local.y && inside.z == local.z)
    {
        // The caller's point is returned as it came, without rounding from the trip through the
        // matrices.
        clamped = point;
        return true;
    }
    clamped = toWorld.fXformPoint(inside);
    return false;
}

tAabbf tVehicleFlightBox::fWorldBounds(const Ekr::tEntity& box) noexcept
{
    return fObjectBox(box).fTransform(box.fGetMatrix());
}
} // namespace Gav
