// Agents on the dev level's navigation tiers as the build baked them: a 48 by 48 ground at height
// 0, tiers for radii 0.3, 0.6 and 1.2. A carve box laid across the middle at run time makes the
// paths turn.

#include "engine/app/tProjectFile.hpp"
#include "engine/nav/mesh/tNavMeshAgent.hpp"
#include "engine/nav/mesh/tNavMeshManager.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tNavMeshEntityDef.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Ekr::Pathfinding
{
namespace
{
std::string fReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BakedDevLevel : public ::testing::Test
{
protected:
    static constexpr f32 cRadius = 0.3f;

    void SetUp() override
    {
        ASSERT_TRUE(tProjectFile::fInstance().fLoad(fReadFile(GAV_SAMPLE_PROJECT)));
        const std::string bytes = fReadFile(std::string(GAV_SAMPLE_DATA_ROOT) + "/levels/dev/dev_nav.ekrb");
        ASSERT_FALSE(bytes.empty());
        mImage = lip::OwnedImage(std::vector<u8>(bytes.begin(), bytes.end()));
        ASSERT_EQ(fLoadInPlaceFile(mImage.fData(), mImage.fSize(), lip::cSceneGraphFileType, mPins),
                  lip::tLoadResult::cOk);
        mScene = reinterpret_cast<lip::tSceneGraphFile*>(mImage.fData());
        ASSERT_EQ(mScene->mObjects.fCount(), 1u);
        const lip::tNavMeshEntityDef* def = fAsNavMeshEntityDef(*mScene->mObjects[0].get());
        ASSERT_NE(def, nullptr);
        ASSERT_TRUE(fAddNavMeshSet(*def));

        // A wall from z = -10 to 10 across x = 0.
        tNavMeshManager& manager = tNavMeshManager::fInstance();
        const tNavObstacleBox wall{Math::tVec3f(0.f, 0.f, 0.f),
                                   Math::tVec3f(1.f, 0.f, 0.f),
                                   Math::tVec3f(0.f, 1.f, 0.f),
                                   Math::tVec3f(0.f, 0.f, 1.f),
                                   1.f,
                                   1.f,
                                   10.f};
        tNavObstacleRef refs[cNumNavMeshTiers] = {};
        ASSERT_TRUE(manager.fAddBoxObstacle(wall, cNavAreaNull, refs));
        for (u32 i = 0; i < 8; ++i)
        {
            manager.fUpdate(0.1f, 0);
        }
        mAgent.fSetSize(cRadius, 2.f, 3.f);
        mAgent.fSetEnabled(true);
    }
    void TearDown() override
    {
        mAgent.fSetEnabled(false);
        tNavMeshManager::fInstance().fFreeTiers();
        if (mScene != nullptr)
        {
            fUnloadInPlaceFile(mScene->base, mPins);
        }
        tProjectFile::fInstance().fReset();
    }

    lip::OwnedImage mImage;
    tPinList mPins;
    lip::tSceneGraphFile* mScene = nullptr;
    tNavMeshAgent mAgent;
};

const Math::tVec3f cStart(-8.f, 0.f, 0.f);
const Math::tVec3f cGoal(8.f, 0.f, 0.f);
} // namespace

TEST_F(BakedDevLevel, ATierZeroAgentPlansRoundTheWallAndRadiusZeroHasNoMesh)
{
    // The build covered the ground: the box from (-24, -1, -24) to (24, 0, 24), every tier loaded.
    const lip::tNavMeshEntityDef& def = *fAsNavMeshEntityDef(*mScene->mObjects[0].get());
    EXPECT_EQ(Math::tVec3f(def.mNavMeshSetHeader.mOrig[0], def.mNavMeshSetHeader.mOrig[1],
                           def.mNavMeshSetHeader.mOrig[2]),
              Math::tVec3f(-24.f, -1.f, -24.f));
    for (u32 tier = 0; tier < cNumNavMeshTiers; ++tier)
    {
        EXPECT_NE(tNavMeshManager::fInstance().fNavMesh(tier), nullptr) << tier;
    }
    // A radius equal to the smallest tier's takes that tier.
    EXPECT_EQ(fTierForAgent(cRadius, 2.f), 0u);
    ASSERT_EQ(mAgent.fFindPath(cStart, cGoal, false), tNavMeshAgent::cPathReady);
    ASSERT_GE(mAgent.fCorners().size(), 3u);
    const Math::tVec3f last = mAgent.fCorners().back().mPosition;
    EXPECT_NEAR(last.x, cGoal.x, 1e-3f);
    EXPECT_NEAR(last.z, cGoal.z, 1e-3f);
    bool round = false;
    for (const tNavMeshAgent::tCorner& corner : mAgent.fCorners())
    {
        round = round || corner.mPosition.z < -10.f || corner.mPosition.z > 10.f;
    }
    EXPECT_TRUE(round) << "some corner lies beyond an end of the wall";
    // Off the 48 by 48 ground there is no polygon to start from.
    EXPECT_EQ(mAgent.fFindPath(Math::tVec3f(-30.f, 0.f, 0.f), cGoal, false), tNavMeshAgent::cNoStartPolygon);

    tNavMeshAgent sizeless;
    sizeless.fSetSize(0.f, 2.f, 3.f);
    EXPECT_EQ(sizeless.fFindPath(cStart, cGoal, false), tNavMeshAgent::cNoMesh);
}

TEST_F(BakedDevLevel, MiddleCornersCountWithinTenRadiiTheLastWithinOne)
{
    ASSERT_EQ(mAgent.fMoveTo(cGoal, cStart), 0u);
    ASSERT_GE(mAgent.fCorners().size(), 3u);
    bool finished = false;
    // 2.9 units (9.7 radii) from the first corner: reached.
    mAgent.fUpdate(1.f / 30.f, mAgent.fCorners()[0].mPosition + Math::tVec3f(2.9f, 0.f, 0.f), finished);
    EXPECT_EQ(mAgent.fCurrentCornerIndex(), 1);
    EXPECT_FALSE(finished);
    // 3.1 units (10.3 radii) from the next: not yet.
    mAgent.fUpdate(1.f / 30.f, mAgent.fCorners()[1].mPosition + Math::tVec3f(0.f, 0.f, 3.1f), finished);
    EXPECT_EQ(mAgent.fCurrentCornerIndex(), 1);
    while (mAgent.fCurrentCornerIndex() < static_cast<s32>(mAgent.fCorners().size()) - 1)
    {
        Math::tVec3f corner;
        ASSERT_TRUE(mAgent.fCurrentCorner(corner));
        mAgent.fUpdate(1.f / 30.f, corner, finished);
    }
    // The last one: 0.33 units (1.1 radii) short is not there, 0.27 (0.9 radii) is.
    const Math::tVec3f last = mAgent.fCorners().back().mPosition;
    mAgent.fUpdate(1.f / 30.f, last - Math::tVec3f(0.33f, 0.f, 0.f), finished);
    EXPECT_FALSE(finished);
    mAgent.fUpdate(1.f / 30.f, last - Math::tVec3f(0.27f, 0.f, 0.f), finished);
    EXPECT_TRUE(finished);
}

TEST_F(BakedDevLevel, ATargetMovedUnderHalfARadiusOnEveryAxisKeepsThePath)
{
    ASSERT_EQ(mAgent.fMoveTo(cGoal, cStart), 0u);
    // 0.14 on x and on z: under 0.15 on each axis.
    EXPECT_EQ(mAgent.fMoveTo(cGoal + Math::tVec3f(0.14f, 0.f, -0.14f), cStart), 0u);
    EXPECT_EQ(mAgent.fGoal().x, cGoal.x);
    EXPECT_EQ(mAgent.fGoal().z, cGoal.z);
    // 0.16 on one axis: planned again.
    EXPECT_EQ(mAgent.fMoveTo(cGoal + Math::tVec3f(0.f, 0.f, 0.16f), cStart), 0u);
    EXPECT_EQ(mAgent.fGoal().z, 0.16f);
}

TEST_F(BakedDevLevel, AUnitOffTheMeshPlansFromTheFallback)
{
    ASSERT_EQ(mAgent.fMoveTo(cGoal, cStart), 0u);
    bool finished = false;
    mAgent.fUpdate(1.f / 30.f, cStart, finished);
    ASSERT_TRUE(mAgent.fFallbackKnown());
    // Beyond the ground's edge at x = -24, out of the agent's reach.
    const Math::tVec3f offMesh(-30.f, 0.f, 0.f);
    ASSERT_EQ(mAgent.fMoveTo(cGoal + Math::tVec3f(0.f, 0.f, 2.f), offMesh), 0u);
    EXPECT_EQ(mAgent.fStart().x, cStart.x);
    EXPECT_EQ(mAgent.fStart().z, cStart.z);

    tNavMeshAgent fresh;
    fresh.fSetSize(cRadius, 2.f, 3.f);
    fresh.fSetEnabled(true);
    EXPECT_EQ(fresh.fMoveTo(cGoal, offMesh), 3u) << "no fallback known";
}
} // namespace Ekr::Pathfinding
