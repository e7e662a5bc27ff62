#pragma once

// The spatial entity the renderer draws: a render batch with a tint, visibility flags, a view
// mask, fade-out distances measured from a fade origin, level-of-detail overrides and a camera
// depth offset for sorting transparent instances. It stays in its spatial set only while it is
// visible (none of the invisible, hidden-by-game and hidden-by-group flags set). Spawned with a
// visibility set, it is a member of the scene graph's visibility groups of that set's names
// until it is deleted, and hidden while its group is.

#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/render/tRenderableLists.hpp"
#include "engine/scene/render/tSceneGraphSystems.hpp"
#include "engine/scene/render/tVisibilitySetRef.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"

namespace Ekr::Gfx
{
class tViewport;
class tViewportScreen;

class tRenderableEntity : public tSpatialEntity, public tRenderInstance, public tVisibilityGroupMember
{
public:
    static const tLogicClassToken cClassToken;

    enum : u32
    {
        cFlagInvisible = 0x1,
        cFlagCreation2 = 0x2,
        cFlagCreation4 = 0x4,
        cFlagTintLocked = 0x8,
        cFlagHidden = 0x10,
        cFlagAlternateSet = 0x20,
        cFlagPartition40 = 0x40,
        cFlagCreation80 = 0x80,
        cFlagGroupHidden = 0x100,
        cHiddenFlags = cFlagInvisible | cFlagHidden | cFlagGroupHidden,
    };

    tRenderableEntity() noexcept;
    explicit tRenderableEntity(tRenderBatch* batch) noexcept;
    tRenderableEntity(tRenderBatch* batch, const Math::tAabbf& objectSpaceBox) noexcept;
    ~tRenderableEntity() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // Joins the visibility groups of its set, then the spatial entity's spawn.
    void fOnSpawn() override;
    // Leaves its visibility groups and lets the set go, then the spatial entity's delete.
    void fOnDelete() override;
    // The low byte of the render flags, and the spawn's visibility set as the entity's own.
    void fApplyCreationFlags(const tSpawnContext& context) override;
    s32 fSpatialSetIndex() const override;
    void fSetGroupHidden(bool hidden) override;
    bool fIsGroupHidden() const override { return (mFlags & cFlagGroupHidden) != 0; }
    u32 fRenderPartitionCategory() const override;

    Math::tVec4f fInstanceVector(const tStringPtr& name, u32 index) override;
    s32 fInstanceInt(u32 first, u32 second) override;
    f32 fFarFadeOutDistance() const override { return mFarFadeOut; }
    bool fLightingBox(Math::tAabbf& box) const override
    {
        box = fWorldSpaceBox();
        return true;
    }

    // Stores the batch and points the world matrix at the entity's object-to-world matrix, or
    // at the identity for an entity whose vertices are already in world space.
    void fSetRenderBatch(tRenderBatch* batch) noexcept;
    // Whether the entity's vertices are written in world space (a particle system outside its
    // local space), so that drawing places them with the identity rather than its matrix.
    void fSetVerticesInWorldSpace(bool inWorld) noexcept;
    // Sets or clears flags; the visibility flags then re-apply the membership rule.
    void fSetFlags(u32 flags, bool set);
    u32 fFlags() const noexcept { return mFlags; }
    bool fIsHidden() const noexcept { return (mFlags & cHiddenFlags) != 0; }

    // The visibility set whose names are the groups the entity belongs to; null for none.
    // Setting it on a spawned entity moves it from the old groups to the new ones.
    void fSetVisibilityGroups(tVisibilitySetRef* set);
    tVisibilitySetRef* fVisibilityGroups() const noexcept { return mVisibilityGroups.fGetRawPtr(); }
    // Whether the entity is filed in a scene graph's visibility groups.
    bool fIsInVisibilityGroups() const noexcept { return static_cast<bool>(mGroupsJoined); }

    // 0 for an opaque instance; otherwise a blend of the distances from the eye to the nearest
    // point and to the centre of the world box, plus the camera depth offset.
    f32 fSortDistance(const tCamera& camera, f32 alphaFactor) const;
    // Files the entity into a view's lists, with the transparent variant of its batch when its
    // tint makes an opaque batch see-through. An entity marked to choose its level of detail
    // (`cFlagPartition40`) first refreshes it for the view's eye; then every entity brings its
    // CPU-skinned vertices up to date (the frame's bones are known by the time views gather).
    void fAddToRenderLists(const tViewport& viewport, tRenderableLists& lists);
    // Refreshes the render batch for the level of detail seen from `eye`; nothing by default.
    virtual void fUpdateLod(const Math::tVec3f& eye);
    // Skins the entity's vertices on the CPU where the device asks for it; nothing by default.
    virtual void fUpdateSoftwareSkin();
    // 1 with no fade; falls to 0 over the last 10 units before the far distance and rises from 0
    // over the first 10 units beyond the near distance.
    f32 fDistanceFade(const Math::tVec3f& eye) const;
    // The far fade for the furthest render camera of the screen's viewports.
    f32 fViewsFade(const tViewportScreen& screen) const;

    void fSetFade(tEntity* origin, f32 farDistance, f32 nearDistance);
    tEntity* fFadeOrigin() const noexcept { return mFadeOrigin.fGetEntity(); }
    f32 fNearFadeOut() const noexcept { return mNearFadeOut; }

    f32 mCameraDepthOffset = 0.0f;
    u32 mViewMask = 0xFFFFFFFF;
    f32 mLodMediumOverride = 0.0f;
    f32 mLodFarOverride = 0.0f;

    // The far and near distances of a fade category 0 to 3 (0: none).
    static f32 fFarFadeForCategory(u32 category);
    static f32 fNearFadeForCategory(u32 category);

    // Recursive setters: the entity, then its descendants depth first in child order; only
    // renderables change, every entity is walked into.
    template <class tFunction>
    static void fForEachRenderable(tEntity& entity, tFunction&& function)
    {
        if (tRenderableEntity* renderable = fLogicCast<tRenderableEntity>(&entity))
        {
            function(*renderable);
        }
        for (u32 i = 0; i < entity.fChildCount(); ++i)
        {
            fForEachRenderable(*entity.fChild(i), function);
        }
    }
    static void fSetTintRecursive(tEntity& entity, const Math::tVec4f& tint);
    static void fSetUnlockedTintRecursive(tEntity& entity, const Math::tVec4f& tint);
    static void fSetFlagsRecursive(tEntity& entity, u32 flags, bool set);
    static void fSetInvisibleRecursive(tEntity& entity, bool invisible)
    {
        fSetFlagsRecursive(entity, cFlagInvisible, invisible);
    }
    static void fSetCameraDepthOffsetRecursive(tEntity& entity, f32 offset);
    // Far and near distances: the given one when not 0, else the table's entry for a category
    // below 4, else unchanged.
    static void fSetFadeRecursive(tEntity& entity, tEntity* origin, u32 farCategory, u32 nearCategory,
                                  f32 farDistance, f32 nearDistance);
    // The box entity's object-space box carried into the entity's space becomes the box of
    // every renderable below; nothing when the box entity is not spatial.
    static void fSetObjectSpaceBoxOverride(tEntity& entity, tEntity* boxEntity);

private:
    void fApplyMembership();
    void fJoinVisibilityGroups();
    void fLeaveVisibilityGroups();

    u32 mFlags = 0;
    bool mVerticesInWorldSpace = false;
    f32 mNearFadeOut = 0.0f;
    f32 mFarFadeOut = 0.0f;
    tEntityWeakPtr mFadeOrigin;
    tVisibilitySetRefPtr mVisibilityGroups;
    // The groups the entity is filed in, held so that they outlive the membership.
    tRefCounterPtr<tSceneVisibilitySets> mGroupsJoined;
};
} // namespace Ekr::Gfx
