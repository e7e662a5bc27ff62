// The front end's cases over the application's players: the hero case lists the player's heroes
// in hero-table order with each hero's model (its store model while locked), the stuff case
// starts with the current hero.

#include "ContentDepot.hpp"
#include "game/app/services/tGameFrontEnd3DSource.hpp"
#include "game/app/tGameApp.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroTable.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

constexpr const char* cHeroes =
    "[table Heros]\n"
    "row | UnlockedByDefault:b | AvailableStart:dt | AvailableEnd:dt | Ekrml:f | LockedStoreEkrml:f\n"
    "Able | true | 2000-01-01 | 2200-01-01 | heroes/able.ekrml | heroes/able_store.ekrml\n"
    "Baker | false | 2000-01-01 | 2200-01-01 | heroes/baker.ekrml | heroes/baker_store.ekrml\n";

class FrontEnd3DSource : public Ekr::Testing::tContentDepot
{
protected:
    void SetUp() override
    {
        fWriteTable("DataTables/Heros.tabb", cHeroes);
        mHeroes = fQuery("DataTables/Heros.tab");
        ASSERT_TRUE(mHeroes && fLoad(mHeroes));
        ASSERT_NE(tHeroTable::fLoadGlobal(mHeroes, 0), nullptr);
    }
    void TearDown() override { tHeroTable::fReleaseGlobal(); }

    Ekr::tResourcePtr mHeroes;
};

std::string fPath(const tDisplayCaseItem& item)
{
    return std::string(item.mModelPath.fView());
}

// The path as the file-path type spells it.
std::string fPath(const char* path)
{
    return std::string(Ekr::tFilePathPtr(path).fView());
}

TEST_F(FrontEnd3DSource, TheCasesGetTheHeroesModels)
{
    tGameApp app;
    const tPlayerPtr player(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    const tPlayerPtr userless(new tPlayer);
    app.fAddPlayer(player);
    app.fAddPlayer(userless);
    player->fGetUserProfile()->fRefreshHeroRecords();
    player->fRebuildData();
    ASSERT_EQ(player->fData().fHeroes().size(), 2u);
    player->fData().fSelectHeroKey(tStringPtr("Baker"));

    tLevelLoadInfo info;
    info.mGameMode.mState = tGameMode::cStateFrontEnd;
    app.fSetCurrentLevelLoadInfo(info);
    const tLevelLogicPtr level(new tLevelLogic);
    app.fSetCurrentLevel(level);
    tFrontEnd3DDisplay& display = level->fPresentation().mFrontEnd[0];
    level->fRefreshPlayerDisplay(0);
    display.fSetState(tFrontEnd3DDisplay::cStateHeroSelect);
    display.fSwitchDisplay(0);

    // Able is unlocked by default, Baker neither granted nor unlocked: its store model.
    const tDisplayCase& heroes = display.mHeroCase;
    ASSERT_EQ(heroes.fItemCount(), 2u);
    EXPECT_EQ(fPath(heroes.mItemList[0]), fPath("heroes/able.ekrml"));
    EXPECT_EQ(fPath(heroes.mItemList[1]), fPath("heroes/baker_store.ekrml"));
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        EXPECT_EQ(heroes.mItemList[i].mKind, 0);
        EXPECT_EQ(heroes.mItemList[i].mObject.mInstance, &player->fData().fHeroes()[i]);
    }
    EXPECT_EQ(heroes.mCurrentIndex, 1) << "the current hero is selected";
    EXPECT_EQ(display.fCurrentCaseShown(), true);

    const tDisplayCase& stuff = display.mStuffCase;
    ASSERT_EQ(stuff.fItemCount(), 1u) << "the hero alone: its data file lists no items";
    EXPECT_EQ(fPath(stuff.mItemList[0]), fPath("heroes/baker_store.ekrml"));
    EXPECT_EQ(display.mStoreCase.fItemCount(), 0u) << "no store";

    // Nothing held on the gamepad; a player without a user builds nothing.
    tGameFrontEnd3DSource& source = static_cast<tGameFrontEnd3DSource&>(tFrontEnd3DSource::fGet());
    Ekr::f32 magnitude = -1.0f;
    EXPECT_FALSE(source.fButtonHeld(0, "RSTICKRIGHT", magnitude));
    EXPECT_EQ(magnitude, -1.0f);
    EXPECT_FALSE(source.fHasUser(1));
    EXPECT_FALSE(source.fHasUser(2)) << "past the list";
    tFrontEnd3DDisplay& second = level->fPresentation().mFrontEnd[1];
    level->fRefreshPlayerDisplay(1);
    second.fSetState(tFrontEnd3DDisplay::cStateHeroSelect);
    second.fSwitchDisplay(0);
    EXPECT_EQ(second.mHeroCase.fItemCount(), 0u);
    app.fSetCurrentLevel(tLevelLogicPtr());
}

// A blind-box reward is presented by its box's scene: the player's opened boxes, in order;
// nothing past them or for a slot without a player.
TEST_F(FrontEnd3DSource, ABlindBoxRewardIsShownByItsBoxsScene)
{
    tGameApp app;
    const tPlayerPtr player(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    app.fAddPlayer(player);
    tGameFrontEnd3DSource source(app);
    EXPECT_EQ(source.fBlindBoxRewardCount(0), 0u);
    player->fStoreCustomer().fAddOpenedBox(Ekr::tFilePathPtr("boxes/small.ekrml"), {{9, tStringPtr("Jeep")}});
    player->fStoreCustomer().fAddOpenedBox(Ekr::tFilePathPtr("boxes/big.ekrml"), {});
    EXPECT_EQ(source.fBlindBoxRewardCount(0), 2u);
    EXPECT_EQ(source.fBlindBoxRewardScene(0, 0), Ekr::tFilePathPtr("boxes/small.ekrml"));
    EXPECT_EQ(source.fBlindBoxRewardScene(0, 1), Ekr::tFilePathPtr("boxes/big.ekrml"));
    EXPECT_TRUE(source.fBlindBoxRewardScene(0, 2).fEmpty());
    EXPECT_EQ(source.fBlindBoxRewardCount(1), 0u);
    EXPECT_TRUE(source.fBlindBoxRewardScene(1, 0).fEmpty());
}

// A case's model is named by its scene's source (".ekrml", as the tables write it); the depot
// holds the scene compiled (".ekrb"), and that is the file the case asks for.
TEST_F(FrontEnd3DSource, ACaseAsksForTheCompiledSceneOfTheSourceItNames)
{
    fWriteRaw("data/heroes/able.ekrb", "scene");
    Ekr::fSetSceneDepot(&mDepot);
    const Ekr::tResourcePtr scene =
        tDisplayCaseModels::fGame().fRequestScene(Ekr::tFilePathPtr("heroes/able.ekrml"), this);
    Ekr::fSetSceneDepot(nullptr);
    ASSERT_TRUE(scene) << "no resource for the scene";
    EXPECT_EQ(scene->fId().mPath, Ekr::tFilePathPtr("heroes/able.ekrb"));
}
} // namespace
} // namespace Gav
