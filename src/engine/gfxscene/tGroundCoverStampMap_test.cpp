/*
 * Runs a map without a device or screen, so what is checked is the bookkeeping and the stamp
 * arithmetic, not pixels: one clear, a queue emptied by rendering, and registry entry and exit.
 */
#include "engine/gfxscene/tGroundCoverStampMap.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gfx
{
namespace
{
TEST(GroundCoverStampMap, ANewMapIsClearedOnceAndStampsAreForgottenAfterTheirFrame)
{
    tGroundCoverStampMap map(nullptr);
    EXPECT_EQ(tGroundCoverStampMap::fRegistry().fCount(), 1u);
    EXPECT_EQ(map.fRenderTargetDims(), Math::tVec4f(1024.f, 1024.f, 1.f / 1024.f, 1.f / 1024.f));
    EXPECT_TRUE(map.fNeedsClear());
    tGroundCoverStampMap::fRenderAll(nullptr);
    tGroundCoverStampMap::fRenderAll(nullptr);
    EXPECT_EQ(map.fClearCount(), 1u);
    EXPECT_FALSE(map.fNeedsClear());

    // An area 8 wide and 4 deep: a stamp at the origin along the area's first axis.
    map.fSetArea(Math::tMat3f::cIdentity, 1.f / 8.f, 1.f / 4.f);
    // The direction's length of 3 drops out: a = 1, b = 0, so the first axis is (0, -1 / 4) and
    // the second (1 / 8, 0).
    map.fAddStamp(tTextureReference(), Math::tVec3f(0.f, 0.f, 0.f), Math::tVec3f(3.f, 0.f, 0.f), 1.f, 1.f);
    // Here a = 0 and b = 1: the first axis is (2 / 8, 0), the second (0, 1 / 4), and the position
    // (4 / 8, 2 / 4).
    map.fAddStamp(tTextureReference(), Math::tVec3f(4.f, 0.f, 2.f), Math::tVec3f(0.f, 0.f, 1.f), 2.f, 1.f);
    ASSERT_EQ(map.fStamps().fCount(), 2u);
    const tGroundCoverStamp& first = map.fStamps()[0];
    EXPECT_EQ(first.mFirstAxis, Math::tVec2f(0.f, -0.25f));
    EXPECT_EQ(first.mSecondAxis, Math::tVec2f(0.125f, 0.f));
    const tGroundCoverStamp& second = map.fStamps()[1];
    EXPECT_EQ(second.mTranslation, Math::tVec2f(0.5f, 0.5f));
    EXPECT_EQ(second.mFirstAxis, Math::tVec2f(0.25f, 0.f));
    EXPECT_EQ(second.mSecondAxis, Math::tVec2f(0.f, 0.25f));
    EXPECT_EQ(second.fTransform().mRow0, Math::tVec4f(0.25f, 0.f, 0.f, 0.5f));
    map.fRender(nullptr);
    EXPECT_EQ(map.fStamps().fCount(), 0u);
    EXPECT_EQ(map.fClearCount(), 1u);
    {
        tGroundCoverStampMap other(nullptr);
        EXPECT_EQ(tGroundCoverStampMap::fRegistry()[1], &other);
    }
    EXPECT_EQ(tGroundCoverStampMap::fRegistry().fCount(), 1u);
}
} // namespace
} // namespace Ekr::Gfx
