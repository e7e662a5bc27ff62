/*
 * Supplies a ready-made scene for navigation tests: settings, an input source with fixed
 * triangles, and a fixture that builds them and probes the result. SetUp installs the settings and
 * lays the ground, a test may then add volumes or change the source, and fBuild runs the builder
 * over it. The probes read the meshes from the shared manager, so they follow a build.
 */
#pragma once

// A small level for navigation tests: a 24 x 24 ground plane at height 0 (three by three tiles
// of 32 cells of 0.3), with test tiers of radius 0.3, 0.6 and 1.2, built into the manager. The
// manager is freed again when the fixture goes.

#include "engine/math/tTriangle.hpp"
#include "engine/nav/mesh/tNavMeshBuilder.hpp"
#include "engine/nav/mesh/tNavMeshManager.hpp"

#include <recastnavigation/DetourNavMeshQuery.h>

#include <gtest/gtest.h>

#include <vector>

namespace Ekr::Pathfinding
{
inline tNavMeshSettings fTestNavSettings()
{
    tNavMeshSettings settings;
    settings.CellSize = 0.3f;
    settings.CellHeight = 0.2f;
    settings.TileSize = 32;
    const f32 radii[3] = {0.3f, 0.6f, 1.2f};
    for (u32 t = 0; t < 3; ++t)
    {
        settings.Tiers[t].MaxAgentRadius = radii[t];
        settings.Tiers[t].MaxAgentHeight = 2.f;
        settings.Tiers[t].MaxClimbHeight = 0.6f;
        settings.Tiers[t].MaxClimbSlope = 45.f;
    }
    return settings;
}

// Two triangles of an axis-aligned rectangle at a height, facing up.
inline void fAddQuad(std::vector<Math::tTrianglef>& out, f32 x0, f32 z0, f32 x1, f32 z1, f32 y)
{
    // Both triangles wind so that their normal points to +y, which holds only for x0 < x1 and z0 <
    // z1 (or both reversed).
    const Math::tVec3f a(x0, y, z0), b(x0, y, z1), c(x1, y, z1), d(x1, y, z0);
    out.push_back(Math::tTrianglef(a, b, c));
    out.push_back(Math::tTrianglef(a, c, d));
}

// The footprint is given by the top face alone; the lower end is just the number in mBottom.
inline tNavMeshVolume fBoxVolume(f32 x0, f32 z0, f32 x1, f32 z1, f32 bottom, f32 top)
{
    tNavMeshVolume volume;
    volume.mBottom = bottom;
    volume.mTop = top;
    fAddQuad(volume.mTriangles, x0, z0, x1, z1, top);
    return volume;
}

// Hands out mInput as a copy, so repeated builds see the same geometry. With mHasGround off it
// reports failure and leaves the output untouched.
class tTestInputSource final : public tNavMeshInputSource
{
public:
    bool mHasGround = true;
    tNavMeshInput mInput;

    bool fGather(tNavMeshInput& out) override
    {
        if (!mHasGround)
        {
            return false;
        }
        out = mInput;
        return true;
    }
};

class NavTestLevel : public ::testing::Test
{
protected:
    static constexpr f32 cSide = 24.f;

    void SetUp() override
    {
        mSettings = fTestNavSettings();
        // The shared pointer refers to the fixture's own member, so TearDown has to reset it
        // before the fixture is destroyed.
        fSetProjectNavMeshSettings(&mSettings);
        fAddQuad(mSource.mInput.mTriangles, 0.f, 0.f, cSide, cSide, 0.f);
    }
    void TearDown() override
    {
        tNavMeshManager::fInstance().fFreeTiers();
        fSetProjectNavMeshSettings(nullptr);
    }

    bool fBuild()
    {
        // Local copies go to the builder, so the fixture's lists stay as the test filled them for
        // a second build.
        std::vector<Math::tTrianglef> extra;
        std::vector<tNavMeshVolume> carve = mExtraCarve;
        std::vector<tNavMeshVolume> slow = mExtraSlow;
        return mBuilder.fBuild(Math::tVec3f(0.f, -1.f, 0.f), Math::tVec3f(cSide, 4.f, cSide), &mSource, extra,
                               carve, slow);
    }

    // Whether the tier's mesh holds walkable ground within 0.05 of the point horizontally.
    static bool fOnMesh(u32 tier, const Math::tVec3f& point)
    {
        dtNavMeshQuery* query = tNavMeshManager::fInstance().fQuery(tier);
        if (query == nullptr)
        {
            return false;
        }
        // With the standard filter, polygons carrying the excluded flag, or no flag, count as no
        // ground.
        dtQueryFilter filter;
        fSetStandardQueryFilter(filter);
        const f32 pos[3] = {point.x, point.y, point.z};
        const f32 extents[3] = {0.05f, 1.f, 0.05f};
        dtPolyRef ref = 0;
        f32 nearest[3];
        query->findNearestPoly(pos, extents, &filter, &ref, nearest);
        if (ref == 0)
        {
            return false;
        }
        const f32 dx = nearest[0] - pos[0];
        const f32 dz = nearest[2] - pos[2];
        // The limit is a squared distance: the nearest point must lie within 0.001 horizontally.
        // The extents above only choose the candidate polygons, up to 1 above or below the point.
        return dx * dx + dz * dz < 1e-6f;
    }

    // The area of the polygon under the point, or -1.
    static s32 fAreaAt(u32 tier, const Math::tVec3f& point)
    {
        tNavMeshManager& manager = tNavMeshManager::fInstance();
        dtQueryFilter filter;
        fSetStandardQueryFilter(filter);
        const f32 pos[3] = {point.x, point.y, point.z};
        const f32 extents[3] = {0.05f, 1.f, 0.05f};
        dtPolyRef ref = 0;
        f32 nearest[3];
        // The tier must have been built, since the query is used directly here, unlike in fOnMesh.
        manager.fQuery(tier)->findNearestPoly(pos, extents, &filter, &ref, nearest);
        unsigned char area = 0;
        if (ref == 0 || dtStatusFailed(manager.fNavMesh(tier)->getPolyArea(ref, &area)))
        {
            return -1;
        }
        return area;
    }

    static void fSettle() { tNavMeshManager::fInstance().fUpdate(0.1f, 0); }

    tNavMeshSettings mSettings;
    tTestInputSource mSource;
    tNavMeshBuilder mBuilder;
    std::vector<tNavMeshVolume> mExtraCarve;
    std::vector<tNavMeshVolume> mExtraSlow;
};
} // namespace Ekr::Pathfinding
