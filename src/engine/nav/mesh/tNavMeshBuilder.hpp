#pragma once

// Builds the three navigation tiers from level geometry: reads the build values from the
// project, gathers the triangles and the carve and slow modifiers through an input source,
// sizes the tiling, makes each tier's tile cache, mesh and query through the manager,
// rasterises every tile into compressed heightfield layers and lets the tile caches build the
// mesh tiles. The tiers then stay in the manager, ready to be stored as a tile set.

#include "engine/base/core/Types.hpp"
#include "engine/math/tTriangle.hpp"
#include "engine/math/tVector.hpp"
#include "engine/nav/mesh/tNavMeshAgent.hpp"
#include "engine/nav/mesh/tNavMeshBuildContext.hpp"
#include "engine/nav/mesh/tNavMeshChunkyMesh.hpp"
#include "engine/nav/mesh/tNavMeshSettings.hpp"

#include <memory>
#include <vector>

struct rcCompactHeightfield;

namespace Ekr
{
class tDebugDraw;
}

namespace Ekr::Pathfinding
{
// A carve or slow volume: the triangles whose outline it takes, between two heights.
struct tNavMeshVolume
{
    f32 mTop = 0.f;
    f32 mBottom = 0.f;
    std::vector<Math::tTrianglef> mTriangles;
};

// What a build gathers from its level: the triangles units walk on or bump into, and the
// volumes of carve and slow modifiers.
struct tNavMeshInput
{
    std::vector<Math::tTrianglef> mTriangles;
    std::vector<tNavMeshVolume> mCarve;
    std::vector<tNavMeshVolume> mSlow;
};

// The level side of a build: a scene fills the input from its tagged entities. False when the
// level lacks what the gathering needs (its "Ground" flag or modifier enumeration).
class tNavMeshInputSource
{
public:
    virtual ~tNavMeshInputSource() = default;
    virtual bool fGather(tNavMeshInput& out) = 0;
};

// A compressed tile-cache layer made by a tile rasterisation; the data comes from dtAlloc.
struct tNavMeshTileResult
{
    u8* mData = nullptr;
    s32 mDataSize = 0;
};

class tNavMeshBuilder
{
public:
    static constexpr s32 cMaxLayers = 32;
    static constexpr s32 cTrianglesPerChunk = 256;

    tNavMeshBuilder();
    ~tNavMeshBuilder();

    // Builds all three tiers over the bounds; the extra lists are taken (and emptied). False
    // when a tier cannot be made or built; the tiers before it stay built.
    bool fBuild(const Math::tVec3f& boundsMin, const Math::tVec3f& boundsMax, tNavMeshInputSource* source,
                std::vector<Math::tTrianglef>& extraTriangles, std::vector<tNavMeshVolume>& extraCarve,
                std::vector<tNavMeshVolume>& extraSlow);
    bool fBuildTier(u32 tier);
    // The compressed layers of one tile, at most `max`: their count, 0 on failure or when no
    // geometry overlaps the tile.
    s32 fRasterizeTileLayers(s32 tx, s32 ty, const rcConfig& config, tNavMeshTileResult* out, s32 max);

    // Gathers the source's input and the extra lists into the builder's triangle soup and
    // chunk tree; false when the source refuses, nothing was gathered or the tree fails.
    bool fGatherInputGeometry(tNavMeshInputSource* source, std::vector<Math::tTrianglef>& extraTriangles,
                              std::vector<tNavMeshVolume>& extraCarve,
                              std::vector<tNavMeshVolume>& extraSlow);
    void fClearInputGeometry();

    // A test path between two chosen points of a tier, for checking a build by eye.
    void fSetTestStart(u32 tier, const Math::tVec3f& point);
    void fSetTestGoal(u32 tier, const Math::tVec3f& point);
    void fUpdateTestPath();
    // The build bounds of a loaded tier as a wire box, then the test agent's drawing.
    void fDebugRenderBounds(u32 tier, tDebugDraw& geometry) const;
    const tNavMeshAgent& fTestAgent() const noexcept { return mTestAgent; }

    const tNavMeshBuildSettings& fSettings() const noexcept { return mSettings; }
    tNavMeshBuildContext& fContext() noexcept { return mContext; }
    const std::vector<Math::tVec3f>& fNormals() const noexcept { return mNormals; }

private:
    std::vector<f32> mVertices;
    std::vector<s32> mTriangles;
    std::vector<Math::tVec3f> mNormals;
    std::unique_ptr<tNavMeshChunkyMesh> mChunkyMesh;
    std::vector<tNavMeshVolume> mCarveVolumes;
    std::vector<tNavMeshVolume> mSlowVolumes;
    std::vector<tNavMeshVolume> mExtraCarve;
    std::vector<tNavMeshVolume> mExtraSlow;
    tNavMeshBuildSettings mSettings;
    s32 mMaxTiles = 0;
    s32 mMaxPolys = 0;
    tNavMeshBuildContext mContext;
    u32 mTestTier = 0;
    bool mTestStartSet = false;
    bool mTestGoalSet = false;
    Math::tVec3f mTestStart{0.f, 0.f, 0.f};
    Math::tVec3f mTestGoal{0.f, 0.f, 0.f};
    tNavMeshAgent mTestAgent;
};

// Stamps one modifier into a compact heightfield: the convex hull of its triangles' outline in
// the ground plane, widened by `widening` when positive, between two heights, with the area id.
void fMarkModifierArea(rcContext& context, const std::vector<Math::tTrianglef>& triangles, f32 bottom,
                       f32 top, u8 area, rcCompactHeightfield& chf, f32 widening);
} // namespace Ekr::Pathfinding
