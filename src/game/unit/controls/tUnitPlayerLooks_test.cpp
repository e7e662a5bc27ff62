#include "game/unit/controls/tUnitPlayerLooks.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/render/tCamera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tVec2f;
using Ekr::Math::tVec3f;
using Ekr::Math::tVec4f;

// A plate that keeps what the HUD was asked to do with it.
class tPlateRecorder : public tUnitNamePlate
{
public:
    explicit tPlateRecorder(std::vector<std::string>& log) : mLog(log) {}
    void fMoveTo(const tVec2f& point, f32 alpha) override
    {
        mLog.push_back("move");
        mPoint = point;
        mAlpha = alpha;
    }
    void fRemove() override { mLog.push_back("remove"); }

    std::vector<std::string>& mLog;
    tVec2f mPoint{0.0f, 0.0f};
    f32 mAlpha = -1.0f;
};

// Player 0's view: the eye at the origin looking along +z with a square lens of 90 degrees, so a
// point (x, y, d) shows at pixel (500 + 500 x / d, 500 - 500 y / d) of its 1000 x 1000 viewport.
class UnitPlayerLooks : public ::testing::Test
{
protected:
    UnitPlayerLooks()
    {
        mCamera.fSet(Ekr::Gfx::tLens::fPerspective(0.1f, 5000.0f, 1.0f, 3.14159265f / 2.0f),
                     Ekr::Gfx::tTripod());
        mView.mLocalUser = true;
        mView.mTeam = 0;
        mView.mCamera = &mCamera;
        mView.mWidth = 1000.0f;
        mView.mHeight = 1000.0f;
        mUnit.mTeam = 1;
        mUnit.mBox = Ekr::Math::tAabbf(tVec3f(-0.5f, 0.0f, -0.5f), tVec3f(0.5f, 2.0f, 0.5f));
        fPlace(tVec3f(0.0f, 0.0f, 10.0f));
        mAddPlate = [this](Ekr::s32 player, bool ownTeam)
        {
            mLog.push_back("add " + std::to_string(player) + (ownTeam ? " own" : " other"));
            mPlate = new tPlateRecorder(mLog);
            return Ekr::tRefCounterPtr<tUnitNamePlate>(mPlate);
        };
    }
    void fPlace(const tVec3f& at)
    {
        mUnit.mToWorld = Ekr::Math::tMat3f::cIdentity;
        mUnit.mToWorld.fSetTranslation(at);
    }

    Ekr::Gfx::tCamera mCamera;
    tUnitPlayerLooks::tView mView;
    tUnitPlayerLooks::tUnit mUnit;
    tUnitPlayerLooks::tAddPlate mAddPlate;
    std::vector<std::string> mLog;
    tPlateRecorder* mPlate = nullptr;
};

TEST_F(UnitPlayerLooks, APlateFadesInOverTheUnitNearTheCentreAndOutWhenItLeaves)
{
    const Ekr::tScopedDevVar plates("Gameplay_Character_ShowNamePlates", "true");
    tUnitPlayerLooks record(2);
    // The first wanted frame adds the plate and does nothing more.
    record.fStep(0, mView, mUnit, 0.25f, mAddPlate);
    EXPECT_EQ(mLog, (std::vector<std::string>{"add 0 other"}));
    EXPECT_TRUE(record.fEntry(0).mShown);
    EXPECT_EQ(record.fEntry(0).mWanted, 1);
    EXPECT_FLOAT_EQ(record.fEntry(0).mAlpha, 0.0f);
    // Then it fades in by dt to 1, at the top centre of the box's picture: the box's near top
    // edge, 2 up at 9.5 ahead, shows at y = 500 - 500 x 2 / 9.5.
    const f32 alphas[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (const f32 alpha : alphas)
    {
        record.fStep(0, mView, mUnit, 0.25f, mAddPlate);
        ASSERT_NE(mPlate, nullptr);
        EXPECT_FLOAT_EQ(mPlate->mAlpha, alpha);
    }
    EXPECT_NEAR(mPlate->mPoint.x, 500.0f, 1e-3f);
    EXPECT_NEAR(mPlate->mPoint.y, 500.0f - 500.0f * 2.0f / 9.5f, 1e-2f);
    // Off to the side (its picture's left edge at 500 + 500 x 9.5 / 10.5, past the square's 600)
    // it fades out at twice dt and is taken away at 0.
    fPlace(tVec3f(10.0f, 0.0f, 10.0f));
    mLog.clear();
    record.fStep(0, mView, mUnit, 0.25f, mAddPlate);
    EXPECT_EQ(record.fEntry(0).mWanted, 0);
    EXPECT_FLOAT_EQ(mPlate->mAlpha, 0.5f);
    record.fStep(0, mView, mUnit, 0.25f, mAddPlate);
    EXPECT_EQ(mLog, (std::vector<std::string>{"move", "remove"}));
    EXPECT_FALSE(record.fEntry(0).mShown);
    // Player 1's entry was never stepped.
    EXPECT_FALSE(record.fEntry(1).mShown);
}

TEST_F(UnitPlayerLooks, NoPlateBehindTheCameraForItsOwnPlayerWithPlatesOffOrForAnotherMachine)
{
    struct tCase
    {
        const char* mWhat;
        bool mPlatesOn;
        tVec3f mAt;
        Ekr::s32 mOwner;
        bool mLocal;
    };
    const tCase cases[] = {{"behind the camera", true, tVec3f(0.0f, 0.0f, -10.0f), -1, true},
                           {"its own player's", true, tVec3f(0.0f, 0.0f, 10.0f), 0, true},
                           {"plates off", false, tVec3f(0.0f, 0.0f, 10.0f), -1, true},
                           {"a user elsewhere", true, tVec3f(0.0f, 0.0f, 10.0f), -1, false}};
    for (const tCase& c : cases)
    {
        const Ekr::tScopedDevVar plates("Gameplay_Character_ShowNamePlates", c.mPlatesOn ? "true" : "false");
        tUnitPlayerLooks record(1);
        fPlace(c.mAt);
        mUnit.mOwningPlayer = c.mOwner;
        mView.mLocalUser = c.mLocal;
        record.fStep(0, mView, mUnit, 0.25f, mAddPlate);
        EXPECT_TRUE(mLog.empty()) << c.mWhat;
        EXPECT_EQ(record.fEntry(0).mWanted, 0) << c.mWhat;
    }
    // A record let go of takes its shown plates with it; the plate is told its team.
    {
        const Ekr::tScopedDevVar plates("Gameplay_Character_ShowNamePlates", "true");
        fPlace(tVec3f(0.0f, 0.0f, 10.0f));
        mUnit.mOwningPlayer = -1;
        mUnit.mTeam = 0;
        mView.mLocalUser = true;
        tUnitPlayerLooks record(1);
        record.fStep(0, mView, mUnit, 0.25f, mAddPlate);
    }
    EXPECT_EQ(mLog, (std::vector<std::string>{"add 0 own", "remove"}));
}

// With the red-enemies switch on an enemy is tinted (3t, 0, 0, 0), t the distance's place
// between 30 and 2000 (0 at 10, (1015 - 30) / 1970 = 0.5 at 1015, 1 beyond); a friend keeps the
// default tint, as does an enemy with the switch off.
TEST_F(UnitPlayerLooks, EnemiesRedderWithDistanceOnlyWhileTheSwitchIsOn)
{
    tUnitPlayerLooks record(1);
    EXPECT_FLOAT_EQ(record.fEntry(0).mTint.x, 1.0f) << "the engine's default tint to start with";
    EXPECT_FLOAT_EQ(record.fEntry(0).mTint.w, 1.0f);
    struct tCase
    {
        bool mOn;
        Ekr::s32 mTeam;
        f32 mDistance;
        tVec4f mTint;
    };
    const tCase cases[] = {{true, 1, 10.0f, tVec4f(0.0f, 0.0f, 0.0f, 0.0f)},
                           {true, 1, 1015.0f, tVec4f(1.5f, 0.0f, 0.0f, 0.0f)},
                           {true, 1, 4000.0f, tVec4f(3.0f, 0.0f, 0.0f, 0.0f)},
                           {true, 0, 1015.0f, tVec4f(1.0f, 1.0f, 1.0f, 1.0f)},
                           {false, 1, 1015.0f, tVec4f(1.0f, 1.0f, 1.0f, 1.0f)}};
    for (const tCase& c : cases)
    {
        const Ekr::tScopedDevVar red("Gameplay_UnitTint_RedEnemeies_Enable", c.mOn ? "true" : "false");
        mUnit.mTeam = c.mTeam;
        fPlace(tVec3f(0.0f, 0.0f, c.mDistance));
        record.fStep(0, mView, mUnit, 1.0f / 30.0f, mAddPlate);
        const tVec4f tint = record.fEntry(0).mTint;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(tint[i], c.mTint[i], 1e-5f) << c.mDistance << " " << i;
        }
    }
    // Equal settings leave no range: the minimum stands for the blend, 0.25 giving 0.75 red.
    const Ekr::tScopedDevVar low("Gameplay_UnitTint_RedEnemeies_MinDistance", "0.25");
    const Ekr::tScopedDevVar high("Gameplay_UnitTint_RedEnemeies_MaxDistance", "0.25");
    EXPECT_NEAR(tUnitPlayerLooks::fEnemyTint(100.0f).x, 0.75f, 1e-6f);
}
} // namespace
} // namespace Gav
