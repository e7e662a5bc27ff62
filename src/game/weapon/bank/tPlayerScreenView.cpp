/*
 * Turns world positions into viewport coordinates and screen points back into world rays, gathers
 * living units, and finds the nearest entity a ray strikes. Projection and ray building start from
 * the station's current player; when the player, user or viewport is missing they return false and
 * leave their outputs untouched. The ray from fRayThroughScreenPoint is an origin plus a
 * full-length extent, the form fRaycast expects, so hit fractions run from 0 at the near plane to
 * 1 at the far plane. fRaycast picks the scene graph, and fRaycastSpatialTrees walks its trees
 * with one visitor that carries the best hit.
 */
#include "game/weapon/bank/tPlayerScreenView.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"
#include "engine/user/tCameraController.hpp"
#include "engine/user/tUser.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/player/tPlayer.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarBool gQuickReject("WeaponStation_LongRangeRC_QuickReject", false);

// Dummies (projectiles and their effects) and what lets bullets through never stop the ray.
constexpr u32 cTagsPassedOver = 0x4 | 0x1000;

// Keeps the nearest hit the spatial walk offers.
struct tReticleRayVisitor
{
    const tEntity* mIgnored = nullptr;
    // Starts above any fraction fVisit accepts, so the first valid hit replaces it; left
    // unchanged, it is the result that means no hit.
    f32 mFraction = 1e10f;
    tEntity* mHit = nullptr;

    void fVisit(const Math::tRayf& segment, tSpatialObject& object)
    {
        tSpatialEntity* const entity = object.mOwner;
        if (entity == nullptr || (entity->fGameTags() & cTagsPassedOver) != 0)
        {
            return;
        }
        if (mIgnored != nullptr && (entity == mIgnored || entity->fHasAncestor(mIgnored)))
        {
            return;
        }
        if (gQuickReject.mValue != 0 && !object.mWorldBox.fTestRay(segment))
        {
            return;
        }
        tRayCastHit hit;
        entity->fRayCast(segment, hit);
        // The strict comparison keeps the earlier entity on a tie: after a hit at 0.4, one at 0.7
        // or a second at 0.4 changes nothing, while one at 0.25 takes over.
        if (hit.mFraction >= 0.0f && hit.mFraction <= 1.0f && hit.mFraction < mFraction)
        {
            mFraction = hit.mFraction;
            mHit = entity;
        }
    }
};
} // namespace

const Gfx::tViewport* tPlayerScreenView::fViewport() const noexcept
{
    const tPlayer* const player = mStation.fPlayer();
    const tUser* const user = player != nullptr ? player->fUser() : nullptr;
    return user != nullptr ? user->fViewport() : nullptr;
}

bool tPlayerScreenView::fProject(tEntity& entity, f32& x, f32& y)
{
    const Gfx::tViewport* const viewport = fViewport();
    if (viewport == nullptr)
    {
        return false;
    }
    const Math::tVec3f p = Gfx::tViewport::fProject(entity.fGetMatrix().fTranslation(), viewport->fCamera(),
                                                    viewport->fVirtualRect());
    // Written as a negated range so that a NaN depth is refused too. Only depth is tested here,
    // not whether x and y fall inside the rectangle.
    if (!(p.z >= 0.0f && p.z <= 1.0f))
    {
        return false;
    }
    x = p.x;
    y = p.y;
    return true;
}

// Appends without clearing out, so lists for several teams or types can be gathered by repeated
// calls.
void tPlayerScreenView::fUnits(u32 team, u32 unitType, std::vector<tEntity*>& out)
{
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    if (level == nullptr)
    {
        return;
    }
    const tGrowableArray<tEntityWeakPtr>& units = level->fAliveList(team, unitType);
    for (u32 i = 0; i < units.fCount(); ++i)
    {
        out.push_back(units[i].fGetEntity());
    }
}

bool tPlayerScreenView::fRayThroughScreenPoint(f32 x, f32 y, Math::tVec3f& origin, Math::tVec3f& direction)
{
    const tPlayer* const player = mStation.fPlayer();
    // Null for a player who is not local, so the combined test below turns remote players away as
    // well.
    const tUser* const user = player != nullptr && player->fIsLocalUser() ? player->fUser() : nullptr;
    const tCameraController* const camera = player != nullptr ? player->fTopCameraSlot() : nullptr;
    const Gfx::tViewport* const viewport = fViewport();
    if (user == nullptr || camera == nullptr || !camera->fIsActive() || !camera->fHasUser(user) ||
        viewport == nullptr)
    {
        return false;
    }
    // Back from the viewport's pixels to the camera's clip space, at the near and far planes.
    const Math::tRect rect = viewport->fVirtualRect();
    const f32 width = rect.mRight - rect.mLeft;
    const f32 height = rect.mBottom - rect.mTop;
    if (width == 0.0f || height == 0.0f)
    {
        return false;
    }
    // Clip x runs from -1 to 1 left to right, and clip y is flipped because screen y grows
    // downward. In a 1280 x 720 rectangle at the origin, the point (960, 180) gives 0.5 and 0.5.
    const f32 clipX = 2.0f * (x - rect.mLeft) / width - 1.0f;
    const f32 clipY = 1.0f - 2.0f * (y - rect.mTop) / height;
    const Math::tMat4f toWorld = viewport->fCamera().fWorldToProjection().fInverse();
    const Math::tVec4f nearPoint = toWorld * Math::tVec4f(clipX, clipY, 0.0f, 1.0f);
    const Math::tVec4f farPoint = toWorld * Math::tVec4f(clipX, clipY, 1.0f, 1.0f);
    if (nearPoint.w == 0.0f || farPoint.w == 0.0f)
    {
        return false;
    }
    origin = Math::tVec3f(nearPoint.x, nearPoint.y, nearPoint.z) / nearPoint.w;
    // Keeps the whole near-to-far length. Normalising it would make the ray cast stop one world
    // unit from the near plane, because hits past fraction 1 are dropped.
    direction = Math::tVec3f(farPoint.x, farPoint.y, farPoint.z) / farPoint.w - origin;
    return true;
}

f32 tPlayerScreenView::fRaycast(const Math::tVec3f& origin, const Math::tVec3f& direction,
                                const tEntity* ignored, tEntity*& hit)
{
    const tSceneGraph* const sceneGraph = ignored != nullptr && ignored->fSceneGraph() != nullptr
                                              ? ignored->fSceneGraph()
                                              : tSceneGraph::fApplicationSceneGraph();
    // Cleared first so that the caller sees null even when there is no scene graph to walk.
    hit = nullptr;
    return sceneGraph != nullptr ? fRaycastSpatialTrees(*sceneGraph, origin, direction, ignored, hit) : 1e10f;
}

f32 tPlayerScreenView::fRaycastSpatialTrees(const tSceneGraph& sceneGraph, const Math::tVec3f& origin,
                                            const Math::tVec3f& direction, const tEntity* ignored,
                                            tEntity*& hit)
{
    Math::tRayf segment;
    segment.mOrigin = origin;
    segment.mExtent = direction;
    tReticleRayVisitor visitor;
    visitor.mIgnored = ignored;
    const s32 sets[3] = {tEntityQueryFilter::fRaySet(0), tEntityQueryFilter::fRaySet(1),
                         tShapeEntity::fShapeSpatialSetIndex()};
    for (u32 i = 0; i < 3; ++i)
    {
        // The three lookups may yield the same index. With sets 3, 3 and 5 the second is skipped,
        // and 3 and 5 are walked once each.
        const bool walked = (i > 0 && sets[i] == sets[0]) || (i > 1 && sets[i] == sets[1]);
        if (sets[i] >= 0 && !walked)
        {
            fRaySearchSet(sceneGraph, segment, visitor, static_cast<u32>(sets[i]));
        }
    }
    hit = visitor.mHit;
    return visitor.mFraction;
}
} // namespace Gav
