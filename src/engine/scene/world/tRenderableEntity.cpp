/*
 * Keeps a drawable entity's spatial set membership, visibility groups, fades and render records in
 * step with its flags. Flag changes go through fSetFlags, which leaves and re-enters the spatial
 * set as needed; groups hide an entity by the same route, through fSetGroupHidden. Spawning joins
 * the visibility groups, and deletion or destruction leaves them. When a view gathers the entity,
 * fAddToRenderLists refreshes its detail and skinning, then files one record with a batch and a
 * sort distance. The recursive setters apply one change to every renderable in a subtree.
 */
#include "engine/scene/world/tRenderableEntity.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpawnContext.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Gfx
{
namespace
{
// An alpha of 254/255 or more counts as opaque, so a tint one 8-bit step below full is still
// treated as solid.
constexpr f32 cOpaqueAlpha = 254.0f / 255.0f;
// Width of the ramp inside the far distance and beyond the near one. It is a divisor, so it must
// not be 0.
constexpr f32 cFadeBand = 10.0f;

// The fade distances of the three level-of-detail settings, far and near.
f32 gFarFade[3] = {125.0f, 250.0f, 500.0f};
// A category's value is copied into the entity when the fade is set, so a changed entry reaches an
// entity only when its category is applied again.
f32 gNearFade[3] = {65.0f, 125.0f, 250.0f};
tDevVarFloatRef gFarFadeNear("Renderer_FarFadeOut_0Near", &gFarFade[0], 1.0f, 10000.0f, 0);
tDevVarFloatRef gFarFadeMedium("Renderer_FarFadeOut_1Medium", &gFarFade[1], 1.0f, 10000.0f, 0);
tDevVarFloatRef gFarFadeFar("Renderer_FarFadeOut_2Far", &gFarFade[2], 1.0f, 10000.0f, 0);
tDevVarFloatRef gNearFadeNear("Renderer_NearFadeOut_0Near", &gNearFade[0], 1.0f, 10000.0f, 0);
tDevVarFloatRef gNearFadeMedium("Renderer_NearFadeOut_1Medium", &gNearFade[1], 1.0f, 10000.0f, 0);
tDevVarFloatRef gNearFadeFar("Renderer_NearFadeOut_2Near", &gNearFade[2], 1.0f, 10000.0f, 0);
tDevVarFloat gBoxNearestFactor("Renderer_Settings_RenderableEntityAABBNearestFactor", 0.99f, 0.0f, 1.0f, 2);
tDevVarFloat gCenterNearestFactor("Renderer_Settings_RenderableEntityCenterNearestFactor", 0.01f, 0.0f, 1.0f,
                                  2);

// Clamping each axis of the point gives the closest point of the box, and a point inside gives 0.
// For the eye (0, 0, -10) and a box from -1 to 1 the closest point is (0, 0, -1), 9 away. The box
// needs mMin <= mMax on each axis, as std::clamp is undefined otherwise.
f32 fDistanceToBox(const Math::tVec3f& p, const Math::tAabbf& box) noexcept
{
    const Math::tVec3f nearest(std::clamp(p.x, box.mMin.x, box.mMax.x),
                               std::clamp(p.y, box.mMin.y, box.mMax.y),
                               std::clamp(p.z, box.mMin.z, box.mMax.z));
    return (nearest - p).fLength();
}
} // namespace

const tLogicClassToken tRenderableEntity::cClassToken{"tRenderableEntity"};

tRenderableEntity::tRenderableEntity() noexcept
{
    // This points at the entity's own matrix rather than copying it, so drawing sees later changes
    // to that matrix.
    mWorldMatrix = &fGetMatrix();
}

tRenderableEntity::tRenderableEntity(tRenderBatch* batch) noexcept : tRenderableEntity()
{
    fAssignRenderBatch(batch);
}

tRenderableEntity::tRenderableEntity(tRenderBatch* batch, const Math::tAabbf& objectSpaceBox) noexcept
    : tSpatialEntity(objectSpaceBox, 0xFFFF)
{
    // A different base constructor is used here, so the default constructor cannot be delegated to
    // and the pointer is set again.
    mWorldMatrix = &fGetMatrix();
    fAssignRenderBatch(batch);
}

tRenderableEntity::~tRenderableEntity()
{
    // Normally gone with the delete pass; the groups must never keep a destroyed member.
    fLeaveVisibilityGroups();
}

tLogic* tRenderableEntity::fQueryDerived(const tLogicClassToken& token)
{
    // Classes are told apart by the address of their token, not by its text; an unmatched token
    // goes on to the base class.
    return &token == &cClassToken ? this : tSpatialEntity::fQueryDerived(token);
}

void tRenderableEntity::fOnSpawn()
{
    // Joining comes before the base spawn, so a group that answers by hiding its member has set
    // the flag by the time the base runs.
    fJoinVisibilityGroups();
    tSpatialEntity::fOnSpawn();
}

void tRenderableEntity::fOnDelete()
{
    // Leaving hands the set to fRemoveObject, so the set may be dropped only afterwards.
    fLeaveVisibilityGroups();
    mVisibilityGroups = nullptr;
    tSpatialEntity::fOnDelete();
}

// Does nothing when already joined, outside a scene graph, in a graph without groups, or with a
// null or nameless set. mGroupsJoined then stays as it was, and a later leave relies on that.
void tRenderableEntity::fJoinVisibilityGroups()
{
    tSceneGraph* sceneGraph = fSceneGraph();
    tSceneVisibilitySets* groups = sceneGraph != nullptr ? sceneGraph->fVisibilitySets() : nullptr;
    if (mGroupsJoined || groups == nullptr || !mVisibilityGroups || mVisibilityGroups->fNames().fCount() == 0)
    {
        return;
    }
    // The membership is recorded before the call because fAddObject may call straight back into
    // the entity through fSetGroupHidden.
    mGroupsJoined = groups;
    groups->fAddObject(*this, *mVisibilityGroups);
}

void tRenderableEntity::fLeaveVisibilityGroups()
{
    if (!mGroupsJoined)
    {
        return;
    }
    // Taken first: leaving may release the last hold on the groups.
    const tRefCounterPtr<tSceneVisibilitySets> groups = mGroupsJoined;
    // Cleared before the call, so a second leave, for instance from the destructor after
    // fOnDelete, returns early and the entity is removed once.
    mGroupsJoined = nullptr;
    groups->fRemoveObject(*this, *mVisibilityGroups);
}

void tRenderableEntity::fSetVisibilityGroups(tVisibilitySetRef* set)
{
    if (set == mVisibilityGroups.fGetRawPtr())
    {
        return;
    }
    // The old groups must be left while mVisibilityGroups still names the set that was joined.
    fLeaveVisibilityGroups();
    mVisibilityGroups = set;
    // An entity in a scene graph moves to the new groups at once; one still outside joins
    // them when it spawns.
    if (fSceneGraph() != nullptr)
    {
        fJoinVisibilityGroups();
    }
}

// Categories count from 1 and the table from 0, so category 2 reads gFarFade[1], 250 by default.
// Category 0 and anything above 3 give 0, which means no fade.
f32 tRenderableEntity::fFarFadeForCategory(u32 category)
{
    return category >= 1 && category <= 3 ? gFarFade[category - 1] : 0.0f;
}

f32 tRenderableEntity::fNearFadeForCategory(u32 category)
{
    return category >= 1 && category <= 3 ? gNearFade[category - 1] : 0.0f;
}

// Decides from mFlags alone, so a caller stores its new flags before calling this.
void tRenderableEntity::fApplyMembership()
{
    if (fIsHidden())
    {
        fRemoveFromSpatialSets();
    }
    else
    {
        fAddToSpatialSets();
    }
}

void tRenderableEntity::fApplyCreationFlags(const tSpawnContext& context)
{
    // Just the bits 0x1, 0x2, 0x4 and 0x80 are looked at here; the others in the byte have no
    // effect, so a spawn cannot lock the tint or pick the alternate set this way.
    const u8 flags = static_cast<u8>(context.mRenderFlags);
    if ((flags & 0x1) != 0)
    {
        mFlags |= cFlagInvisible;
        fApplyMembership();
    }
    if ((flags & 0x4) != 0)
    {
        mFlags |= cFlagCreation4;
    }
    if ((flags & 0x2) != 0)
    {
        // The partition category changes: re-enter the set under the new one.
        mFlags |= cFlagCreation2;
        // The set index does not depend on this flag, so it still names the same set after the
        // change. With flags 0x3 the entity is taken out and, being invisible, is not put back.
        fRemoveFromSpatialSets();
        fApplyMembership();
    }
    if ((flags & 0x80) != 0)
    {
        mFlags |= cFlagCreation80;
    }
    if (!context.mVisibilitySet.fIsEmpty())
    {
        fSetVisibilityGroups(context.mVisibilitySet.fVisibilitySet());
    }
}

s32 tRenderableEntity::fSpatialSetIndex() const
{
    return tSceneGraph::fRenderedSet((mFlags & cFlagAlternateSet) != 0 ? 1 : 0);
}

void tRenderableEntity::fSetGroupHidden(bool hidden)
{
    // cFlagGroupHidden is one of cHiddenFlags, so fSetFlags also updates the spatial set. It is a
    // separate bit, so showing the group does not reveal an entity hidden for another reason.
    fSetFlags(cFlagGroupHidden, hidden);
}

// Packs two flags into a number from 0 to 3: cFlagCreation2 adds 1 and cFlagPartition40 adds 2.
u32 tRenderableEntity::fRenderPartitionCategory() const
{
    return ((mFlags & cFlagCreation2) != 0 ? 1u : 0u) | ((mFlags & cFlagPartition40) != 0 ? 2u : 0u);
}

Math::tVec4f tRenderableEntity::fInstanceVector(const tStringPtr& name, u32 index)
{
    // Starts at zero, so a caller gets zeros when no ancestor carries logic or when that logic
    // writes nothing.
    Math::tVec4f value(0.0f, 0.0f, 0.0f, 0.0f);
    tEntity* carrier = fFirstAncestorWithLogic();
    if (carrier != nullptr)
    {
        carrier->fLogic()->fQueryInstanceVector(value, name, index);
    }
    return value;
}

s32 tRenderableEntity::fInstanceInt(u32 first, u32 second)
{
    tEntity* carrier = fFirstAncestorWithLogic();
    // The entity's own world box goes along with the query, although the logic that answers may
    // belong to an ancestor.
    return carrier != nullptr ? carrier->fLogic()->fQueryInstanceInt(first, second, &fWorldSpaceBox()) : 0;
}

void tRenderableEntity::fSetRenderBatch(tRenderBatch* batch) noexcept
{
    fAssignRenderBatch(batch);
    mWorldMatrix = mVerticesInWorldSpace ? &Math::tMat3f::cIdentity : &fGetMatrix();
}

void tRenderableEntity::fSetVerticesInWorldSpace(bool inWorld) noexcept
{
    mVerticesInWorldSpace = inWorld;
    mWorldMatrix = inWorld ? &Math::tMat3f::cIdentity : &fGetMatrix();
}

void tRenderableEntity::fSetFlags(u32 flags, bool set)
{
    const u32 newFlags = set ? (mFlags | flags) : (mFlags & ~flags);
    const bool setChanges = ((newFlags ^ mFlags) & cFlagAlternateSet) != 0;
    if (setChanges)
    {
        // Leave the old set while its index is still the one filed under.
        fRemoveFromSpatialSets();
    }
    // Both the set index and the hidden test read mFlags, so the store sits between leaving and
    // entering. Setting cFlagAlternateSet on flags 0 leaves the first rendered set, stores 0x20,
    // then enters the second.
    mFlags = newFlags;
    // This tests the flags asked for, not those that changed, so repeating a visibility flag
    // applies the membership again.
    if (setChanges || (flags & cHiddenFlags) != 0)
    {
        fApplyMembership();
    }
}

f32 tRenderableEntity::fSortDistance(const tCamera& camera, f32 alphaFactor) const
{
    const tRefCounterPtr<tRenderBatch> batch = fRenderBatch();
    // A missing batch or material counts as opaque.
    const bool opaqueMaterial =
        !batch || batch->fMaterial() == nullptr || !batch->fMaterial()->fIsTransparentOrBlending();
    // Opaque instances return here, before the camera depth offset is added, so the offset moves
    // only instances that are see-through.
    if (opaqueMaterial && mTint.w * alphaFactor >= cOpaqueAlpha)
    {
        return 0.0f;
    }
    const Math::tVec3f& eye = camera.fEye();
    const Math::tAabbf& box = fWorldSpaceBox();
    const f32 nearest = fDistanceToBox(eye, box);
    const f32 centre = (box.fComputeCenter() - eye).fLength();
    // With the default factors a nearest point 18 away and a centre 20 away give 18 * 0.99 + 20 *
    // 0.01 = 18.02. The small centre share separates boxes whose nearest distances tie, such as
    // two that both contain the eye.
    return nearest * gBoxNearestFactor.mValue + centre * gCenterNearestFactor.mValue + mCameraDepthOffset;
}

void tRenderableEntity::fUpdateLod(const Math::tVec3f&) {}

void tRenderableEntity::fUpdateSoftwareSkin() {}

void tRenderableEntity::fAddToRenderLists(const tViewport& viewport, tRenderableLists& lists)
{
    // The view mask has one bit per viewport index; a viewport outside the 32 bits sees all.
    const s32 index = viewport.fIndex();
    if (index >= 0 && index < 32 && (mViewMask & (1u << static_cast<u32>(index))) == 0)
    {
        return;
    }
    // This runs before the batch is read below, because fUpdateLod may replace it.
    if ((mFlags & cFlagPartition40) != 0)
    {
        fUpdateLod(viewport.fRenderCamera().fEye());
    }
    fUpdateSoftwareSkin();
    tRenderRecord record;
    record.mInstance = this;
    record.mBatch = fRenderBatch();
    record.mSortDistance = fSortDistance(viewport.fRenderCamera(), 1.0f);
    // An instance without a batch skips the variant choice but is still filed.
    if (record.mBatch)
    {
        const tMaterial* material = record.mBatch->fMaterial();
        const bool special = material != nullptr && material->fIsSpecialKind();
        const bool opaque = material == nullptr || !material->fIsTransparentOrBlending();
        // A transparent material keeps its own batch, and so does a special kind at any alpha. A
        // batch without a material counts as opaque here and takes the variant.
        if (!special && mTint.w < cOpaqueAlpha && opaque)
        {
            record.mBatch = record.mBatch->fMakeBlendedVariant();
        }
    }
    lists.fAddInstance(record);
}

f32 tRenderableEntity::fDistanceFade(const Math::tVec3f& eye) const
{
    const tEntity* origin = fFadeOrigin();
    const f32 farDistance = fFarFadeOutDistance();
    // A distance of 0 switches that side off; without an origin there is nothing to measure from,
    // so the entity stays fully visible.
    if (origin == nullptr || (farDistance == 0.0f && mNearFadeOut == 0.0f))
    {
        return 1.0f;
    }
    const f32 d = (origin->fGetMatrix().fTranslation() - eye).fLength();
    if ((farDistance != 0.0f && d >= farDistance) || (mNearFadeOut != 0.0f && d <= mNearFadeOut))
    {
        return 0.0f;
    }
    f32 factor = 1.0f;
    if (farDistance != 0.0f && d > farDistance - cFadeBand)
    {
        // With a far distance of 125 and d = 120 the band starts at 115, giving 1 - 5 / 10 = 0.5.
        factor = 1.0f - (d - (farDistance - cFadeBand)) / cFadeBand;
    }
    if (mNearFadeOut != 0.0f && d < mNearFadeOut + cFadeBand)
    {
        // With a near distance of 65 and d = 70 the band ends at 75, giving 1 - 5 / 10 = 0.5.
        factor = 1.0f - ((mNearFadeOut + cFadeBand) - d) / cFadeBand;
    }
    return factor;
}

// Uses the same far ramp as fDistanceFade but ignores the near distance, and takes the greatest
// distance over the viewports. Empty viewport slots are skipped.
f32 tRenderableEntity::fViewsFade(const tViewportScreen& screen) const
{
    const tEntity* origin = fFadeOrigin();
    const f32 farDistance = fFarFadeOutDistance();
    if (origin == nullptr || farDistance == 0.0f)
    {
        return 1.0f;
    }
    const Math::tVec3f position = origin->fGetMatrix().fTranslation();
    f32 d = 0.0f;
    for (u32 i = 0; i < screen.fViewportCount(); ++i)
    {
        if (const tViewport* viewport = screen.fViewport(i))
        {
            d = std::max(d, (position - viewport->fRenderCamera().fEye()).fLength());
        }
    }
    if (d >= farDistance)
    {
        return 0.0f;
    }
    return d > farDistance - cFadeBand ? 1.0f - (d - (farDistance - cFadeBand)) / cFadeBand : 1.0f;
}

void tRenderableEntity::fSetFade(tEntity* origin, f32 farDistance, f32 nearDistance)
{
    mFadeOrigin.fReset(origin);
    mFarFadeOut = farDistance;
    mNearFadeOut = nearDistance;
}

void tRenderableEntity::fSetTintRecursive(tEntity& entity, const Math::tVec4f& tint)
{
    fForEachRenderable(entity, [&](tRenderableEntity& r) { r.mTint = tint; });
}

void tRenderableEntity::fSetUnlockedTintRecursive(tEntity& entity, const Math::tVec4f& tint)
{
    fForEachRenderable(entity,
                       [&](tRenderableEntity& r)
                       {
                           if ((r.mFlags & cFlagTintLocked) == 0)
                           {
                               r.mTint = tint;
                           }
                       });
}

void tRenderableEntity::fSetFlagsRecursive(tEntity& entity, u32 flags, bool set)
{
    // Going through fSetFlags rather than writing mFlags keeps each renderable's set membership
    // right.
    fForEachRenderable(entity, [&](tRenderableEntity& r) { r.fSetFlags(flags, set); });
}

void tRenderableEntity::fSetCameraDepthOffsetRecursive(tEntity& entity, f32 offset)
{
    fForEachRenderable(entity, [&](tRenderableEntity& r) { r.mCameraDepthOffset = offset; });
}

void tRenderableEntity::fSetFadeRecursive(tEntity& entity, tEntity* origin, u32 farCategory, u32 nearCategory,
                                          f32 farDistance, f32 nearDistance)
{
    fForEachRenderable(entity,
                       [&](tRenderableEntity& r)
                       {
                           // The origin is replaced whatever the distances are; a null one turns
                           // fading off for the whole subtree.
                           r.mFadeOrigin.fReset(origin);
                           // With no distance given, category 0 stores 0 and ends the far fade,
                           // while a category of 4 or more keeps the present distance.
                           if (farDistance != 0.0f)
                           {
                               r.mFarFadeOut = farDistance;
                           }
                           else if (farCategory < 4)
                           {
                               r.mFarFadeOut = fFarFadeForCategory(farCategory);
                           }
                           if (nearDistance != 0.0f)
                           {
                               r.mNearFadeOut = nearDistance;
                           }
                           else if (nearCategory < 4)
                           {
                               r.mNearFadeOut = fNearFadeForCategory(nearCategory);
                           }
                       });
}

void tRenderableEntity::fSetObjectSpaceBoxOverride(tEntity& entity, tEntity* boxEntity)
{
    const tSpatialEntity* spatial = fLogicCast<tSpatialEntity>(boxEntity);
    if (spatial == nullptr)
    {
        return;
    }
    // Read from right to left: the box entity's space to the world, then the world to the entity's
    // space.
    const Math::tMat3f toEntity = entity.fWorldToObject() * spatial->fGetMatrix();
    const Math::tAabbf box = spatial->fObjectSpaceBox().fTransform(toEntity);
    // Each renderable takes this one box unchanged as its object-space box; a descendant's own
    // offset from the entity is not taken out.
    fForEachRenderable(entity, [&](tRenderableEntity& r) { r.fSetObjectSpaceBox(box); });
}
} // namespace Ekr::Gfx
