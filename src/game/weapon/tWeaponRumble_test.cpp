#include "game/weapon/tWeaponRumble.hpp"

#include "LoadedTable.hpp"
#include "game/weapon/desc/WeaponTableFixture_test.hpp"

#include <gtest/gtest.h>

#include <array>

namespace Gav
{
namespace
{
using namespace Ekr;

// A shot's record reads columns 106, 108, 109 and 107 in that order, then 1.0 twice; the shake
// is columns 110 and 111. An overcharged shot scales the first field and the shake by 1.5. A
// table too narrow for a column reads it as 0: below 107 columns every field is 0.
TEST(WeaponRumble, TheRecordReadsItsColumnsAndMissingOnesAreZero)
{
    const Testing::tFixtureRow row{
        "gun", {{106, "0.5"}, {107, "0.25"}, {108, "2"}, {109, "3"}, {110, "4"}, {111, "0.75"}}};
    const struct
    {
        int mColumns;
        bool mOvercharged;
        std::array<f32, 6> mFields;
        f32 mShake;
        f32 mDuration;
    } cases[] = {
        {146, false, {0.5f, 2.0f, 3.0f, 0.25f, 1.0f, 1.0f}, 4.0f, 0.75f},
        {146, true, {0.75f, 2.0f, 3.0f, 0.25f, 1.0f, 1.0f}, 6.0f, 0.75f},
        {109, false, {0.5f, 2.0f, 0.0f, 0.25f, 1.0f, 1.0f}, 0.0f, 0.0f},
        {106, false, {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f}, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        const Ekr::Testing::tLoadedTable loaded(Testing::fWeaponsSource({row}, c.mColumns));
        ASSERT_TRUE(loaded.fOk()) << c.mColumns;
        const tWeaponRumble rumble = tWeaponRumble::fFromRow(loaded.fFile().fTable(0), 0, c.mOvercharged);
        EXPECT_EQ(rumble.mFields, c.mFields) << c.mColumns << c.mOvercharged;
        EXPECT_FLOAT_EQ(rumble.mShakeStrength, c.mShake) << c.mColumns << c.mOvercharged;
        EXPECT_FLOAT_EQ(rumble.mShakeDuration, c.mDuration) << c.mColumns;
    }
    const tWeaponRumble none = tWeaponRumble::fFromRow(nullptr, 0, false);
    EXPECT_EQ(none.mFields, (std::array<f32, 6>{0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f}));
}
} // namespace
} // namespace Gav
