#pragma once

// The stored records of meshes, inside scene and mesh files: a mesh names its geometry file and
// splits it into sub-meshes, each with its own box, material, collision triangles and kd-tree
// over them; a skin names the bones its vertices are weighted to. A mesh-entity definition
// places a mesh with a state mask (the damage states it shows in) and a sort offset.

#include "engine/gfx/formats/GeometryBufferRecords.hpp"
#include "engine/gfxscene/tPolySoupKdTree.hpp"
#include "engine/resource/lip/tLoadInPlaceReferences.hpp"
#include "engine/scene/files/tEntityDef.hpp"

namespace Ekr::lip
{
struct tMaterial;

struct tSkinInfluence
{
    Ptr<tLoadInPlaceStringPtr> mName;
};

struct tSkin
{
    Array<tSkinInfluence> mInfluences;
};

struct tSubMesh
{
    Math::tAabbf mBounds;
    Array<Math::tVec3f> mVertices;
    Array<tPolySoupTriangle> mTriangles;
    tPolySoupKdTree mPolySoupKDTree;
    // The vertex buffer in the geometry file, and the level-of-detail group of its index lists.
    u32 mGeometryBufferIndex;
    u32 mIndexBufferIndex;
    Ptr<tMaterial> mMaterial;
    Ptr<tVertexFormatVRam> mVertexFormat;
};

struct tMesh
{
    Math::tAabbf mBounds;
    Ptr<tLoadInPlaceResourcePtr> mGeometryFile;
    Array<tSubMesh> mSubMeshes;
    Ptr<tSkin> mSkin;
};

struct tMeshEntityDef
{
    tEntityDef base;
    Ptr<tMesh> mMesh;
    // Bit s: the mesh shows in state s.
    u16 mStateMask;
    // 0: a state mesh; 1: a piece collected when its state is left.
    u8 mStateType;
    u8 pad0;
    f32 mSortOffset;
};

static_assert(sizeof(tSkinInfluence) == 4 && sizeof(tSkin) == 8);
static_assert(sizeof(tSubMesh) == 104 && alignof(tSubMesh) == 4);
static_assert(offsetof(tSubMesh, mVertices) == 24 && offsetof(tSubMesh, mTriangles) == 32 &&
              offsetof(tSubMesh, mPolySoupKDTree) == 40 && offsetof(tSubMesh, mGeometryBufferIndex) == 88 &&
              offsetof(tSubMesh, mIndexBufferIndex) == 92 && offsetof(tSubMesh, mMaterial) == 96 &&
              offsetof(tSubMesh, mVertexFormat) == 100);
static_assert(sizeof(tMesh) == 40 && alignof(tMesh) == 4);
static_assert(offsetof(tMesh, mGeometryFile) == 24 && offsetof(tMesh, mSubMeshes) == 28 &&
              offsetof(tMesh, mSkin) == 36);
static_assert(sizeof(tMeshEntityDef) == Rtti::FixedSize::tMeshEntityDef && alignof(tMeshEntityDef) == 4);
static_assert(offsetof(tMeshEntityDef, mMesh) == 176 && offsetof(tMeshEntityDef, mStateMask) == 180 &&
              offsetof(tMeshEntityDef, mStateType) == 182 && offsetof(tMeshEntityDef, pad0) == 183 &&
              offsetof(tMeshEntityDef, mSortOffset) == 184);
} // namespace Ekr::lip

namespace Ekr
{
// Registers the mesh-entity definition with its operations; once (also at start-up).
void fRegisterMeshEntityDef() noexcept;
// The definition when the record is one, else null.
const lip::tMeshEntityDef* fAsMeshEntityDef(const lip::tEntityDef& def) noexcept;
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tSkinInfluence)
EKR_RTTI_DECLARE(Ekr::lip::tSkin)
EKR_RTTI_DECLARE(Ekr::lip::tSubMesh)
EKR_RTTI_DECLARE(Ekr::lip::tMesh)
EKR_RTTI_DECLARE(Ekr::lip::tMeshEntityDef)
