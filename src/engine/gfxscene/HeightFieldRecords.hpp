#pragma once

// The stored records of height-field terrain, inside scene files: the grid's resolution, one
// logical vertex per grid point (height, smoothed normal, the state of the quad it is the lowest
// corner of), a quad tree over the grid, the render chunks with their boxes, the ground-cover
// layers strewn over it, the geometry file the chunks draw from and the terrain material.

#include "engine/gfx/materials/MaterialRecords.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/lip/tLoadInPlaceReferences.hpp"
#include "engine/scene/files/tEntityDef.hpp"

namespace Ekr::lip
{
struct tHeightFieldRez
{
    // The grid is centred on the origin.
    f32 mWorldSpaceLengthX;
    f32 mWorldSpaceLengthZ;
    u32 mVertexResX;
    u32 mVertexResZ;
    u32 mLogicalVertResX;
    u32 mLogicalVertResZ;
    u32 mChunkQuadResX;
    u32 mChunkQuadResZ;
    u32 mNumChunksX;
    u32 mNumChunksZ;
};

// The quad whose lowest corner a logical vertex is: split along the (x+1, z)-(x, z+1) diagonal,
// along the (x, z)-(x+1, z+1) diagonal, or a hole.
enum tQuadState : u8
{
    cQuadSplitUp = 0,
    cQuadSplitDown = 1,
    cQuadHole = 2,
};

struct tLogicalVertex
{
    Math::tVec3f mNormal;
    u32 mBaseRenderVertexId;
    u32 mBaseRenderIndexId;
    FixedArray<u16, 4> mRenderVertexIds;
    f32 mHeight;
    u8 mQuadState;
    u8 mNumRenderVertexIds;
    u8 pad0;
    u8 pad1;
};

struct tHeightFieldQuadTree
{
    Math::tVec2f mMinMaxHeight;
    Math::tVec2u mMinMaxLogicalX;
    Math::tVec2u mMinMaxLogicalZ;
    FixedArray<Ptr<tHeightFieldQuadTree>, 4> mChildren;
};

struct tHeightFieldMesh
{
    tEntityDef base;
    tHeightFieldRez mRez;
    // Row-major: x + z x mLogicalVertResX.
    Array<tLogicalVertex> mLogicalVerts;
    tHeightFieldQuadTree mQuadTree;
    Slot<void> mDamageLayer;
};

struct tChunkDescription
{
    Math::tAabbf mBounds;
};

struct tGroundCoverInstanceData
{
    // In the cloud's local space.
    Math::tMat3f mMatrix;
};

struct tGroundCoverElement
{
    Ptr<tLoadInPlaceResourcePtr> mSgFile;
    u32 mCastsShadow;
    f32 mFrequency;
    u32 mSpawnCount;
    f32 mColorFactor;
    f32 mBendFactor;
};

struct tGroundCoverCloudDef
{
    f32 mUnitSize;
    u32 mDimX;
    u32 mDimZ;
    u8 mRotation;
    u8 mTranslation;
    u8 pad0;
    u8 pad1;
    f32 mYRotationScale;
    f32 mXZRotationScale;
    f32 mXZTranslationScale;
    f32 mYTranslationScale;
    f32 mScaleRangeAdjustor;
    // The cloud's view distance.
    f32 mFadeDist;
    f32 mWorldLengthX;
    f32 mWorldLengthZ;
    Array<tGroundCoverElement> mElements;
    // Cell-major: entry cell x element count + element.
    Array<Array<tGroundCoverInstanceData>> mInstanceMatrices;
    tTextureReference mColorMap;
};

struct tHeightFieldMeshEntityDef
{
    tHeightFieldMesh base;
    Array<tChunkDescription> mChunks;
    Array<tGroundCoverCloudDef> mGroundCoverDefs;
    Ptr<tLoadInPlaceResourcePtr> mGeometryFile;
    Ptr<tHeightFieldMaterial> mMaterial;
};

static_assert(sizeof(tHeightFieldRez) == 40 && alignof(tHeightFieldRez) == 4);
static_assert(offsetof(tHeightFieldRez, mVertexResX) == 8 &&
              offsetof(tHeightFieldRez, mLogicalVertResX) == 16 &&
              offsetof(tHeightFieldRez, mChunkQuadResX) == 24 &&
              offsetof(tHeightFieldRez, mNumChunksX) == 32 && offsetof(tHeightFieldRez, mNumChunksZ) == 36);
static_assert(sizeof(tLogicalVertex) == 36 && alignof(tLogicalVertex) == 4);
static_assert(offsetof(tLogicalVertex, mBaseRenderVertexId) == 12 &&
              offsetof(tLogicalVertex, mBaseRenderIndexId) == 16 &&
              offsetof(tLogicalVertex, mRenderVertexIds) == 20 && offsetof(tLogicalVertex, mHeight) == 28 &&
              offsetof(tLogicalVertex, mQuadState) == 32 &&
              offsetof(tLogicalVertex, mNumRenderVertexIds) == 33 && offsetof(tLogicalVertex, pad1) == 35);
static_assert(sizeof(tHeightFieldQuadTree) == 40 && alignof(tHeightFieldQuadTree) == 4);
static_assert(offsetof(tHeightFieldQuadTree, mMinMaxLogicalX) == 8 &&
              offsetof(tHeightFieldQuadTree, mMinMaxLogicalZ) == 16 &&
              offsetof(tHeightFieldQuadTree, mChildren) == 24);
static_assert(sizeof(tHeightFieldMesh) == Rtti::FixedSize::tHeightFieldMesh &&
              alignof(tHeightFieldMesh) == 4);
static_assert(offsetof(tHeightFieldMesh, mRez) == 176 && offsetof(tHeightFieldMesh, mLogicalVerts) == 216 &&
              offsetof(tHeightFieldMesh, mQuadTree) == 224 &&
              offsetof(tHeightFieldMesh, mDamageLayer) == 264);
static_assert(sizeof(tChunkDescription) == 24);
static_assert(sizeof(tGroundCoverInstanceData) == 48 && alignof(tGroundCoverInstanceData) == 4);
static_assert(sizeof(tGroundCoverElement) == 24 && offsetof(tGroundCoverElement, mCastsShadow) == 4 &&
              offsetof(tGroundCoverElement, mSpawnCount) == 12 &&
              offsetof(tGroundCoverElement, mBendFactor) == 20);
static_assert(sizeof(tGroundCoverCloudDef) == 84 && alignof(tGroundCoverCloudDef) == 4);
static_assert(offsetof(tGroundCoverCloudDef, mDimZ) == 8 && offsetof(tGroundCoverCloudDef, mRotation) == 12 &&
              offsetof(tGroundCoverCloudDef, mTranslation) == 13 &&
              offsetof(tGroundCoverCloudDef, mYRotationScale) == 16 &&
              offsetof(tGroundCoverCloudDef, mFadeDist) == 36 &&
              offsetof(tGroundCoverCloudDef, mWorldLengthZ) == 44 &&
              offsetof(tGroundCoverCloudDef, mElements) == 48 &&
              offsetof(tGroundCoverCloudDef, mInstanceMatrices) == 56 &&
              offsetof(tGroundCoverCloudDef, mColorMap) == 64);
static_assert(sizeof(tHeightFieldMeshEntityDef) == Rtti::FixedSize::tHeightFieldMeshEntityDef &&
              alignof(tHeightFieldMeshEntityDef) == 4);
static_assert(offsetof(tHeightFieldMeshEntityDef, mChunks) == 268 &&
              offsetof(tHeightFieldMeshEntityDef, mGroundCoverDefs) == 276 &&
              offsetof(tHeightFieldMeshEntityDef, mGeometryFile) == 284 &&
              offsetof(tHeightFieldMeshEntityDef, mMaterial) == 288);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tHeightFieldRez)
EKR_RTTI_DECLARE(Ekr::lip::tLogicalVertex)
EKR_RTTI_DECLARE(Ekr::lip::tHeightFieldQuadTree)
EKR_RTTI_DECLARE(Ekr::lip::tHeightFieldMesh)
EKR_RTTI_DECLARE(Ekr::lip::tChunkDescription)
EKR_RTTI_DECLARE(Ekr::lip::tGroundCoverInstanceData)
EKR_RTTI_DECLARE(Ekr::lip::tGroundCoverElement)
EKR_RTTI_DECLARE(Ekr::lip::tGroundCoverCloudDef)
EKR_RTTI_DECLARE(Ekr::lip::tHeightFieldMeshEntityDef)
