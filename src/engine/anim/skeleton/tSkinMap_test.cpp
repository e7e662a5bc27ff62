/*
 * Checks the mapping from mesh bones to skeleton bones on a three-bone chain: lookups by name, the
 * two summary flags, missing bones, and matrix access with and without a skeleton.
 */
#include "engine/anim/skeleton/tSkinMap.hpp"

#include "engine/anim/AnimTestSupport_test.hpp"

#include <gtest/gtest.h>

namespace Ekr::Anim
{
namespace
{
// The chain's root, spine and head sit at indexes 0, 1 and 2, and the expected table values below
// rely on that order.
class SkinMap : public ::testing::Test, public AnimTest::tAnimDepot
{
protected:
    SkinMap()
    {
        fWriteSource("units/chain.sklb", AnimTest::cChainSkeleton);
        mSkeleton = new tAnimatedSkeleton(fLoad("units/chain.sklb"), nullptr);
        mSkeleton->fAnimate(0.1f);
    }
    ~SkinMap() override { mSkeleton->fShutdown(); }

    tRefCounterPtr<tAnimatedSkeleton> mSkeleton;
};

TEST_F(SkinMap, MeshBonesFindTheSkeletonsByName)
{
    const tStringPtr sameOrder[] = {tStringPtr("root"), tStringPtr("spine"), tStringPtr("head")};
    const tSkinMap identity(mSkeleton.fGetRawPtr(), sameOrder, 3);
    EXPECT_TRUE(identity.fAllFound());
    EXPECT_TRUE(identity.fIsIdentity());
    EXPECT_EQ(identity.fSkinningMatrix(2), &mSkeleton->fBoneMatrices()[2]);

    // Head is bone 2, tail is unknown and root is bone 0, so the table becomes 2, -1, 0 and
    // neither flag stays true.
    const tStringPtr mesh[] = {tStringPtr("head"), tStringPtr("tail"), tStringPtr("root")};
    const tSkinMap partial(mSkeleton.fGetRawPtr(), mesh, 3);
    EXPECT_FALSE(partial.fAllFound());
    EXPECT_FALSE(partial.fIsIdentity());
    EXPECT_EQ(partial.fSkeletonBone(0), 2);
    EXPECT_EQ(partial.fSkeletonBone(1), -1);
    EXPECT_EQ(partial.fSkinningMatrix(1), nullptr);
    EXPECT_EQ(partial.fSkinningMatrix(2), &mSkeleton->fBoneMatrices()[0]);
    // Index 3 is past the three-entry table and reads as -1, like a missing bone.
    EXPECT_EQ(partial.fSkinningMatrix(3), nullptr);
    EXPECT_EQ(mSkeleton->fRefCount(), 3) << "the fixture and both maps hold it";
}

TEST_F(SkinMap, MatricesAreTheSkeletonsInItsOwnOrder)
{
    const tStringPtr mesh[] = {tStringPtr("head"), tStringPtr("root")};
    const tSkinMap map(mSkeleton.fGetRawPtr(), mesh, 2);
    EXPECT_EQ(map.fMatrices(), &mSkeleton->fBoneMatrices()[0]) << "not remapped to the mesh's order";
    EXPECT_EQ(map.fMatrixCount(), 3u) << "the chain's root, spine and head, not the mesh's two";

    const tSkinMap none(nullptr, mesh, 2);
    EXPECT_EQ(none.fMatrices(), nullptr);
    EXPECT_EQ(none.fMatrixCount(), 0u);
}
} // namespace
} // namespace Ekr::Anim
