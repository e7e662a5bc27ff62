// A player's floating texts as the application shows them: world-space texts below the scene's
// root for a local player's user, living their lifetime.

#include "game/app/tGameApp.hpp"
#include "game/hud/world/tWorldSpaceFloatingText.hpp"
#include "game/player/stats/tPlayerKill.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
// The floating texts below the scene's root.
std::vector<const tWorldSpaceFloatingText*> fTexts(Ekr::tSceneGraph& sceneGraph)
{
    std::vector<const tWorldSpaceFloatingText*> texts;
    const Ekr::tEntity& root = sceneGraph.fRootEntity();
    for (Ekr::u32 i = 0; i < root.fChildCount(); ++i)
    {
        if (const auto* text = dynamic_cast<const tWorldSpaceFloatingText*>(root.fChild(i)))
        {
            texts.push_back(text);
        }
    }
    return texts;
}

// A text of its own lifetime fades at its end; one of 0 stays; a statistic's bonus text without
// one takes a lifetime of 1 to 1.3 s, a scale of 0.25 to 0.45 and stands up to 1.5 higher. A
// remote player's text shows nowhere.
TEST(GameAppPlayerTexts, AFloatingTextLivesItsLifetimeOrTheBonusRanges)
{
    tGameApp app;
    app.fSceneGraphRef() = new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0));
    Ekr::tUserInfo info;
    info.mIsLocal = 1;
    const tPlayerPtr local(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info))));
    const tPlayerPtr remote(new tPlayer);
    app.fAddPlayer(local);
    app.fAddPlayer(remote);
    ASSERT_TRUE(local->fIsLocalUser());

    tFloatingText money;
    money.mText = "25";
    money.mPosition = Ekr::Math::tVec3f(1.0f, 2.0f, 3.0f);
    money.mScale = 0.2f;
    money.mDuration = 1.0f;
    tFloatingText stays = money;
    stays.mDuration = 0.0f;
    tFloatingText bonus = money;
    bonus.mDuration = 0.0f;
    bonus.mStyle = Ekr::tStringPtr("SESSION_STATS_SPEED_BONUS");
    for (const tFloatingText* text : {&money, &stays, &bonus})
    {
        fPlayerHost().fShowFloatingText(*local, *text);
    }
    fPlayerHost().fShowFloatingText(*remote, money);
    app.fSceneGraph()->fTick(0.0f);

    const std::vector<const tWorldSpaceFloatingText*> texts = fTexts(*app.fSceneGraph());
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_FLOAT_EQ(texts[0]->mLifetime, 1.0f);
    EXPECT_EQ(texts[0]->mFadeAtEnd, 1);
    EXPECT_FLOAT_EQ(texts[0]->mScale, 0.2f);
    EXPECT_FLOAT_EQ(texts[0]->fGetPosition().y, 2.0f);
    EXPECT_EQ(texts[1]->mFadeAtEnd, 0) << "no lifetime, no end";
    EXPECT_EQ(texts[2]->mFadeAtEnd, 1);
    EXPECT_GE(texts[2]->mLifetime, 1.0f);
    EXPECT_LE(texts[2]->mLifetime, 1.3f);
    EXPECT_GE(texts[2]->mScale, 0.25f);
    EXPECT_LE(texts[2]->mScale, 0.45f);
    EXPECT_GE(texts[2]->fGetPosition().y, 2.0f);
    EXPECT_LE(texts[2]->fGetPosition().y, 3.5f);
    app.fSceneGraph()->fClearLevel();
}
// Player_BonusText_CreationCount copies of a bonus text show; an empty bonus text shows none.
TEST(GameAppPlayerTexts, ABonusTextShowsItsCreationCountUnlessEmpty)
{
    const Ekr::tScopedDevVar count("Player_BonusText_CreationCount", "3");
    tGameApp app;
    app.fSceneGraphRef() = new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0));
    Ekr::tUserInfo info;
    info.mIsLocal = 1;
    const tPlayerPtr local(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info))));
    app.fAddPlayer(local);
    tFloatingText bonus;
    bonus.mText = " 40";
    bonus.mStyle = Ekr::tStringPtr("SESSION_STATS_WAVE_BONUS");
    fPlayerHost().fShowFloatingText(*local, bonus);
    bonus.mText.clear();
    fPlayerHost().fShowFloatingText(*local, bonus);
    app.fSceneGraph()->fTick(0.0f);
    const std::vector<const tWorldSpaceFloatingText*> texts = fTexts(*app.fSceneGraph());
    EXPECT_EQ(texts.size(), 3u);
    app.fSceneGraph()->fClearLevel();
}
} // namespace
} // namespace Gav
