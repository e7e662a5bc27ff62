// The RTS build cursor in a level: it sits at the camera's look-at point, hovers the nearest
// build site or unit of the player's near it, opens the purchase menu on SELECT and buys the
// ghost turret it shows on the site through the player's purchase.

#include "game/cursor/tRtsCursorLogic.hpp"
#include "engine/script/tScriptVm.hpp"
#include "game/player/script/PlayerScript.hpp"
#include "game/cursor/tRtsCursorServices.hpp"

#include "game/hud/base/tHudServices.hpp"

#include "game/camera/tRTSCamera.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/level/tTestUnitTables_test.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/turret/tFakeTurretServices_test.hpp"
#include "game/turret/tLevelPlayerBotWorld.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/wave/tFakeWaveServices_test.hpp"
#include "game/wave/tGeneratorLogic.hpp"
#include "game/world/tBuildSiteLogic.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "engine/user/tUser.hpp"

#include "scriptc/ScriptCompiler.hpp"

#include "engine/script/MathScriptApi.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/ui/canvas/tColoredQuad.hpp"
#include "engine/ui/canvas/tTexturedQuad.hpp"
#include "engine/ui/canvas/tLineList.hpp"
#include "engine/ui/canvas/tText.hpp"

#include <functional>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::s32;
using Ekr::tStringPtr;
using Ekr::Math::tVec3f;
using Ekr::Math::tVec4f;

// The hero's loadout: slot 0 a gun for 100.
const char* const cHeroUpgrades = "[table p0]\nrow | c0:s\n[table p1]\nrow | c0:s\n[table p2]\nrow | c0:s\n"
                                  "[table e0]\nrow | c0:s\n[table e1]\nrow | c0:s\n[table e2]\nrow | c0:s\n"
                                  "[table t0]\n"
                                  "row | c0:s | c1:s | c2:s | c3:n\n"
                                  "gun | | | GUN | 100\n";

// Flat ground whose top is y = 0: a ray from above stops on it.
class tGround : public Ekr::tSpatialEntity
{
public:
    tGround()
        : Ekr::tSpatialEntity(
              Ekr::Math::tAabbf(tVec3f(-100.0f, -1.0f, -100.0f), tVec3f(100.0f, 0.0f, 100.0f)), 0)
    {
    }
    void fRayCast(const Ekr::Math::tRayf& ray, Ekr::tRayCastHit& hit) override
    {
        if (ray.mOrigin.y >= 0.0f && ray.mOrigin.y + ray.mExtent.y <= 0.0f && ray.mExtent.y < 0.0f)
        {
            hit.mFraction = -ray.mOrigin.y / ray.mExtent.y;
        }
    }
};

// A box answering rays from above at its top face.
class tBody : public Ekr::tSpatialEntity
{
public:
    explicit tBody(const Ekr::Math::tAabbf& box) : Ekr::tSpatialEntity(box, 0), mTop(box.mMax.y)
    {
        fSetWorldSpaceBox(box);
    }
    void fRayCast(const Ekr::Math::tRayf& ray, Ekr::tRayCastHit& hit) override
    {
        if (ray.mExtent.y < 0.0f && ray.mOrigin.y >= mTop && ray.mOrigin.y + ray.mExtent.y <= mTop)
        {
            hit.mFraction = (mTop - ray.mOrigin.y) / ray.mExtent.y;
        }
    }
    float mTop;
};

class RtsCursor : public tLevelLogicTestVm, public tTestUnitTables
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        mMoney.mPlayers = [this] { return std::vector<tPlayer*>{mOther.fGetRawPtr(), mPlayer.fGetRawPtr()}; };
        Gui::tHudServices::fInstall(mMoney);
        mFile = fLoadTableFile("upgrades.tab", cHeroUpgrades);
        mTurretHost.mPlayers = [this] {
            return std::vector<tPlayer*>{mOther.fGetRawPtr(), mPlayer.fGetRawPtr()};
        };
        mTurretHost.mHeroUpgrades = [this] {
            return std::vector<tTurretLogic::tHeroUpgrades>{{tStringPtr("USA"), 7, mFile}};
        };
        mTurretHost.mSpawnUnitScene =
            [](const tStringPtr& unitId, const tStringPtr& country, Ekr::tEntity& parent)
        {
            Ekr::tEntity* entity = new Ekr::tEntity();
            tTurretLogic* turret = new tTurretLogic();
            turret->fSetUnitID(unitId);
            turret->fSetCountry(country);
            entity->fAcquireLogic(turret);
            entity->fAddGameTags(tUnitLogic::cTagSelectable);
            entity->fAttachAndSpawn(&parent);
            return entity;
        };
        mLevel = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(mLevel, nullptr);

        mPad->fSetConnected(true);
        ASSERT_TRUE(mUser->fBindGamepad(mPad.fGetRawPtr()));
        mUser->fSetViewport(nullptr, mViewport.fGetRawPtr());
        mPlayer->fSetTeam(0);
        mOther->fSetTeam(0);
        tHeroRecord& record = mPlayer->fGetUserProfile()->fAddHeroRecord(tStringPtr("usa"));
        record.fConfig().fSetRow(7, tStringPtr("usa"));
        mPlayer->fGetUserProfile()->fSetSelectedHeroKey(tStringPtr("usa"));
        mPlayer->fGameController().fSetGamepadBinding(tGameController::cProfileCamera,
                                                      tRtsCursorLogic::cActionSelect, 1);

        Ekr::Gfx::tCamera view;
        view.fCopy(mViewport->fCamera());
        view.fSetTripod(Ekr::Gfx::tTripod{tVec3f(0.0f, 30.0f, -40.0f), tVec3f(0.0f, 0.0f, 0.0f),
                                          tVec3f(0.0f, 1.0f, 0.0f)});
        mViewport->fSetCamera(view);
        mGround->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mGround->fSetWorldSpaceBox(
            Ekr::Math::tAabbf(tVec3f(-100.0f, -1.0f, -100.0f), tVec3f(100.0f, 0.0f, 100.0f)));
        mGround->fAddToSpatialSets();
        mCamera = new tRTSCamera(mViewport.fGetRawPtr(), mPlayer.fGetRawPtr(), false);
        mCamera->mBlendRateStart = -1.0f;
        mCamera->fSetActive(true);
        mCursorEntity = new Ekr::tEntity();
        mCursor = new tRtsCursorLogic(mPlayer.fGetRawPtr(), mCamera.fGetRawPtr());
        mCursorEntity->fAcquireLogic(mCursor);
        mCursorEntity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mCursor->fSetRtsActive(true);
    }
    void TearDown() override
    {
        mCursorEntity->fDeleteImmediate();
        mCursorEntity = nullptr;
        mGround->fDeleteImmediate();
        mCamera = nullptr;
        mPlayer->fResetForLevel();
        mUser->fSetViewport(nullptr, nullptr);
        mSceneGraph->fRootEntity().fClearChildren();
        mFile = Ekr::tResourcePtr();
        Gui::tHudServices::fUninstall(mMoney);
        tLevelLogicTestVm::TearDown();
    }

    // A build site at the position whose selection shape (a spatial child) the hover search
    // finds.
    Ekr::tEntity* fSite(const tVec3f& position)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> site(new Ekr::tEntity());
        site->fAcquireLogic(new tBuildSiteLogic());
        site->fAddGameTags(tUnitLogic::cTagSelectable);
        site->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        site->fMoveTo(position);
        Ekr::tSpatialEntity* shape = new Ekr::tSpatialEntity(
            Ekr::Math::tAabbf(tVec3f(-0.5f, 0.0f, -0.5f), tVec3f(0.5f, 0.5f, 0.5f)), 0);
        shape->fAttachAndSpawn(site.fGetRawPtr());
        shape->fSetWorldSpaceBox(
            Ekr::Math::tAabbf(position - tVec3f(0.5f, 0.0f, 0.5f), position + tVec3f(0.5f)));
        shape->fAddToSpatialSets();
        mKeep.push_back(site);
        return site.fGetRawPtr();
    }
    // One frame of the cursor: the co-render list's search, then the act list's update.
    void fFrame(bool select, Ekr::u32 others = 0)
    {
        Ekr::tGamepadState state;
        state.mButtons = mSelectHeld ? 1u : 0u;
        mPad->fPushState(state);
        state.mButtons = (select ? 1u : 0u) | others;
        mPad->fPushState(state);
        mSelectHeld = select;
        mCursor->fCoRenderMT(1.0f / 60.0f);
        mCursor->fActST(1.0f / 60.0f);
    }
    static tTurretLogic* fTurretOn(Ekr::tEntity& site)
    {
        tTurretLogic* found = nullptr;
        site.fForEachChild(
            [&](Ekr::tEntity& child)
            {
                if (!child.fIsDeletedOrQueued() && found == nullptr)
                {
                    found = tTurretLogic::fFromEntity(&child);
                }
            });
        return found;
    }

    // The menus hear the money of their user's player among the two.
    struct tMoneyServices final : Gui::tHudServices
    {
        void fListenToMoney(const Ekr::tUser* user, tMoneyListener& listener) const override
        {
            for (tPlayer* const player : mPlayers())
            {
                if (user != nullptr && player->fUser() == user)
                {
                    player->fMoneyChanged().fConnect(&listener);
                }
            }
        }
        s32 fMoneyOf(const tPlayer* player) const override { return player->fMoney(); }
        Ekr::tResourcePtr fHudScript(Ekr::u32 entry) const override
        {
            return entry == tRtsCursorLogic::cPurchaseMenuScript ? mPurchaseMenu : Ekr::tResourcePtr();
        }
        std::function<std::vector<tPlayer*>()> mPlayers;
        Ekr::tResourcePtr mPurchaseMenu;
    };
    // What the sample tree's purchase menu uses: the canvases it draws its ring and its offer
    // with, the math, the radial menu and the cursor.
    void fExportTheSampleMenusInterfaces()
    {
        Ekr::Gui::tCanvas::fExportScriptInterface(fVm());
        Ekr::Gui::tCanvasFrame::fExportScriptInterface(fVm());
        Ekr::Gui::tColoredQuad::fExportScriptInterface(fVm());
        Ekr::Gui::tLineList::fExportScriptInterface(fVm());
        Ekr::Gui::tText::fExportScriptInterface(fVm());
        Ekr::Gui::tTexturedQuad::fExportScriptInterface(fVm());
        Ekr::Math::fExportScriptInterface(fVm());
        Gui::tRadialMenu::fExportScriptInterface(fVm());
        tRtsCursorLogic::fExportScriptInterface(fVm());
    }
    // The sample tree's script of that path, compiled into the data folder and loaded.
    // The sample tree's script compiled as the build compiles it, with the scripts it imports.
    Ekr::tResourcePtr fLoadSampleScript(const std::string& path)
    {
        if (!fCompileSampleScript(path))
        {
            return Ekr::tResourcePtr();
        }
        return mDepot.fQueryLoadBlock(Ekr::fResourceIdFromPath(Ekr::tFilePathPtr(path.c_str())), this);
    }
    bool fCompileSampleScript(const std::string& path)
    {
        std::ifstream file(std::string(GAV_SAMPLE_DATA_DIR) + "/" + path);
        std::stringstream text;
        text << file.rdbuf();
        std::vector<Ekr::u8> image;
        std::string error;
        if (!file || !Ekr::Tools::fCompileScriptSource(text.str(), path.c_str(), {}, image, error))
        {
            ADD_FAILURE() << path << ": " << error;
            return false;
        }
        fWriteRaw("data/" + path + "b", std::string(image.begin(), image.end()));
        std::istringstream lines(text.str());
        for (std::string line; std::getline(lines, line);)
        {
            if (line.starts_with("//@import ") && !fCompileSampleScript(line.substr(10)))
            {
                return false;
            }
        }
        return true;
    }

    tFakeTurretServices mTurretHost;
    tMoneyServices mMoney;
    tLevelLogic* mLevel = nullptr;
    Ekr::tResourcePtr mFile;
    Ekr::tRefCounterPtr<Ekr::tUser> mUser{new Ekr::tUser(false)};
    Ekr::tRefCounterPtr<Ekr::tGamepad> mPad{new Ekr::tGamepad(nullptr, 2)};
    Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> mViewport{new Ekr::Gfx::tViewport(0, nullptr)};
    tPlayerPtr mOther{new tPlayer()};
    tPlayerPtr mPlayer{new tPlayer(mUser)};
    Ekr::tRefCounterPtr<tGround> mGround{new tGround()};
    Ekr::tRefCounterPtr<tRTSCamera> mCamera;
    Ekr::tRefCounterPtr<Ekr::tEntity> mCursorEntity;
    tRtsCursorLogic* mCursor = nullptr;
    bool mSelectHeld = false;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mKeep;
};

// A gamepad cursor sits on the ground under the camera's look-at point (above the origin),
// passing through the turret that stands there. Of two free sites within 4.0
// of it, at 3 and at 1, the nearer is hovered and reserved for the player; a site another
// player reserved is never hovered, even when it is the nearest.
TEST_F(RtsCursor, TheNearerOfTwoSitesIsHoveredAndAnotherPlayersSiteNever)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> turret(new Ekr::tEntity());
    turret->fAcquireLogic(new tTurretLogic());
    turret->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    tBody* body = new tBody(Ekr::Math::tAabbf(tVec3f(-1.0f, 0.0f, -1.0f), tVec3f(1.0f, 3.0f, 1.0f)));
    body->fAttachAndSpawn(turret.fGetRawPtr());
    body->fAddToSpatialSets();
    mKeep.push_back(turret);
    Ekr::tEntity* far = fSite(tVec3f(3.0f, 0.0f, 0.0f));
    Ekr::tEntity* near = fSite(tVec3f(0.0f, 0.0f, 1.0f));
    fFrame(false);
    const tVec3f lookAt = mCamera->fTripod().mLookAt;
    EXPECT_NEAR((mCursor->fCursorPoint() - tVec3f(lookAt.x, 0.0f, lookAt.z)).fLength(), 0.0f, 1e-4f);
    ASSERT_NEAR(tVec3f(lookAt.x, 0.0f, lookAt.z).fLength(), 0.0f, 1e-4f);
    fFrame(false);
    EXPECT_EQ(mCursor->fHovered(), near);
    EXPECT_TRUE(tLevelPlayerBotWorld::fInstance().fSiteHeldBy(*near, *mPlayer));
    EXPECT_EQ(mCursor->fDisplayMode(), 3) << "over a build site";

    mCursor->fClearHoveredUnit();
    fFrame(false);
    tLevelPlayerBotWorld::fInstance().fHoldSite(*near, *mOther);
    fFrame(false);
    fFrame(false);
    EXPECT_EQ(mCursor->fHovered(), far) << "the other player's site is passed over";
}

// A spawn generator of the player's team near the cursor (a team-wide one: no PLAYER_ID) is
// hovered and gives the cursor its wave menu, which the generator sets up with the player's waves
// (here one launchable wave of the infantry it serves); SELECT opens it. Another team's
// generator is never hovered.
TEST_F(RtsCursor, ThePlayersGeneratorUnderTheCursorOpensItsWaveMenuOnSelect)
{
    tFakeWaveServices waves(tFakeWaveServices::cOverInstalled);
    waves.fClearGeneratorAnswers();
    tWaveListPtr list(new tWaveList());
    list->fAddWave(tWaveDesc(list.fGetRawPtr(), 1, 5.0f, 1.0f, 1.0f, 2.0f, 0));
    list->fWave(0)->mUnits.push_back(tWaveUnitEntry(tStringPtr("RIFLEMAN"), tStringPtr("RIFLEMAN"),
                                                    tStringPtr("USA"), 0.0f, tStringPtr("list")));
    const std::vector<tGeneratorLogic::tOwnerWaveEntry> entries = {{true, list, 1u << UNIT_TYPE_INFANTRY}};
    waves.mWaveEntriesOf = [&](const tPlayer&) { return entries; };
    const auto generatorAt = [&](const tVec3f& at, Ekr::s32 team)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> gate(new Ekr::tEntity());
        tGeneratorLogic* const generator = new tGeneratorLogic();
        generator->fSetTeam(team);
        generator->fSetUnitTypes({UNIT_TYPE_INFANTRY});
        gate->fAcquireLogic(generator);
        gate->fAddGameTags(tUnitLogic::cTagSelectable);
        gate->fMoveTo(at);
        gate->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        // No unit row gives it hit points here.
        generator->fSetHitPoints(100.0f);
        tBody* body =
            new tBody(Ekr::Math::tAabbf(at - tVec3f(1.0f, 0.0f, 1.0f), at + tVec3f(1.0f, 2.0f, 1.0f)));
        body->fAttachAndSpawn(gate.fGetRawPtr());
        body->fAddToSpatialSets();
        mKeep.push_back(gate);
        return gate.fGetRawPtr();
    };
    generatorAt(tVec3f(0.0f, 0.0f, 1.0f), 1);
    fFrame(false);
    fFrame(false);
    EXPECT_EQ(mCursor->fHovered(), nullptr) << "the other team's generator";
    Ekr::tEntity* const own = generatorAt(tVec3f(2.0f, 0.0f, 0.0f), 0);
    fFrame(false);
    fFrame(false);
    ASSERT_EQ(mCursor->fHovered(), own);
    ASSERT_NE(mCursor->fUnitMenu(), nullptr) << "the generator's menu";
    // (The cursor then tells it of the view and asks its hot keys.)
    EXPECT_TRUE(mCursor->fUnitMenu()->fCallText().starts_with(
        "DefaultSetup(null,object) AddLaunchableWave(object,RIFLEMAN,1) FinalizeIconSetup() "))
        << mCursor->fUnitMenu()->fCallText();
    fFrame(true);
    EXPECT_EQ(mCursor->fState(), tRtsCursorLogic::cStateUnitMenu);
}

// With a mouse the cursor lies on the ground under the mouse, not at the camera's look-at point
// (the origin): the view looks at (10, 0, 0), the mouse at the middle of the screen, and a
// turret standing there, 3 high, lets the rays through to the ground.
TEST_F(RtsCursor, AMouseCursorFollowsTheGroundUnderTheMouseThroughATurret)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> turret(new Ekr::tEntity());
    turret->fAcquireLogic(new tTurretLogic());
    turret->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    tBody* body = new tBody(Ekr::Math::tAabbf(tVec3f(9.0f, 0.0f, -1.0f), tVec3f(11.0f, 3.0f, 1.0f)));
    body->fAttachAndSpawn(turret.fGetRawPtr());
    body->fAddToSpatialSets();
    mKeep.push_back(turret);
    Ekr::Gfx::tCamera view(
        Ekr::Gfx::tLens::fPerspective(0.1f, 1000.0f, 16.0f / 9.0f, 1.0f),
        Ekr::Gfx::tTripod{tVec3f(10.0f, 30.0f, -30.0f), tVec3f(10.0f, 0.0f, 0.0f), tVec3f(0.0f, 1.0f, 0.0f)});
    mViewport->fSetCamera(view);
    const Ekr::tRefCounterPtr<Ekr::tMouse> mouse(new Ekr::tMouse);
    mUser->fBindMouse(mouse.fGetRawPtr());
    tGameController::fSetScreenSize(1280, 720);
    Ekr::tMouseState state;
    state.mX = 640;
    state.mY = 360;
    mouse->fPushState(state);
    mouse->fPushState(state);
    mPlayer->fGameController().fSetMode(tGameController::cModeKeyboardMouse);
    mCursor->fCoRenderMT(1.0f / 60.0f);
    tGameController::fSetScreenSize(0, 0);
    mUser->fBindMouse(nullptr);
    EXPECT_NEAR((mCursor->fCursorPoint() - tVec3f(10.0f, 0.0f, 0.0f)).fLength(), 0.0f, 1e-3f);
}

// On a hovered site SELECT opens the purchase menu; the menu's script makes the ghost of its
// highlighted turret, which stands on the site. With too little money SELECT buys nothing: the
// ghost stays, tinted with the cannot-build colour. With enough the turret stands on the site,
// the money is spent, the menu is closed and the ghost gone; the new turret stays hovered until
// SELECT is released and pressed elsewhere.
TEST_F(RtsCursor, SelectOpensThePurchaseMenuAndBuysTheGhostWhenAffordable)
{
    Ekr::tEntity* site = fSite(tVec3f(1.0f, 0.0f, 0.0f));
    fFrame(false);
    fFrame(false);
    ASSERT_EQ(mCursor->fHovered(), site);
    fFrame(true);
    EXPECT_EQ(mCursor->fState(), tRtsCursorLogic::cStatePurchaseMenu);
    ASSERT_NE(mCursor->fPurchaseMenu(), nullptr);
    EXPECT_TRUE(mCursor->fPurchaseMenu()->fIsOpen());
    ASSERT_TRUE(mCursor->fCreateGhostTurret(0));
    ASSERT_NE(mCursor->fGhost(), nullptr);

    const std::size_t calls = mCursor->fPurchaseMenu()->fCalls().size();
    mOther->fSetMoney(10);
    EXPECT_EQ(mCursor->fPurchaseMenu()->fCalls().size(), calls) << "another player's money is not heard";
    mPlayer->fSetMoney(50);
    ASSERT_EQ(mCursor->fPurchaseMenu()->fCalls().size(), calls + 1);
    EXPECT_EQ(mCursor->fPurchaseMenu()->fCalls().back().mName, "OnCashChange") << "the menu hears the money";
    EXPECT_EQ(mCursor->fPurchaseMenu()->fCalls().back().mArguments, std::vector<std::string>{"50"});
    fFrame(false);
    fFrame(true);
    EXPECT_EQ(fTurretOn(*site), nullptr);
    EXPECT_NE(mCursor->fGhost(), nullptr) << "a refused purchase leaves the ghost";
    EXPECT_EQ(mCursor->fState(), tRtsCursorLogic::cStatePurchaseMenu);
    EXPECT_EQ(mCursor->fGhostTint(), tVec4f(1.0f, 0.7f, 0.7f, 1.0f));
    EXPECT_EQ(mPlayer->fMoney(), 50);

    mPlayer->fSetMoney(150);
    fFrame(false);
    EXPECT_EQ(mCursor->fGhostTint(), tVec4f(0.398f, 1.0f, 0.398f, 1.0f));
    fFrame(true);
    tTurretLogic* const turret = fTurretOn(*site);
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(mPlayer->fMoney(), 50);
    EXPECT_EQ(mCursor->fGhost(), nullptr);
    EXPECT_EQ(mCursor->fPurchaseMenu(), nullptr);
    EXPECT_EQ(mCursor->fState(), tRtsCursorLogic::cStateFree);
    EXPECT_EQ(mCursor->fLastPurchase(), turret->fOwnerEntity());
    turret->fSetHitPoints(100.0f); // its table would give it health
    fFrame(false);
    fFrame(false);
    EXPECT_EQ(mCursor->fHovered(), turret->fOwnerEntity()) << "the new turret is hovered";
    fFrame(true);
    fFrame(true);
    EXPECT_EQ(mCursor->fLastPurchase(), nullptr) << "SELECT held lets the purchase go";
}

// In a networked level the player's action node comes as the match is set up, which may be a
// frame after his play started. Until then SELECT buys nothing: the ghost stays up, the money
// stays and no turret stands on the site (it would take a tree id and a turret number that no
// other machine hears of). With the node the gun stands there, bought, and its placement is
// queued by the site's key.
TEST_F(RtsCursor, InANetworkedLevelAPurchaseWaitsForThePlayersActionNode)
{
    mMode.fAdd(tGameMode::cNetworked);
    mLevel = fSpawnLevel("networked", "DevLevel()");
    ASSERT_NE(mLevel, nullptr);
    ASSERT_TRUE(tLevelLogic::fCurrent()->fGameMode().fIsNetworked());
    Ekr::tEntity* site = fSite(tVec3f(1.0f, 0.0f, 0.0f));
    mPlayer->fSetMoney(150);
    fFrame(false);
    fFrame(false);
    ASSERT_EQ(mCursor->fHovered(), site);
    fFrame(true);
    ASSERT_EQ(mCursor->fState(), tRtsCursorLogic::cStatePurchaseMenu);
    ASSERT_TRUE(mCursor->fCreateGhostTurret(0));
    for (int frame = 0; frame < 2; ++frame)
    {
        fFrame(false);
        fFrame(true);
        EXPECT_EQ(fTurretOn(*site), nullptr) << frame;
        EXPECT_NE(mCursor->fGhost(), nullptr) << frame;
        EXPECT_EQ(mCursor->fState(), tRtsCursorLogic::cStatePurchaseMenu) << frame;
        EXPECT_EQ(mPlayer->fMoney(), 150) << frame;
    }

    const tPlayerActionNodePtr node(new tPlayerActionNode(1, true));
    mPlayer->fSetActionNode(node);
    fFrame(false);
    fFrame(true);
    const tTurretLogic* const turret = fTurretOn(*site);
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->fUnitId(), tStringPtr("GUN"));
    EXPECT_EQ(mPlayer->fMoney(), 50);
    EXPECT_EQ(mCursor->fGhost(), nullptr);
    const std::vector<tNetBuildActionSync::tRecord>& queue = node->fBuildActions().fQueue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].mType, 0u);
    const auto& place = static_cast<const tNetPlaceTurretPayload&>(*queue[0].mPayload);
    EXPECT_EQ(place.mKey, (tPositionKey{1, 0}));
    EXPECT_EQ(place.mSelectionIndex, 0);
}

// Over a turret of the player's team the cursor gets the turret's menu; SELECT opens it, which
// takes the user's input to a level of its own, and CLOSE_MENU closes it and gives the level back.
TEST_F(RtsCursor, SelectOpensAHoveredTurretsMenuAndCloseMenuClosesIt)
{
    mPlayer->fGameController().fSetGamepadBinding(tGameController::cProfileCamera,
                                                  tRtsCursorLogic::cActionCloseMenu, 4);
    Ekr::tRefCounterPtr<Ekr::tEntity> turret(new Ekr::tEntity());
    tTurretLogic* const logic = new tTurretLogic();
    turret->fAcquireLogic(logic);
    turret->fAddGameTags(tUnitLogic::cTagSelectable);
    turret->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    turret->fMoveTo(tVec3f(1.0f, 0.0f, 0.0f));
    tBody* shape = new tBody(Ekr::Math::tAabbf(tVec3f(0.5f, 0.0f, -0.5f), tVec3f(1.5f, 1.0f, 0.5f)));
    shape->fAttachAndSpawn(turret.fGetRawPtr());
    shape->fAddToSpatialSets();
    mKeep.push_back(turret);
    logic->fSetTeam(0);
    logic->fSetHitPoints(100.0f);
    const Ekr::s32 level = mUser->fInputFilterLevel();
    fFrame(false);
    fFrame(false);
    ASSERT_EQ(mCursor->fHovered(), turret.fGetRawPtr());
    ASSERT_NE(mCursor->fUnitMenu(), nullptr);
    fFrame(true);
    EXPECT_EQ(mCursor->fState(), tRtsCursorLogic::cStateUnitMenu);
    EXPECT_TRUE(mCursor->fUnitMenu()->fIsOpen());
    EXPECT_NE(mUser->fInputFilterLevel(), level);
    EXPECT_EQ(mCursor->fDisplayMode(), 1);
    fFrame(false, 4);
    EXPECT_EQ(mCursor->fState(), tRtsCursorLogic::cStateFree);
    EXPECT_EQ(mCursor->fUnitMenu(), nullptr);
    EXPECT_EQ(mUser->fInputFilterLevel(), level);
}

// A gamepad player with the sample tree's purchase menu: the cursor hovers the site, SELECT
// opens the menu, whose script shows the ghost of the loadout's first turret (100) on the site.
// With 60 SELECT buys nothing; with 160 the turret stands on the site and 60 is left.
TEST_F(RtsCursor, TheSamplePurchaseMenuBuysTheFirstTurretWhenAffordable)
{
    fExportTheSampleMenusInterfaces();
    // The menu reads the player's money as the game's scripts do.
    PlayerScript::tPlayerClass player(fVm().fVm());
    PlayerScript::fAddMembers(player);
    Ekr::tScriptVm::fInstance().fRootTable().fBind("Player", player);
    // The menu's sounds, posted through gameApp's "AudioEvent", in order.
    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    ASSERT_TRUE(vm.fCompileAndRun("Heard <- \"\"\n"
                                  "GameApp <- { function AudioEvent(name) { ::Heard += name + \" \" } }\n",
                                  "sound probe"));
    const auto heard = [&vm](const std::string& sounds)
    { return vm.fCompileAndRun("if (::Heard != \"" + sounds + "\") throw ::Heard", "sounds heard"); };
    mMoney.mPurchaseMenu = fLoadSampleScript("gui/scripts/radialmenus/place_turret.nut");
    ASSERT_TRUE(mMoney.mPurchaseMenu);
    Ekr::tEntity* site = fSite(tVec3f(1.0f, 0.0f, 0.0f));
    mPlayer->fSetMoney(60);
    fFrame(false);
    fFrame(false);
    ASSERT_EQ(mCursor->fHovered(), site);
    fFrame(true);
    ASSERT_NE(mCursor->fPurchaseMenu(), nullptr);
    ASSERT_NE(mCursor->fPurchaseMenu()->fCanvas().fNative(), nullptr) << "the script's canvas";
    ASSERT_NE(mCursor->fGhost(), nullptr) << "the menu's script made the ghost";
    fFrame(false);
    EXPECT_NEAR((mCursor->fGhost()->fGetPosition() - site->fGetPosition()).fLength(), 0.0f, 1e-5f);
    fFrame(true);
    EXPECT_EQ(fTurretOn(*site), nullptr);
    EXPECT_EQ(mPlayer->fMoney(), 60);
    EXPECT_EQ(mCursor->fGhostTint(), tVec4f(1.0f, 0.7f, 0.7f, 1.0f));
    // Opened, its choice highlighted, then picked without the money for it.
    EXPECT_TRUE(heard("Play_UI_Menu_Open Play_UI_Radial_Hover Play_UI_Error "));

    mPlayer->fSetMoney(160);
    fFrame(false);
    fFrame(true);
    tTurretLogic* const turret = fTurretOn(*site);
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->fUnitId(), tStringPtr("GUN"));
    EXPECT_EQ(mPlayer->fMoney(), 60);
    EXPECT_EQ(mCursor->fState(), tRtsCursorLogic::cStateFree);
    // Picked with the money, paid, closed.
    EXPECT_TRUE(heard("Play_UI_Menu_Open Play_UI_Radial_Hover Play_UI_Error Play_UI_Radial_Select "
                      "Play_UI_Purchase Play_UI_Menu_Close "));
    mMoney.mPurchaseMenu = Ekr::tResourcePtr();
}

// A keyboard-and-mouse player with the sample tree's purchase menu, opened on a site: a click
// away from the ring's one choice, Backspace (CLOSE_MENU) or Esc (the UI's MENU_PAUSE) each close
// it and buy nothing; Esc's press is hidden from the rest of the frame, so that the pause screen,
// which hears the user again once the ring has let go of his input, does not open on it too. A
// click on the choice's icon (at the top of the ring, its radius of 96 above the ring's centre on
// the HUD's stage, where the mouse maps 1:1 on a 1280 x 720 screen) buys the turret.
TEST_F(RtsCursor, TheSamplePurchaseMenuUnderTheMouseBuysOnlyAtItsChoice)
{
    fExportTheSampleMenusInterfaces();
    PlayerScript::tPlayerClass player(fVm().fVm());
    PlayerScript::fAddMembers(player);
    Ekr::tScriptVm::fInstance().fRootTable().fBind("Player", player);
    ASSERT_TRUE(Ekr::tScriptVm::fInstance().fCompileAndRun("GameApp <- { function AudioEvent(name) {} }\n",
                                                           "sounds"));
    mMoney.mPurchaseMenu = fLoadSampleScript("gui/scripts/radialmenus/place_turret.nut");
    ASSERT_TRUE(mMoney.mPurchaseMenu);
    const Ekr::tRefCounterPtr<Ekr::tMouse> mouse(new Ekr::tMouse);
    const Ekr::tRefCounterPtr<Ekr::tKeyboard> keys(new Ekr::tKeyboard);
    mUser->fBindMouse(mouse.fGetRawPtr());
    mUser->fBindKeyboard(keys.fGetRawPtr());
    tGameController::fSetScreenSize(1280, 720);
    tGameController& controller = mPlayer->fGameController();
    const Ekr::u32 camera = tGameController::cProfileCamera;
    const Ekr::u32 ui = tGameController::cProfileUI;
    const Ekr::s32 backspace = 8;
    const Ekr::s32 escape = 27;
    controller.fSetMouseBinding(camera, tRtsCursorLogic::cActionSelect, 0);
    controller.fSetKeyboardBinding(camera, tRtsCursorLogic::cActionCloseMenu, backspace);
    controller.fSetKeyboardBinding(ui, tRtsCursorLogic::cActionMenuPause, escape);
    controller.fSetMode(tGameController::cModeKeyboardMouse);
    Ekr::tEntity* site = fSite(tVec3f(1.0f, 0.0f, 0.0f));
    mPlayer->fSetMoney(300);
    // One frame with the mouse at (x, y), its left button pressed or not, and a key pressed.
    const auto frame = [&](Ekr::s16 x, Ekr::s16 y, bool click, Ekr::s32 key)
    {
        Ekr::tMouseState state;
        state.mX = x;
        state.mY = y;
        mouse->fPushState(state);
        state.mFlags = click ? Ekr::tMouseState::cLeft : 0;
        mouse->fPushState(state);
        Ekr::tKeyStates pressed = {};
        if (key != 0)
        {
            pressed.mDown[key] = 1;
        }
        keys->fSetState(pressed);
        mCursor->fCoRenderMT(1.0f / 60.0f);
        mCursor->fActST(1.0f / 60.0f);
    };
    // Where the ring's choice lies once it is open.
    const auto choice = [&]() -> std::pair<Ekr::s16, Ekr::s16>
    {
        const Ekr::Math::tVec3f centre = mCursor->fPurchaseMenu()->fCanvas().fNative()->fPosition();
        return {static_cast<Ekr::s16>(centre.x), static_cast<Ekr::s16>(centre.y - 96.0f)};
    };
    const Ekr::s32 level = mUser->fInputFilterLevel();
    struct tClose
    {
        const char* mWay;
        bool mClick;
        Ekr::s32 mKey;
    };
    for (const tClose& close : {tClose{"a click away", true, 0}, tClose{"Backspace", false, backspace},
                                tClose{"Esc", false, escape}})
    {
        SCOPED_TRACE(close.mWay);
        mCursor->fOpenPurchaseMenuFor(site);
        ASSERT_NE(mCursor->fPurchaseMenu(), nullptr);
        ASSERT_NE(mCursor->fGhost(), nullptr);
        const auto [x, y] = choice();
        frame(x, y, false, 0);
        ASSERT_EQ(mCursor->fState(), tRtsCursorLogic::cStatePurchaseMenu);
        // Away from the choice: below the ring's centre, where the panel of its offer lies.
        frame(x, static_cast<Ekr::s16>(y + 200), close.mClick, close.mKey);
        EXPECT_EQ(mCursor->fState(), tRtsCursorLogic::cStateFree);
        EXPECT_EQ(mCursor->fPurchaseMenu(), nullptr);
        EXPECT_EQ(mCursor->fGhost(), nullptr);
        EXPECT_EQ(mUser->fInputFilterLevel(), level) << "the ring let the user's input go";
        EXPECT_FALSE(controller.fButtonDown(ui, tRtsCursorLogic::cActionMenuPause, level))
            << "no pause on the press that closed the ring";
        EXPECT_EQ(fTurretOn(*site), nullptr);
        EXPECT_EQ(mPlayer->fMoney(), 300);
    }
    mCursor->fOpenPurchaseMenuFor(site);
    ASSERT_NE(mCursor->fPurchaseMenu(), nullptr);
    const auto [x, y] = choice();
    frame(x, y, false, 0);
    frame(x, y, true, 0);
    EXPECT_NE(fTurretOn(*site), nullptr);
    EXPECT_EQ(mPlayer->fMoney(), 200);
    EXPECT_EQ(mCursor->fState(), tRtsCursorLogic::cStateFree);
    tGameController::fSetScreenSize(0, 0);
    mUser->fBindMouse(nullptr);
    mUser->fBindKeyboard(nullptr);
    mMoney.mPurchaseMenu = Ekr::tResourcePtr();
}

// A ghost over no build site cannot be bought, whatever the money.
// The player's "CloseRadialMenus" closes the cursor's menu and takes its ghost down.
TEST_F(RtsCursor, AGhostOverNoSiteCannotBeBought)
{
    mCursor->fOpenPurchaseMenuFor(nullptr);
    ASSERT_TRUE(mCursor->fCreateGhostTurret(0));
    mPlayer->fSetMoney(1000);
    EXPECT_FALSE(mCursor->fBuyGhostTurret());
    EXPECT_NE(mCursor->fGhost(), nullptr);
    EXPECT_EQ(mPlayer->fMoney(), 1000);
    mPlayer->fSetCursor(mCursorEntity.fGetRawPtr());
    mPlayer->fCloseRadialMenus();
    EXPECT_EQ(mCursor->fGhost(), nullptr);
    EXPECT_EQ(mCursor->fPurchaseMenu(), nullptr);
    EXPECT_EQ(mCursor->fState(), tRtsCursorLogic::cStateFree);
}

// The player's use of the build site next to its character: nothing without one; an empty
// site of no team opens the cursor's purchase menu on it; a site carrying the player's own
// turret opens the turret's menu, one carrying another player's turret nothing; a site of the
// other team is not the cursor's to open. Leaving another site keeps the one kept.
TEST_F(RtsCursor, TheNearbyBuildSiteOpensItsPurchaseMenuOrItsTurretsMenu)
{
    mPlayer->fSetCursor(mCursorEntity.fGetRawPtr());
    mPlayer->fSetPlayerId(3);
    EXPECT_FALSE(mPlayer->fUseNearbyBuildSite());
    Ekr::tEntity* site = fSite(tVec3f(20.0f, 0.0f, 20.0f));
    Ekr::tEntity* elsewhere = fSite(tVec3f(-20.0f, 0.0f, 20.0f));
    mPlayer->fSetNearbyBuildSite(site, true);
    mPlayer->fSetNearbyBuildSite(elsewhere, false);
    ASSERT_EQ(mPlayer->fNearbyBuildSite(), site);
    EXPECT_TRUE(mPlayer->fUseNearbyBuildSite());
    EXPECT_EQ(mCursor->fState(), tRtsCursorLogic::cStatePurchaseMenu);
    ASSERT_NE(mCursor->fPurchaseMenu(), nullptr);
    EXPECT_TRUE(mCursor->fPurchaseMenu()->fIsOpen());
    mCursor->fCancel();

    Ekr::tRefCounterPtr<Ekr::tEntity> turret(new Ekr::tEntity());
    tTurretLogic* const logic = new tTurretLogic();
    turret->fAcquireLogic(logic);
    turret->fAddGameTags(tUnitLogic::cTagSelectable);
    turret->fAttachAndSpawn(site);
    logic->fSetTeam(0);
    logic->fSetHitPoints(100.0f);
    tBuildSiteLogic::fFromEntity(site)->fSetTurret(turret.fGetRawPtr());
    logic->fSetOwningPlayer(5);
    EXPECT_FALSE(mPlayer->fUseNearbyBuildSite()) << "another player's turret";
    EXPECT_EQ(mCursor->fState(), tRtsCursorLogic::cStateFree);
    logic->fSetOwningPlayer(3);
    EXPECT_TRUE(mPlayer->fUseNearbyBuildSite());
    EXPECT_EQ(mCursor->fState(), tRtsCursorLogic::cStateUnitMenu);
    EXPECT_EQ(mCursor->fHovered(), turret.fGetRawPtr());
    mCursor->fCancel();

    tBuildSiteLogic::fFromEntity(elsewhere)->fSetTeam(1);
    mPlayer->fSetNearbyBuildSite(elsewhere, true);
    EXPECT_FALSE(mPlayer->fUseNearbyBuildSite()) << "the other team's site";
    mPlayer->fSetNearbyBuildSite(elsewhere, false);
    EXPECT_FALSE(mPlayer->fHasNearbyBuildSite());
}

// The purchase text of a named unit shows on the cursor's HUD element when it has at least two
// characters; a shorter one, and no name, hide the unit info.
TEST_F(RtsCursor, ThePurchaseTextShowsFromTwoCharacters)
{
    struct tTexts : Gui::tHudServices
    {
        Ekr::tLocalizedString fUnitPurchaseText(const tStringPtr& unitId, const tStringPtr&,
                                                s32 cost) const override
        {
            return Ekr::tLocalizedString::fFromCString(
                unitId == tStringPtr("GUN") ? (cost == 100 ? "Gun 100" : "?") : "x");
        }
    } texts;
    const Gui::tHudServices::tScoped scope(texts);
    ASSERT_NE(mCursor->fCursorUI(), nullptr);
    mCursor->fShowPurchaseTextForUnit("GUN", 100);
    mCursor->fShowPurchaseTextForUnit("CANNON", 100);
    mCursor->fShowPurchaseTextForUnit("", 100);
    const std::vector<std::string>& calls = mCursor->fCursorUI()->fCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].rfind("ShowUnitInfo(", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1], "HideUnitInfo()");
    EXPECT_EQ(calls[2], "HideUnitInfo()");
}

// The normal strategy camera makes its cursor in the scene and gives it to the player; the
// tilt-shift camera's stays its own. As the camera goes the player lets go of the cursor, which
// forgets the camera: a frame of the cursor after that touches no camera.
TEST_F(RtsCursor, TheCameraMakesItsCursorAndTheCursorOutlivesItSafely)
{
    const tRTSCameraCursorServices::tScoped services(fRtsCursorServices(mSceneGraph.fGetRawPtr()));
    Ekr::tRefCounterPtr<tRTSCamera> camera(
        new tRTSCamera(mViewport.fGetRawPtr(), mPlayer.fGetRawPtr(), false));
    ASSERT_NE(camera->fCursor(), nullptr);
    EXPECT_EQ(mPlayer->fCursorLogic(), camera->fCursorLogic());
    const Ekr::tRefCounterPtr<Ekr::tLogic> logic(camera->fCursorLogic());
    {
        const Ekr::tRefCounterPtr<tRTSCamera> tilt(
            new tRTSCamera(mViewport.fGetRawPtr(), mPlayer.fGetRawPtr(), true));
        ASSERT_NE(tilt->fCursor(), nullptr);
        EXPECT_EQ(mPlayer->fCursorLogic(), logic.fGetRawPtr()) << "the tilt-shift cursor is not the player's";
    }
    camera = nullptr;
    EXPECT_EQ(mPlayer->fCursorLogic(), nullptr);
    tRtsCursorLogic* const cursor = Ekr::fLogicCast<tRtsCursorLogic>(logic.fGetRawPtr());
    ASSERT_NE(cursor, nullptr);
    cursor->fCoRenderMT(1.0f / 60.0f);
    cursor->fActST(1.0f / 60.0f);
    EXPECT_EQ(cursor->fDisplayMode(), 2);
}

// Holding FOCUS_HERO far from the hero moves the camera at twice the distance per second, and
// never slower than 80 near it.
TEST_F(RtsCursor, FocusingTheHeroMovesAtTwiceTheDistanceNeverBelowEighty)
{
    mPlayer->fGameController().fSetGamepadBinding(tGameController::cProfileCamera,
                                                  tRtsCursorLogic::cActionFocusHero, 2);
    Ekr::tRefCounterPtr<Ekr::tEntity> hero(new Ekr::tEntity());
    hero->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mPlayer->fSetHeroUnit(hero.fGetRawPtr());
    mCamera->fSetActive(true);
    for (const float distance : {100.0f, 10.0f})
    {
        hero->fMoveTo(mCamera->fTripod().mLookAt + tVec3f(distance, 0.0f, 0.0f));
        Ekr::tGamepadState state;
        state.mButtons = 2u;
        mPad->fPushState(state);
        mPad->fPushState(state);
        mCursor->fActST(1.0f / 60.0f);
        EXPECT_TRUE(mCursor->fFocusHero());
        EXPECT_NEAR(mCursor->fFocusSpeed(), std::max(80.0f, 2.0f * distance), 1e-3f) << distance;
        // Released, the next frame moves nothing and the focus ends.
        state.mButtons = 0u;
        mPad->fPushState(state);
        mPad->fPushState(state);
        mCursor->fActST(1.0f / 60.0f);
        EXPECT_FALSE(mCursor->fFocusHero());
    }
}
} // namespace
} // namespace Gav
