#pragma once

// Stored entity definitions: the records of a scene file that each spawn one kind of entity
// under a parent. Every definition starts with its class id, the property block it gives its
// entities, its bounds and its placement; the scene-reference definition places a whole other
// scene file.

#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/scene/files/tEntityDefProperties.hpp"

namespace Ekr
{
namespace Gfx
{
class tRenderableEntity;
} // namespace Gfx

namespace lip
{
struct tEntityDef
{
    Rtti::tClassId mClassId;
    tEntityDefProperties mProperties;
    Math::tAabbf mBounds;
    Math::tMat3f mObjectToLocal;
    Math::tMat3f mLocalToObject;
};

// Level-of-detail settings that replace those of the referenced scene.
struct tSceneLODSettings
{
    u32 mFadeSetting;
    f32 mFadeOverride;
    f32 mLODMediumDistanceOverride;
    f32 mLODFarDistanceOverride;
};

struct tSceneRefEntityDef
{
    tEntityDef base;
    tResourceId mReferenceFile;
    Ptr<tSceneLODSettings> mLODSettings;
};

static_assert(sizeof(tEntityDef) == Rtti::FixedSize::tEntityDef && alignof(tEntityDef) == 4);
static_assert(offsetof(tEntityDef, mProperties) == 4 && offsetof(tEntityDef, mBounds) == 56 &&
              offsetof(tEntityDef, mObjectToLocal) == 80 && offsetof(tEntityDef, mLocalToObject) == 128);
static_assert(sizeof(tSceneLODSettings) == 16);
static_assert(sizeof(tSceneRefEntityDef) == Rtti::FixedSize::tSceneRefEntityDef &&
              offsetof(tSceneRefEntityDef, mReferenceFile) == 176 &&
              offsetof(tSceneRefEntityDef, mLODSettings) == 184);
} // namespace lip

// The definition when the record is of that class (or derives from it), else null.
const lip::tSceneRefEntityDef* fAsSceneRefEntityDef(const lip::tEntityDef& def) noexcept;

// What a definition spawns under: the parent and the creation flags handed down the tree.
// `mResource` is the scene file's resource the definition lives in, when known; entities that
// keep data of the image hold it.
struct tSpawnRequest
{
    tEntity* mParent = nullptr;
    const tSpawnContext* mContext = nullptr;
    tResource* mResource = nullptr;
};

// What an entity placed by a definition remembers of it, and what a proxy spawn takes from
// the entity it replaces: the definition, and the scene resource whose image holds it (held, so
// that the definition outlives the scene's other entities; null when not known).
struct tProxySpawnData
{
    const lip::tEntityDef* mDefinition = nullptr;
    tResourcePtr mImage;
};

// The operations of the entity-definition family, found by class id. Each kind of definition
// (scene references, tiles, meshes, ...) registers its table with its record class; a hook
// left null keeps the default noted beside it.
struct tEntityDefOps
{
    static const Rtti::tClassDescriptor& fFamily();

    // Whether the box comes from a resource the definition references [false].
    bool (*mHasReferencedBounds)(const lip::tEntityDef& def) = nullptr;
    // Refreshes `mBounds` from that resource; false while it is not loaded [false].
    bool (*mUpdateReferencedBounds)(lip::tEntityDef& def) = nullptr;
    // Device objects the definition's entities share [nothing].
    void (*mCreateDeviceResources)(lip::tEntityDef& def) = nullptr;
    void (*mReleaseDeviceResources)(lip::tEntityDef& def) = nullptr;
    // Creates the definition's entities under the request's parent [nothing].
    void (*mSpawn)(const lip::tEntityDef& def, const tSpawnRequest& request) = nullptr;
    // Appends the resources the definition needs loaded with its scene [nothing].
    void (*mCollectResources)(const lip::tEntityDef& def, tResourcePtrArray& out) = nullptr;
    // Gives a spawned entity the render batch of a level-of-detail fraction [nothing].
    void (*mRefreshRenderBatch)(const lip::tEntityDef& def, tEntity& entity, f32 lod, bool first,
                                bool second) = nullptr;
    // Whether the definition draws geometry whose box grows its scene's bounds [false].
    bool (*mHasGeometry)(const lip::tEntityDef& def) = nullptr;
};

// The class-table entry of a definition class: its descriptor and its operations.
template <typename T>
Rtti::tRecordClass fEntityDefRecordClass(const tEntityDefOps* ops)
{
    return {&Rtti::fDescriptorOf<T>, nullptr, &tEntityDefOps::fFamily, ops};
}

// The operations of the definition's class; null for a class registered without any.
const tEntityDefOps* fEntityDefOps(const lip::tEntityDef& def) noexcept;

// The family's operations with their defaults.
bool fHasReferencedBounds(const lip::tEntityDef& def);
bool fUpdateReferencedBounds(lip::tEntityDef& def);
void fCreateDeviceResources(lip::tEntityDef& def);
void fReleaseDeviceResources(lip::tEntityDef& def);
void fSpawn(const lip::tEntityDef& def, const tSpawnRequest& request);
void fCollectResources(const lip::tEntityDef& def, tResourcePtrArray& out);
void fRefreshRenderBatch(const lip::tEntityDef& def, tEntity& entity, f32 lod, bool first, bool second);
bool fHasGeometry(const lip::tEntityDef& def);

// What the definitions of the renderable kinds do to each entity they make: while levels of
// detail are switched on (`fRenderableLodSwitch`) the entity is marked to choose its level
// (render flag 0x40); otherwise the mark is cleared and the entity is given the render batch of
// the last level.
void fPrepareRenderable(const lip::tEntityDef& def, Gfx::tRenderableEntity& entity);

// The operations of the scene-reference definition (defined with the scene-reference entity).
const tEntityDefOps* fSceneRefEntityDefOps() noexcept;
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tEntityDef)
EKR_RTTI_DECLARE(Ekr::lip::tSceneLODSettings)
EKR_RTTI_DECLARE(Ekr::lip::tSceneRefEntityDef)
