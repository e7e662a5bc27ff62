#include "game/app/plates/tPlayerNamePlateLogic.hpp"

#include "game/hud/world/tBillboardTexture.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::s32;

// Whose name a viewer sees. A and B are players; "ctl" the unit's controller (or driver).
TEST(PlayerNamePlate, TheNameShownIsTheControllersUnlessItIsTheViewer)
{
    const tPlayerPtr a(new tPlayer);
    const tPlayerPtr b(new tPlayer);
    const tPlayer* const pa = a.fGetRawPtr();
    const tPlayer* const pb = b.fGetRawPtr();
    struct tCase
    {
        const char* mWhat;
        bool mHasUnit;
        bool mEnemyInRound;
        const tPlayer* mController;
        bool mIgnoreViewport;
        bool mIgnoreUnderControl;
        const tPlayer* mExpected;
    };
    const tCase cases[] = {
        {"another player controls it", true, false, pb, false, false, pb},
        {"the sole local player controls it", true, false, pa, false, false, nullptr},
        {"... unless shown to the controller too", true, false, pa, true, false, pa},
        {"an enemy's unit in a round-based mode", true, true, pb, false, false, nullptr},
        {"... even shown to oneself", true, true, pb, false, true, nullptr},
        {"nobody controls it", true, false, nullptr, false, false, nullptr},
        {"... the viewer's own name when asked", true, false, nullptr, false, true, pa},
        {"the controller is the viewer, own name asked", true, false, pa, false, true, pa},
        {"no unit", false, false, pb, false, false, nullptr},
        {"no unit, own name asked", false, false, pb, false, true, pa},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(tPlayerNamePlateLogic::fNamedPlayer(*pa, c.mHasUnit, c.mEnemyInRound, c.mController,
                                                      c.mIgnoreViewport, c.mIgnoreUnderControl),
                  c.mExpected)
            << c.mWhat;
    }
}

// The picture of a turret's team goes to the turret's enemies; team 3 and non-turrets have none.
TEST(PlayerNamePlate, TheTeamPictureIsShownToTheTurretsEnemies)
{
    const tPlayerPtr viewer(new tPlayer);
    viewer->fSetTeam(0);
    const s32 enemy = viewer->fEnemyTeamOf();
    ASSERT_GE(enemy, 0);
    ASSERT_LT(enemy, 3);
    struct tCase
    {
        s32 mTurretTeam;
        bool mIgnoreTeam;
        s32 mExpected;
    };
    const tCase cases[] = {
        {enemy, false, enemy}, {0, false, -1}, {0, true, 0}, {3, false, -1}, {3, true, -1}, {-1, true, -1},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(tPlayerNamePlateLogic::fPictureTeam(c.mTurretTeam, *viewer, c.mIgnoreTeam), c.mExpected)
            << c.mTurretTeam << " " << c.mIgnoreTeam;
    }
}

// With the default scales (picture 5, name 0.07, gap 0.1): L = 2.5 for the picture, 0.35 for a
// name 10 wide, 2.5 + 0.35 + 0.05 with both. The name follows the picture: its row offset is
// 0.1 + 5 - L, and a line 20 high sits (5 - 20 x 0.07) / 2 = 1.8 across.
TEST(PlayerNamePlate, ThePlateLaysOutPictureAndNameSideBySide)
{
    EXPECT_FLOAT_EQ(tPlayerNamePlateLogic::fHalfLength(false, false, 10.0f), 0.0f);
    EXPECT_FLOAT_EQ(tPlayerNamePlateLogic::fHalfLength(true, false, 10.0f), 2.5f);
    EXPECT_FLOAT_EQ(tPlayerNamePlateLogic::fHalfLength(false, true, 10.0f), 0.35f);
    EXPECT_FLOAT_EQ(tPlayerNamePlateLogic::fHalfLength(true, true, 10.0f), 2.9f);

    const Ekr::Math::tMat3f axes(Ekr::Math::tMat3f::cIdentity);
    const Ekr::Math::tMat3f withPicture = tPlayerNamePlateLogic::fTextFrame(axes, 2.9f, true, 20.0f);
    EXPECT_NEAR(withPicture.fTranslation().x, 0.1f + 5.0f - 2.9f, 1e-5f);
    EXPECT_NEAR(withPicture.fTranslation().y, 1.8f, 1e-5f);
    EXPECT_NEAR(withPicture.fXAxis().x, 0.07f, 1e-7f);
    const Ekr::Math::tMat3f nameAlone = tPlayerNamePlateLogic::fTextFrame(axes, 0.35f, false, 20.0f);
    EXPECT_NEAR(nameAlone.fTranslation().x, -0.35f, 1e-6f);
}

// A player with an entity of its own, as the game's players are.
struct tViewer
{
    tViewer() { mEntity->fAcquireLogic(mPlayer); }
    Ekr::tRefCounterPtr<Ekr::tEntity> mEntity{new Ekr::tEntity};
    tPlayer* mPlayer = new tPlayer;
};

// A unit with the plate logic on a child entity, which also holds a drawn part.
struct tPlatedUnit
{
    tPlatedUnit()
    {
        mUnitEntity->fAcquireLogic(new tUnitLogic);
        mUnitEntity->fAddChild(mPlateEntity.fGetRawPtr());
        mPlateEntity->fAddChild(mDrawn);
        mPlateEntity->fAcquireLogic(mLogic);
        mLogic->fOnSpawn();
    }
    Ekr::tRefCounterPtr<Ekr::tEntity> mUnitEntity{new Ekr::tEntity};
    Ekr::tRefCounterPtr<Ekr::tEntity> mPlateEntity{new Ekr::tEntity};
    Ekr::Gfx::tRenderableEntity* mDrawn = new Ekr::Gfx::tRenderableEntity;
    tPlayerNamePlateLogic* mLogic = new tPlayerNamePlateLogic;
};

bool fHidden(const Ekr::Gfx::tRenderableEntity& drawn)
{
    return (drawn.fFlags() & Ekr::Gfx::tRenderableEntity::cFlagInvisible) != 0;
}

// A joining player gets a plate the next frame and a leaving one loses it; pausing hides every
// plate and resuming shows them again.
TEST(PlayerNamePlate, EachLocalPlayerHasAPlateWhileItIsThere)
{
    // An application test before may have left the game paused.
    tPlayerNamePlateLogic::fSetAllHidden(false);
    std::vector<tPlayer*> locals;
    tPlayerNamePlateLogic::fSetLocalPlayers(
        [&](const std::function<void(tPlayer&)>& visit)
        {
            for (tPlayer* player : locals)
            {
                visit(*player);
            }
        });
    tPlatedUnit unit;
    EXPECT_EQ(unit.mLogic->fWatchedEntity(), unit.mUnitEntity.fGetRawPtr());
    auto first = std::make_unique<tViewer>();
    tViewer second;
    locals = {first->mPlayer};
    unit.mLogic->fActST(0.0f);
    ASSERT_EQ(unit.mLogic->fPlateCount(), 1u);
    EXPECT_EQ(unit.mLogic->fPlate(0).mViewer.fGet(), first->mPlayer);

    locals.push_back(second.mPlayer);
    unit.mLogic->fActST(0.0f);
    unit.mLogic->fActST(0.0f);
    ASSERT_EQ(unit.mLogic->fPlateCount(), 2u) << "one plate per player";

    locals = {second.mPlayer};
    first.reset();
    unit.mLogic->fActST(0.0f);
    ASSERT_EQ(unit.mLogic->fPlateCount(), 1u);
    EXPECT_EQ(unit.mLogic->fPlate(0).mViewer.fGet(), second.mPlayer);

    // The pause reaches the logic after the application hid every plate; the frame's update
    // does not run while paused. A path camera hides them between frames.
    EXPECT_FALSE(fHidden(*unit.mDrawn));
    tPlayerNamePlateLogic::fSetAllHidden(true);
    unit.mLogic->fOnPause(1);
    EXPECT_TRUE(fHidden(*unit.mDrawn));
    tPlayerNamePlateLogic::fSetAllHidden(false);
    unit.mLogic->fOnPause(0);
    EXPECT_FALSE(fHidden(*unit.mDrawn));
    tPlayerNamePlateLogic::fSetAllHidden(true);
    unit.mLogic->fActST(0.0f);
    EXPECT_TRUE(fHidden(*unit.mDrawn));
    tPlayerNamePlateLogic::fSetAllHidden(false);
    unit.mLogic->fActST(0.0f);
    EXPECT_FALSE(fHidden(*unit.mDrawn));

    // A team index above 2 is ignored; a path set twice is kept once.
    unit.mLogic->fSetTeamTexturePath(3, Ekr::tFilePathPtr("gui/team3.png"));
    unit.mLogic->fSetTeamTexturePath(1, Ekr::tFilePathPtr("gui/team1.png"));
    EXPECT_EQ(unit.mLogic->fTeamTexturePath(1), Ekr::tFilePathPtr("gui/team1.png"));
    tPlayerNamePlateLogic::fSetLocalPlayers({});
}

// Nobody controls the unit: the plate names its viewer only while the dev switch asks for it.
// The text is made when the name appears, deleted when it empties and made anew after; it is
// drawn in the viewer's viewport alone.
TEST(PlayerNamePlate, TheNameTextComesAndGoesWithTheName)
{
    tPlayerNamePlateLogic::fSetAllHidden(false);
    Ekr::tUserInfo info;
    info.mName = Ekr::tLocalizedString::fFromCString("Ana");
    info.mSignInState = Ekr::SIGN_IN_OFFLINE;
    info.mIsLocal = 1;
    const Ekr::tRefCounterPtr<Ekr::tEntity> viewerEntity(new Ekr::tEntity);
    auto* viewer = new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info)));
    viewerEntity->fAcquireLogic(viewer);
    viewer->fRefreshDisplayName();
    ASSERT_STREQ(viewer->fName().fCStr(), "Ana");
    tPlayerNamePlateLogic::fSetLocalPlayers([&](const std::function<void(tPlayer&)>& visit) { visit(*viewer); });

    Ekr::tDevVarBase* const ownName =
        Ekr::tDevMenu::fInstance().fFindVariable("Player_NamePlate_DisplayName_IgnoreUnderControl");
    ASSERT_NE(ownName, nullptr);
    const f32 on[1] = {1.0f};
    const f32 off[1] = {0.0f};

    tPlatedUnit unit;
    unit.mLogic->fActST(0.0f);
    ASSERT_EQ(unit.mLogic->fPlateCount(), 1u);
    EXPECT_TRUE(unit.mLogic->fPlate(0).mText.fIsNull()) << "no controller, no name";
    EXPECT_FLOAT_EQ(unit.mLogic->fPlate(0).mHalfLength, 0.0f);

    ownName->fSetFromNumbers(on);
    unit.mLogic->fActST(0.0f);
    Ekr::tEntity* const text = unit.mLogic->fPlate(0).mText.fGetEntity();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->fParent(), unit.mPlateEntity.fGetRawPtr());
    const auto* drawn = dynamic_cast<const Ekr::Gfx::tRenderableEntity*>(text);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->mViewMask, tBillboardTexture::fViewportBit(viewer->fUser()->fViewportIndex()));
    unit.mLogic->fActST(0.0f);
    EXPECT_EQ(unit.mLogic->fPlate(0).mText.fGetEntity(), text) << "an unchanged name keeps its text";

    ownName->fSetFromNumbers(off);
    unit.mLogic->fActST(0.0f);
    EXPECT_TRUE(unit.mLogic->fPlate(0).mText.fIsNull());
    EXPECT_EQ(unit.mPlateEntity->fChildCount(), 1u) << "only the drawn part is left";

    ownName->fSetFromNumbers(on);
    unit.mLogic->fActST(0.0f);
    EXPECT_FALSE(unit.mLogic->fPlate(0).mText.fIsNull());
    ownName->fSetFromNumbers(off);
    tPlayerNamePlateLogic::fSetLocalPlayers({});
}
} // namespace
} // namespace Gav
