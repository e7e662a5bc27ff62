#include "game/vehicle/tVehicleTransmission.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace Gav
{
// Four steps up to 20: tops 5, 10, 15, 20 and ratios (20 - 0.75 x top) / 20; no steps for a
// count below 1 or a top speed that is not a positive number, and a row asking for millions
// gets a bounded box.
TEST(VehicleTransmission, StepsShareTheTopSpeedAndRatiosFallWithIt)
{
    tVehicleTransmission box;
    box.fSetUp(4, 20.0f);
    ASSERT_EQ(box.mSteps.fCount(), 4u);
    const float tops[] = {5.0f, 10.0f, 15.0f, 20.0f};
    const float ratios[] = {0.8125f, 0.625f, 0.4375f, 0.25f};
    for (Ekr::u32 k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(box.mSteps[k].mTopSpeed, tops[k]) << k;
        EXPECT_FLOAT_EQ(box.mSteps[k].mRatio, ratios[k]) << k;
    }
    EXPECT_FLOAT_EQ(box.fRatio(), 0.8125f);
    box.fSetUp(0, 20.0f);
    EXPECT_EQ(box.mSteps.fCount(), 0u);
    EXPECT_EQ(box.fRatio(), 1.0f);
    box.fSetUp(4, 0.0f);
    EXPECT_EQ(box.mSteps.fCount(), 0u);
    box.fSetUp(2000000000, 20.0f);
    EXPECT_EQ(box.mSteps.fCount(), 64u);
    box.fSetUp(4, std::numeric_limits<float>::infinity());
    EXPECT_EQ(box.mSteps.fCount(), 0u);
    box.fSetUp(4, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(box.mSteps.fCount(), 0u);
    // Without steps an update only keeps the lowest revolutions.
    tVehicleTransmission none;
    EXPECT_EQ(none.fUpdate(0.1f, 3.0f), 0u);
    EXPECT_FLOAT_EQ(none.mRpm, 0.1f);
}

// At 12 in step 1 (top 10) it shifts up to step 2; the revolutions glide from 0 towards 12 / 10
// over the 0.75 s shift: after 0.1 s, t = 0.65 / 0.75 and rpm = 1.2 x (1 - t) = 0.16; the next
// 0.1 s towards 12 / 15: 0.16 + (0.8 - 0.16) x (1 - 0.55 / 0.75) = 0.330667. At 7 in step 2
// (7 < 0.75 x 10) it shifts down. Backwards is a change of direction; locked, nothing shifts.
TEST(VehicleTransmission, ItShiftsPastTheTopsAndBelowTheFractionAndGlides)
{
    tVehicleTransmission box;
    box.fSetUp(4, 20.0f);
    box.mStep = 1;
    EXPECT_EQ(box.fUpdate(0.1f, 12.0f), tVehicleTransmission::cShiftedUp);
    EXPECT_EQ(box.mStep, 2);
    EXPECT_NEAR(box.mRpm, 0.16f, 1e-5f);
    EXPECT_EQ(box.mShiftDone, 0.0f);
    EXPECT_EQ(box.fUpdate(0.1f, 12.0f), 0u);
    EXPECT_NEAR(box.mRpm, 0.330667f, 1e-5f);
    EXPECT_EQ(box.fUpdate(0.1f, 7.0f), tVehicleTransmission::cShiftedDown);
    EXPECT_EQ(box.mStep, 1);
    // The down shift's 0.25 s run out (0.15 s after this frame): the shift is done.
    box.fUpdate(0.2f, 7.0f);
    EXPECT_EQ(box.mShiftDone, 1.0f);
    EXPECT_NEAR(box.mRpm, 0.7f, 1e-5f) << "7 / 10";

    EXPECT_EQ(box.fUpdate(0.1f, -2.0f), tVehicleTransmission::cDirectionChanged | tVehicleTransmission::cShiftedDown);
    EXPECT_TRUE(box.mReverse);
    EXPECT_EQ(box.fUpdate(0.1f, 0.0f), 0u) << "standing keeps the direction";
    EXPECT_TRUE(box.mReverse);

    box.mLocked = true;
    box.mStep = 3;
    EXPECT_EQ(box.fUpdate(0.1f, 1.0f), 0u);
    EXPECT_EQ(box.mStep, 3);
    box.mStep = 0;
    box.fUpdate(0.1f, 30.0f);
    EXPECT_EQ(box.mStep, 0);
    EXPECT_TRUE(box.mOverTopStep);
    EXPECT_TRUE(box.mReverse) << "locked keeps the direction";
}
} // namespace Gav
