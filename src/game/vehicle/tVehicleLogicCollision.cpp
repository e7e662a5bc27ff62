// The vehicle's swept collision test.
#include "game/vehicle/tVehicleLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/world/breakable/tBreakableLogic.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tObb.hpp"
#include "engine/physics/queries/tNewContact.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/proximity/tProximity.hpp"
#include "engine/scene/shapes/tDriveThroughBoxEntity.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;
using Math::tVec3f;

namespace
{
// While this is off, fDoCollisionTest still empties its lists but finds nothing, so a vehicle
// records no contacts and meets no obstacles.
tDevVarBool gProxyQuery("Perf_VehicleProxyQuery", true);
tDevVarBool gDrawCollision("Debug_Vehicle_DrawCollisionDetection", false);

// The debug drawing of the test while Debug_Vehicle_DrawCollisionDetection is on; null else.
tDebugDraw* fCollisionDraw() noexcept
{
    return static_cast<bool>(gDrawCollision) ? tDebugDraw::fInstance() : nullptr;
}
constexpr s32 cEnumUnitType = 2;
constexpr s32 cEnumFilteredCollision = 101;
// The speed above which a unit in its last stage is left to the crusher.
constexpr f32 cRunOverSpeed = 2.0f;
} // namespace

// Picks the body axis for the box side that a point lies on, with x and z given as fractions of
// the half extents. The x side wins while |z| is at most 0.95 of |x|: (0.8, 0.5) gives 0.625 and
// so +xAxis, while (-0.8, 0.78) gives 0.975 and so +zAxis. A corner therefore leans towards front
// or back.
tVec3f tVehicleLogic::fBoxSideNormal(f32 x, f32 z, const tVec3f& xAxis, const tVec3f& zAxis) noexcept
{
    // Testing x first keeps the division defined; a point at dead centre falls through to +zAxis.
    if (x != 0.0f && std::fabs(z / x) <= 0.95f)
    {
        return x > 0.0f ? xAxis : -xAxis;
    }
    return z >= 0.0f ? zAxis : -zAxis;
}

// Stretches the collision box over the frame's travel, gathers the entities near it, then hands
// each one to fCollideWith, which does the exact test and fills mContacts, mTouchedBreakables and
// fCrusherEntities().
void tVehicleLogic::fDoCollisionTest(f32 frameTime)
{
    const f32 dt = fScaledFrameTime(frameTime);
    // The lists are emptied ahead of the early return, so a frame without a test leaves no results
    // of the previous one behind.
    mTouchedBreakables.clear();
    fCrusherEntities().clear();
    mContacts.clear();
    tEntity* owner = fOwnerEntity();
    const tSceneGraph* scene = owner != nullptr ? owner->fSceneGraph() : nullptr;
    const bool controlled = fControllingSeatPlayer() != nullptr;
    if (scene == nullptr || !(mScriptFlags.mAICheckForCollisions || controlled || fLastExtraMode() != 0) ||
        !static_cast<bool>(gProxyQuery))
    {
        return;
    }
    // The box stretched along the frame's travel, in the body's space.
    const Math::tMat3f xform = fPhysicsXForm();
    // Unit axes make the dot products below plain distances along each body direction.
    const tVec3f axes[3] = {tVec3f(xform.fXAxis()).fNormalizeSafe(), tVec3f(xform.fYAxis()).fNormalizeSafe(),
                            tVec3f(xform.fZAxis()).fNormalizeSafe()};
    const tVec3f velocity = fVelocity();
    Math::tAabbf swept = mCollisionBox;
    for (u32 i = 0; i < 3; ++i)
    {
        // Only the end facing the motion moves, so the box covers both the start and the end of
        // the step. A z range of -2 to 3 with a travel of 1 becomes -2 to 4; a travel of -1 makes
        // it -3 to 3. Turning within the frame is not covered.
        const f32 travel = velocity.fDot(axes[i]) * dt;
        (travel > 0.0f ? swept.mMax[static_cast<int>(i)] : swept.mMin[static_cast<int>(i)]) += travel;
    }
    const tVec3f centre = xform.fXformPoint((swept.mMin + swept.mMax) * 0.5f);
    const tVec3f half = (swept.mMax - swept.mMin) * 0.5f;
    const Math::tObbf sweptBox(centre, axes, half);
    // The margin widens the gathering query only; contacts are still decided by sweptBox without
    // it.
    const tVec3f grow(0.25f, 0.25f, 0.25f);

    tProximity query;
    std::vector<tEntity*> found;
    // Both queries may report the same entity. Listing it once keeps fCollideWith from adding its
    // contact and running its response twice in a frame.
    const auto collect = [&found](tEntity* entity)
    {
        if (std::find(found.begin(), found.end(), entity) == found.end())
        {
            found.push_back(entity);
        }
        return true;
    };
    query.fQueryObb(Math::tObbf(centre, axes, half + grow), *scene, owner);
    query.fTestEachEntity(collect);
    const f32 speed = velocity.fLength();
    if (mForwardProbe && speed > 1e-5f && !controlled)
    {
        // The probe sits ahead of the swept box along the body's +z and grows with speed. At speed
        // 4 the radius is 10 and the centre 2.5 past the front; at 20 they are 20 and 5. It only
        // adds candidates, since fCollideWith still needs a touch with sweptBox.
        const f32 r = std::max(speed, 10.0f);
        const Math::tSpheref probe(xform.fXformPoint(tVec3f(0.0f, 0.0f, swept.mMax.z + r * 0.25f)), r);
        query.fQuerySphere(probe, *scene, owner);
        query.fTestEachEntity(collect);
        if (tDebugDraw* draw = fCollisionDraw())
        {
            draw->fAddSphere(probe, Math::tVec4f(1.0f, 0.0f, 0.0f, 0.5f));
        }
    }
    for (tEntity* entity : found)
    {
        fCollideWith(*entity, sweptBox, velocity, controlled, dt);
    }
    if (tDebugDraw* draw = fCollisionDraw())
    {
        draw->fAddShapeRenderable(sweptBox, mDebugColour);
        for (const Physics::tContact& contact : mContacts)
        {
            draw->fAddLine(contact.mPoint, contact.mPoint + tVec3f(0.0f, 10.0f, 0.0f),
                           Math::tVec4f(1.0f, 0.0f, 0.0f, 1.0f));
            draw->fAddLine(contact.mPoint, contact.mPoint + contact.mNormal * 5.0f, mDebugColour);
        }
    }
}

// Runs the cheap rejections first, then the shape test, then sorts the touch: breakables are
// listed, other units may be left to the crusher, and the rest goes to the response and perhaps
// blocks. The owner must exist, which fDoCollisionTest has checked.
void tVehicleLogic::fCollideWith(tEntity& entity, const Math::tObbf& swept, const tVec3f& velocity,
                                 bool controlled, f32 dt)
{
    const f32 speed = velocity.fLength();
    const tEntity* owner = fOwnerEntity();
    // Entities of the vehicle's own unit type are passed over. Two missing values both read -1 and
    // so count as equal.
    if (entity.fQueryEnumValue(cEnumUnitType, -1) == owner->fQueryEnumValue(cEnumUnitType, -1))
    {
        return;
    }
    // A shape kept for one kind of driven unit (FILTERED_COLLISION) stops only a vehicle under
    // user control of that kind (the vehicle's own value, a vehicle by default).
    const s32 filter = entity.fQueryEnumValue(cEnumFilteredCollision, -1);
    if (filter != -1 &&
        (!controlled || filter != owner->fQueryEnumValue(cEnumFilteredCollision, FILTERED_COLLISION_VEHICLE)))
    {
        return;
    }
    const tShapeEntity* shape = fLogicCast<tShapeEntity>(&entity);
    tNewContact touch;
    if (shape == nullptr || !shape->fContactWithBox(swept, touch))
    {
        return;
    }
    // A shape that gives way is disturbed by the vehicle's velocity; driven through faster than
    // a crawl, it is no obstacle.
    if (tDriveThroughBoxEntity* givesWay = fLogicCast<tDriveThroughBoxEntity>(&entity))
    {
        givesWay->fDriveThrough(velocity);
        if (speed > cRunOverSpeed)
        {
            return;
        }
    }
    // The normal points from what the vehicle meets towards the vehicle.
    Physics::tContact contact(touch.mPoint, reinterpret_cast<uintptr_t>(&entity), -touch.mNormal,
                              touch.mDepth, nullptr);
    if (!mKeepContactNormal)
    {
        const tVec3f offset = touch.mPoint - swept.mCenter;
        // Dividing by the half extents judges a long box by proportion. With extents of 1 and 3,
        // an offset of 0.9 and 2.4 becomes 0.9 and 0.8, which is the x side although z is the
        // larger distance. The floor avoids dividing by zero on a flat box.
        const f32 x = offset.fDot(swept.mAxes[0]) / std::max(swept.mExtents.x, 1e-6f);
        const f32 z = offset.fDot(swept.mAxes[2]) / std::max(swept.mExtents.z, 1e-6f);
        // fBoxSideNormal points out of the vehicle, hence the minus. Height plays no part, so the
        // normal stays along the body's x or z axis.
        contact.mNormal = -fBoxSideNormal(x, z, swept.mAxes[0], swept.mAxes[2]);
    }
    // Recorded before the cases below, so mContacts also holds touches with breakables and with
    // units left to the crusher.
    mContacts.push_back(contact);
    tEntity* carrier = entity.fFirstAncestorWithLogic();
    tUnitLogic* unit = carrier != nullptr ? tUnitLogic::fFromEntity(carrier) : nullptr;
    // Each unit listed once, however many of its shapes the box meets.
    const auto fAddOnce = [carrier](std::vector<tEntityWeakPtr>& list)
    {
        const auto same = [carrier](const tEntityWeakPtr& listed) { return listed.fGetEntity() == carrier; };
        if (std::none_of(list.begin(), list.end(), same))
        {
            list.push_back(tEntityWeakPtr(carrier));
        }
    };
    if (unit != nullptr && fLogicCast<tBreakableLogic>(unit) != nullptr)
    {
        // A breakable gets neither the response nor a blocking contact from this test.
        fAddOnce(mTouchedBreakables);
        return;
    }
    // Other vehicles skip this block and go straight to the response.
    if (unit != nullptr && fLogicCast<tVehicleLogic>(unit) == nullptr)
    {
        fAddOnce(fCrusherEntities());
        const u32 stages = unit->fStageCount();
        const bool lastStage =
            stages > 1 && tUnitLogic::fStageIndex(unit->fHealthPercent(), stages) == stages - 1;
        // Pickups never block. With 3 stages a unit in stage index 2 is passed at speed 2.5 but
        // still met at 2.0; a unit with a single stage is never passed this way.
        if (unit->fUnitType() == UNIT_TYPE_PICKUP || (lastStage && speed > cRunOverSpeed))
        {
            return;
        }
    }
    bool handled = false;
    // The unit is null for shapes that belong to none. Setting handled suppresses the blocking
    // contact below.
    fCollisionResponse(unit, contact, mImpactStrength, handled);
    // A FLAG_STOP_AI shape blocks the AI's vehicle as it does a driven one.
    if (!handled && (controlled || entity.fHasAnyGameTag(cTagStopAI)))
    {
        fOnBlockingContact(dt, contact);
    }
}
} // namespace Gav
