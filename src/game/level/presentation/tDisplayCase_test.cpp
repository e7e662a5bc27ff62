#include "game/level/presentation/tDisplayCase.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

// Five items at index 0: positions -3 to 3 show items 2, 3, 4, 0, 1, 2, 3; one on, the last
// slot shows item 4. Without items nothing is shown.
TEST(DisplayCase, TheSlotsShowTheItemsAroundTheCurrentOne)
{
    tDisplayCaseItem items[5];
    tDisplayCase displayCase;
    displayCase.fSetItems(items, 5, 0);
    const Ekr::s32 expected[7] = {2, 3, 4, 0, 1, 2, 3};
    for (Ekr::s32 position = -3; position <= 3; ++position)
    {
        EXPECT_EQ(displayCase.fItemIndexAt(position), expected[position + 3]) << position;
    }
    ASSERT_TRUE(displayCase.fNext());
    EXPECT_EQ(displayCase.mCurrentIndex, 1);
    EXPECT_EQ(displayCase.fItemIndexAt(3), 4);
    EXPECT_EQ(tDisplayCase::fWrapIndex(-9, 5), 1);

    tDisplayCase empty;
    EXPECT_EQ(empty.fItemIndexAt(0), -1);
    EXPECT_FALSE(empty.fNext());
    EXPECT_FALSE(empty.fPrevious());
    EXPECT_EQ(empty.mCurrentIndex, 0);
}

// The V: 3 sideways per position, 2 back per step from the middle.
TEST(DisplayCase, TheSlotsStandInAShallowVAroundTheAnchor)
{
    tMat3f anchor(tMat3f::cIdentity);
    anchor.fSetTranslation(tVec3f(10.0f, 1.0f, 5.0f));
    EXPECT_EQ(tDisplayCase::fSlotBase(anchor, -2).fTranslation(), tVec3f(4.0f, 1.0f, 1.0f));
    EXPECT_EQ(tDisplayCase::fSlotBase(anchor, 0).fTranslation(), tVec3f(10.0f, 1.0f, 5.0f));
    EXPECT_EQ(tDisplayCase::fSlotBase(anchor, 3).fTranslation(), tVec3f(19.0f, 1.0f, -1.0f));
}

// 0.05 away: stays; 0.5 away: moves 0.25 x 12 x t; 4 away: 12 x t. Arrived below 0.38 on the
// ground plane, whatever the height.
TEST(DisplayCase, AModelGlidesToItsSlotAndSlowsNearIt)
{
    const f32 t = 0.01f;
    struct tCase
    {
        f32 mDistance;
        f32 mMoved;
    };
    for (const tCase& c : {tCase{0.05f, 0.0f}, tCase{0.5f, 0.25f * 12.0f * t}, tCase{4.0f, 12.0f * t}})
    {
        const tVec3f at = tDisplayCase::fGlide(tVec3f(0.0f), tVec3f(c.mDistance, 0.0f, 0.0f), t);
        EXPECT_NEAR(at.x, c.mMoved, 1e-6f) << c.mDistance;
    }
    EXPECT_TRUE(tDisplayCase::fHasArrived(tVec3f(0.0f, 9.0f, 0.0f), tVec3f(0.3f, 0.0f, 0.2f)));
    EXPECT_FALSE(tDisplayCase::fHasArrived(tVec3f(0.0f), tVec3f(0.3f, 0.0f, 0.3f)));
}

// Input -0.5 towards the positive direction turns the model 0.05 radians about its own
// vertical axis; its place stays.
TEST(DisplayCase, SpinningTurnsTheMiddleModelAboutItsOwnVerticalAxis)
{
    tMat3f model(tMat3f::cIdentity);
    model.fSetTranslation(tVec3f(1.0f, 2.0f, 3.0f));
    const tMat3f spun = tDisplayCase::fSpun(model, -0.5f, true);
    EXPECT_NEAR(std::acos(spun.fXAxis().x), 0.05f, 1e-5f);
    EXPECT_NEAR(spun.fXAxis().y, 0.0f, 1e-6f);
    EXPECT_EQ(spun.fYAxis(), tVec3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(spun.fTranslation(), tVec3f(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(spun.fXAxis().fDot(spun.fZAxis()), 0.0f, 1e-6f);
    const tMat3f back = tDisplayCase::fSpun(spun, 0.5f, false);
    EXPECT_NEAR(back.fXAxis().x, 1.0f, 1e-6f);
}
} // namespace
} // namespace Gav
