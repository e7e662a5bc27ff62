#include "game/turret/tTurretLogic.hpp"
#include "game/camera/tTurretCamera.hpp"
#include "game/camera/tUseUnitCamera.hpp"

#include "game/turret/tFakeTurretServices_test.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/level/tTestUnitTables_test.hpp"
#include "game/turret/TurretBuildActions.hpp"
#include "game/turret/TurretDevVars.hpp"
#include "game/world/tBuildSiteLogic.hpp"
#include "game/vehicle/tMobileTurretLogic.hpp"
#include "game/vehicle/tFakeMobileTurretServices_test.hpp"
#include "game/turret/tNetTurretSync.hpp"
#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/level/net/tNetSyncEntry.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/unit/damage/tNetDamageSync.hpp"
#include "game/unit/weapons/tNetWeaponBankSync.hpp"
#include "game/unit/tNetUseLockSync.hpp"
#include "game/turret/tTurretGoals.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/vehicle/tNetVehicleSync.hpp"
#include "game/unit/trees/tNetHeroSync.hpp"
#include "game/unit/trees/tNetSpawnedUnitSync.hpp"

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/goals/GoalScriptExports.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/user/tUser.hpp"
#include "game/level/data/tPerkTables.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/unit/net/tStateEventSyncComponent.hpp"
#include "game/weapon/desc/WeaponTableFixture_test.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/weapon/tFakeWeaponShotServices_test.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"

#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

#include <gtest/gtest.h>

#include <tuple>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::s32;
using Ekr::tStringPtr;
using Ekr::u32;
using Ekr::Math::tVec3f;

// The units of the fixture (country "USA"): GUN has 100 hit points, sells for 40 and repairs for
// 30; ARC turns in steps of 0.5 rad (28.6478898 degrees), its orient tracks at a rate of 4, and
// is a large unit (attribute size 1).
std::string fUnitsSource()
{
    std::string header = "row";
    for (s32 c = 0; c <= 30; ++c)
    {
        header += " | c" + std::to_string(c) + (c == 5 ? ":s" : ":n");
    }
    const auto row = [](const char* name, const char* facing, const char* size)
    {
        std::string text = name;
        for (s32 c = 0; c <= 30; ++c)
        {
            std::string cell;
            if (c == 5)
            {
                cell = "TURRET";
            }
            else if (c == 7)
            {
                cell = size;
            }
            else if (c == 8)
            {
                cell = "40";
            }
            else if (c == 9)
            {
                cell = "30";
            }
            else if (c >= 18 && c <= 22)
            {
                cell = "100";
            }
            else if (c == 29 && std::string(name) == "ARC")
            {
                cell = "4";
            }
            else if (c == 30)
            {
                cell = facing;
            }
            text += " | " + cell;
        }
        return text + "\n";
    };
    return "[table USA]\n" + header + "\n" + row("GUN", "0", "0") + row("ARC", "28.6478898", "1");
}

// The data file of the fixture's hero: six empty perk and equipment tables, then its turrets
// ("t0") and their upgrade steps ("tu"): GUN's tracks 0 and 1 have one step each, track 2 two.
const char* const cUpgradeSource = "[table p0]\nrow | c0:s\n[table p1]\nrow | c0:s\n[table p2]\nrow | c0:s\n"
                                   "[table e0]\nrow | c0:s\n[table e1]\nrow | c0:s\n[table e2]\nrow | c0:s\n"
                                   "[table t0]\n"
                                   "row | c0:s | c1:s | c2:s | c3:n | c4:s | c5:s[] | c6:s[] | c7:s[]\n"
                                   "gun | | | GUN | 100 | | RANGE1 | RATE1 | ARMOR1, ARMOR2\n"
                                   "[table tu]\n"
                                   "row | c0:s | c1:s | c2:s | c3:s | c4:f | c5:n | c6:n | c7:n | c8:n\n"
                                   "RANGE1 | Range | Longer | a | b | gui/range.png | | | 2 | 50\n"
                                   "RATE1 | Rate | Faster | | | gui/rate.png | | | 2 | 60\n"
                                   "ARMOR1 | Armor | Tougher | | | gui/armor.png | | | 2 | 70\n"
                                   "ARMOR2 | Armor 2 | Toughest | | | gui/armor2.png | | | 2 | 80\n";

class Turret : public tLevelLogicTestVm, public tTestUnitTables
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        tUnitLogic::fExportScriptInterface(fVm());
        ASSERT_TRUE(fLoad(fUnitsSource().c_str()));
        mUnitHost.mUnitTables = [this] { return &mTables; };
        mUnitHost.mPostAudioEvent = [this](tUnitLogic&, u32 id) { mAudio.push_back(id); };
        mTurretHost.mTutorialEvent = [this](s32 kind, bool flag, const tStringPtr&) {
            mTutorials.push_back({kind, flag});
        };
        mTurretHost.mRefreshRadialMenu = [this](tPlayer&) { ++mMenuRefreshes; };
        mTurretHost.mPlayers = [this] { return std::vector<tPlayer*>{mPlayer.fGetRawPtr()}; };
        mLevel = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(mLevel, nullptr);
        mShotHooks.mFire = [this](tWeapon&, tScreenTarget* target)
        { mShots.push_back(target != nullptr ? target->mMuzzleIndex : -2); };
        mWeaponDesc->mMinPitch = -10.0f;
        mWeaponDesc->mMaxPitch = 30.0f;
    }
    void TearDown() override
    {
        mShotHooks.fEnd();
        mTurrets.clear();
        mSceneGraph->fRootEntity().fClearChildren();
        fUnload();
        tLevelLogicTestVm::TearDown();
    }

    // A turret of the unit id below the parent (the root by default), spawned; with weapons in
    // bank 0 of station 0 when asked for.
    tTurretLogic* fTurret(const char* unitId, const tVec3f& position = {0.0f, 0.0f, 0.0f},
                          Ekr::tEntity* parent = nullptr, u32 weapons = 0, u32 banks = 1,
                          tTurretLogic* turret = nullptr)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fMoveTo(position);
        if (turret == nullptr)
        {
            turret = new tTurretLogic();
        }
        turret->fSetUnitID(tStringPtr(unitId));
        turret->fSetCountry(tStringPtr("USA"));
        for (u32 b = 0; b < banks && weapons > 0; ++b)
        {
            for (u32 w = 0; w < weapons; ++w)
            {
                tWeapon* weapon = turret->fWeaponStation(0)->fEnsureBank(b)->fAddWeapon(
                    *mWeaponDesc, tStringPtr(""), false);
                weapon->fInstanceParams().mMuzzleCount = 3;
            }
        }
        entity->fAcquireLogic(turret);
        entity->fAttachAndSpawn(parent != nullptr ? parent : &mSceneGraph->fRootEntity());
        mTurrets.push_back(entity);
        return turret;
    }

    // An owner's turret at the origin and its copy at (5, 0, 0), each with one weapon and with its
    // turret tree in the player entry of its machine: the owner's entry sends, the copy's hears.
    struct tTurretPair
    {
        tPlayerActionNodePtr mOwner;
        tPlayerActionNodePtr mCopy;
        tTurretLogic* mSource;
        tTurretLogic* mTarget;
        tNetTurretSync* mSent;
        tNetTurretSync* mHeard;
    };
    tTurretPair fTurretPair()
    {
        tTurretPair pair{tPlayerActionNodePtr(new tPlayerActionNode(0, true)),
                         tPlayerActionNodePtr(new tPlayerActionNode(0, false)),
                         fTurret("GUN", {0.0f, 0.0f, 0.0f}, nullptr, 1),
                         fTurret("GUN", {5.0f, 0.0f, 0.0f}, nullptr, 1),
                         nullptr,
                         nullptr};
        pair.mSent = tNetTurretSync::fAddTurretTree(*pair.mOwner, *pair.mSource->fOwnerEntity(), 0);
        pair.mHeard = tNetTurretSync::fAddTurretTree(*pair.mCopy, *pair.mTarget->fOwnerEntity(), 0);
        return pair;
    }

    // A large build site with one platform at the origin: the platform's site logic, null (with
    // a failure) when the level does not take it.
    tBuildSiteLogic* fLargeSite()
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> site(new Ekr::tEntity());
        site->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        Ekr::tRefCounterPtr<Ekr::tEntity> platform(new Ekr::tEntity());
        platform->fSetEnumValue(tLevelLogic::cEnumBuildSite, 0);
        tBuildSiteLogic* pad = new tBuildSiteLogic();
        platform->fAcquireLogic(pad);
        platform->fAttachAndSpawn(site.fGetRawPtr());
        mTurrets.push_back(site);
        if (!mLevel->fRegisterBuildSite(site.fGetRawPtr(), 1))
        {
            ADD_FAILURE() << "the level takes no build site";
            return nullptr;
        }
        return pad;
    }

    std::vector<u32> fRunLists(const Ekr::tLogic& logic)
    {
        std::vector<u32> lists;
        for (u32 i = 0; i < Ekr::cRunListCount; ++i)
        {
            if (logic.fRunListSlot(i) != Ekr::tLogic::cNotInList)
            {
                lists.push_back(i);
            }
        }
        return lists;
    }

    // A turret that records the logic events its entity receives.
    struct tRecordingTurret : tTurretLogic
    {
        bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
        {
            mEvents.push_back(event.mId);
            return tTurretLogic::fHandleLogicEvent(event);
        }
        std::vector<u32> mEvents;
    };

    tLevelLogic* mLevel = nullptr;
    tFakeUnitServices mUnitHost;
    Ekr::tRefCounterPtr<tWeaponDesc> mWeaponDesc = tWeaponDesc::fCreate();
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mTurrets;
    std::vector<s32> mShots;
    tFakeWeaponShotServices mShotHooks;
    tFakeTurretServices mTurretHost;
    std::vector<u32> mAudio;
    std::vector<std::pair<s32, bool>> mTutorials;
    u32 mMenuRefreshes = 0;
    tPlayerPtr mPlayer{new tPlayer()};
};

// Logic ------------------------------------------------------------------------------------------

// Alternate fire starting and ending reaches every item the turret's equipment has spawned; an
// item not spawned is passed over, and other events stay with the turret.
TEST_F(Turret, AlternateFireReachesTheSpawnedEquipment)
{
    struct tRecorder : Ekr::tLogic
    {
        bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
        {
            mEvents->push_back(event.mId);
            return true;
        }
        std::vector<u32>* mEvents = nullptr;
    };
    tTurretLogic* turret = fTurret("GUN");
    std::vector<u32> first;
    std::vector<u32> second;
    EquipmentManager& equipment = turret->fEquipment();
    for (std::vector<u32>* events : {&first, static_cast<std::vector<u32>*>(nullptr), &second})
    {
        EquipmentManagerItem item;
        item.mAnchorName = Ekr::tStringPtr("prop_0");
        equipment.fAddItem(item);
        if (events != nullptr)
        {
            Ekr::tRefCounterPtr<Ekr::tEntity> spawned(new Ekr::tEntity());
            tRecorder* recorder = new tRecorder();
            recorder->mEvents = events;
            spawned->fAcquireLogic(recorder);
            equipment.fItem(equipment.fItemCount() - 1)->mSpawned = spawned;
        }
    }
    ASSERT_EQ(equipment.fItemCount(), 3u);
    turret->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_ALT_FIRE_BEGIN));
    turret->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_TARGET_ACQUIRED));
    turret->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_ALT_FIRE_END));
    const std::vector<u32> expected{GAME_EVENT_ALT_FIRE_BEGIN, GAME_EVENT_ALT_FIRE_END};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
}

TEST_F(Turret, WithoutAStationItSpawnsShowsNoTargetLinesAndTellsItsCrewAmmoZero)
{
    tTurretLogic* turret = fTurret("GUN");
    EXPECT_EQ(turret->fWeaponStationCount(), 0u);
    std::ostringstream text;
    turret->fDebugText(text);
    EXPECT_EQ(text.str().rfind("tTurretLogic:\n", 0), 0u);
    EXPECT_EQ(text.str().find("Target:"), std::string::npos);
    fVm().fRootTable().fBind("crew", turret->fCrewMotionParameters());
    EXPECT_EQ(fEval<s32>("crew.AmmoCount"), 0);
    EXPECT_FLOAT_EQ(fEval<f32>("crew.TimeScale"), 1.0f);
    EXPECT_FLOAT_EQ(fEval<f32>("crew.reloadTimeScale"), 1.0f);
    fRun("crew <- null;");

    // Only passenger seats join the crew.
    Ekr::tRefCounterPtr<Ekr::tEntity> box(new Ekr::tEntity());
    box->fAcquireLogic(new tUnitLogic());
    turret->fOnUpgradeChild(box.fGetRawPtr());
    turret->fOnUpgradeChild(nullptr);
    EXPECT_EQ(turret->fCrewCount(), 0u);
    Ekr::tRefCounterPtr<Ekr::tEntity> seat(new Ekr::tEntity());
    seat->fAcquireLogic(new tVehiclePassengerLogic());
    turret->fOnUpgradeChild(seat.fGetRawPtr());
    EXPECT_EQ(turret->fCrewCount(), 1u);
}

// A hit's damage flash reaches the turret's model in its animate step: the model turns red at
// once (its green falls) and is white again once the flash's quarter second is over.
TEST_F(Turret, TheDamageFlashTintsTheModelFrameByFrame)
{
    tTurretLogic* turret = fTurret("GUN");
    Ekr::Gfx::tRenderableEntity* model = new Ekr::Gfx::tRenderableEntity();
    model->fReparent(turret->fOwnerEntity());
    const Ekr::Math::tVec4f white(1.0f, 1.0f, 1.0f, 1.0f);
    const f32 dt = 1.0f / 30.0f;
    turret->fAnimateMT(dt);
    EXPECT_EQ(model->mTint, white);
    turret->fFlashDamageTint(1.0f);
    turret->fAnimateMT(dt);
    EXPECT_LT(model->mTint.y, 0.5f) << "the flash shows on the first frame";
    EXPECT_GT(model->mTint.x, model->mTint.y);
    for (int frame = 0; frame < 30; ++frame)
    {
        turret->fAnimateMT(dt);
    }
    EXPECT_EQ(model->mTint, white);
}

// A spawned turret's orient tracks turn it at the rate in column 29 of its row: none when the
// cell is empty.
TEST_F(Turret, TheTurnRateIsColumn29OfTheRowAndNoneWhenEmpty)
{
    EXPECT_EQ(fTurret("GUN")->fTableTurnRate(), 0.0f);
    EXPECT_EQ(fTurret("ARC")->fTableTurnRate(), 4.0f);
}

TEST_F(Turret, PausingLeavesExactlyItsSixRunListsAndResumingRejoinsThem)
{
    tTurretLogic* turret = fTurret("GUN");
    const std::vector<u32> all{0, 1, 4, 6, 8, 10};
    EXPECT_EQ(fRunLists(*turret), all);
    turret->fOnPause(1);
    EXPECT_EQ(fRunLists(*turret), std::vector<u32>{});
    turret->fOnPause(0);
    EXPECT_EQ(fRunLists(*turret), all);
}

TEST_F(Turret, ALevelTurretSnapsOntoALargeBuildSiteNearerThanOnePointFive)
{
    tBuildSiteLogic* pad = fLargeSite();
    ASSERT_NE(pad, nullptr);

    tTurretLogic* near = fTurret("GUN", {1.49f, 0.0f, 0.0f});
    EXPECT_EQ(near->fCreationType(), tUnitLogic::cCreationFromBuildSite);
    EXPECT_EQ(near->fOwnerEntity()->fParent(), pad->fOwnerEntity());
    EXPECT_EQ(pad->fTurret(), near->fOwnerEntity());
    near->fOwnerEntity()->fDelete();
    mSceneGraph->fTick(0.0f);
    EXPECT_EQ(pad->fTurret(), nullptr) << "a deleted turret leaves its site";

    tTurretLogic* far = fTurret("GUN", {1.5f, 0.0f, 0.0f});
    EXPECT_EQ(far->fCreationType(), tUnitLogic::cCreationFromLevel);
    EXPECT_EQ(far->fOwnerEntity()->fParent(), &mSceneGraph->fRootEntity());
}

TEST_F(Turret, KeyFrameFireTakesTheMuzzleItsParameterNamesAndNoneOtherwise)
{
    tTurretLogic* turret = fTurret("GUN", {}, nullptr, 1);
    tWeapon* weapon = turret->fWeapon0();
    ASSERT_NE(weapon, nullptr);
    weapon->fSetAmmoCount(10);
    const auto fire = [&](const char* parameter)
    {
        Ekr::Anim::tKeyFrameEvent key;
        key.mType = tTurretLogic::cKeyFrameFire;
        key.mTag = tStringPtr(parameter);
        turret->fHandleLogicEvent(
            Ekr::tLogicEvent(GAME_EVENT_ANIMATION, new Ekr::tKeyFrameEventContext(key)));
    };
    // -2 is a shot without a target record; "x" and "7" (past the three muzzles) name no muzzle.
    for (const char* parameter : {"2", "", "x", "7", "0"})
    {
        fire(parameter);
    }
    EXPECT_EQ(mShots, (std::vector<s32>{2, -2, -2, -2, 0}));
}

TEST_F(Turret, TheDeleteCallbackIsCalledUnlessNullAndReleasedEitherWay)
{
    ASSERT_TRUE(fRun("calls <- 0; function OnGone() { ::calls += 1; }"));
    // Held here, since the entity lets go of its logic when it is deleted.
    const Ekr::tRefCounterPtr<tTurretLogic> called(fTurret("GUN"));
    called->fSetDeleteCallback(fVm().fRootTable().fGetSlot("OnGone"));
    called->fOwnerEntity()->fDelete();
    mSceneGraph->fTick(0.0f);
    EXPECT_EQ(fEval<s32>("calls"), 1);
    EXPECT_TRUE(called->fDeleteCallback().fIsNull());
    tTurretLogic* none = fTurret("GUN");
    none->fSetDeleteCallback(Ekr::tScriptObject());
    none->fOwnerEntity()->fDelete();
    mSceneGraph->fTick(0.0f);
    EXPECT_EQ(fEval<s32>("calls"), 1);
}

TEST_F(Turret, TheQuickSaveRecordRoundTripsAndRefusesLyingText)
{
    tTurretSaveRecord::fRegisterLoadInPlace();
    tTurretLogic* turret = fTurret("GUN", {3.0f, 0.0f, 4.0f});
    const tUnitSaveStatePtr state = turret->fCreateSaveState(true);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->fClassId(), 640227524u);
    EXPECT_EQ(state->fSize(), 76u);
    Ekr::tBinaryStream writer;
    ASSERT_TRUE(state->fSerialize(writer));
    const std::vector<Ekr::u8> bytes(writer.fBuffer().fBegin(), writer.fBuffer().fEnd());
    // Unit id "GUN" (4 + 3), "USA" (4 + 3), three bytes, twelve floats.
    ASSERT_EQ(bytes.size(), 7u + 7u + 3u + 48u);
    const tUnitSaveStatePtr read = tUnitSaveState::fCreate(tTurretSaveRecord::cClassId);
    ASSERT_TRUE(read);
    Ekr::tBinaryStream reader(bytes.data(), static_cast<u32>(bytes.size()));
    ASSERT_TRUE(read->fSerialize(reader));
    const auto& record = static_cast<const tTurretSaveRecord&>(*read);
    EXPECT_EQ(record.mUnitId, tStringPtr("GUN"));
    EXPECT_EQ(record.mFacingStep, 255);
    EXPECT_FLOAT_EQ(record.mTransform.fTranslation().z, 4.0f);
    // A text length past the bytes, and a cut record, are refused.
    std::vector<Ekr::u8> lying = bytes;
    lying[0] = 0xFF;
    Ekr::tBinaryStream lyingReader(lying.data(), static_cast<u32>(lying.size()));
    EXPECT_FALSE(read->fSerialize(lyingReader));
    Ekr::tBinaryStream cut(bytes.data(), static_cast<u32>(bytes.size() - 1));
    EXPECT_FALSE(read->fSerialize(cut));
    // Ghosts make none.
    turret->fSetCreationType(tUnitLogic::cCreationGhost);
    EXPECT_FALSE(turret->fCreateSaveState(true));
}

// Aiming -----------------------------------------------------------------------------------------

TEST_F(Turret, TheBaseIsTheFirstMountOrSiteOnTheWayUp)
{
    // A build site below a vehicle: the walk stops at the site, so the turret stands on the level.
    Ekr::tRefCounterPtr<Ekr::tEntity> truck(new Ekr::tEntity());
    tVehicleLogic* vehicle = new tVehicleLogic();
    truck->fAcquireLogic(vehicle);
    truck->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    Ekr::tRefCounterPtr<Ekr::tEntity> pad(new Ekr::tEntity());
    pad->fAcquireLogic(new tBuildSiteLogic());
    pad->fAttachAndSpawn(truck.fGetRawPtr());
    tTurretLogic* onSite = fTurret("GUN", {}, pad.fGetRawPtr());
    EXPECT_FALSE(onSite->fOnVehicle());
    EXPECT_EQ(onSite->fBaseEntity(), mLevel->fOwnerEntity());
    // Straight on the vehicle it rides the vehicle.
    tTurretLogic* onTruck = fTurret("GUN", {}, truck.fGetRawPtr());
    EXPECT_TRUE(onTruck->fOnVehicle());
    EXPECT_EQ(onTruck->fBaseEntity(), truck.fGetRawPtr());
}

// A vehicle turning about the y axis at 2 rad/s: its velocity at (x, y, z) is (2z, 0, -2x).
class tTurningVehicle : public tVehicleLogic
{
public:
    tVec3f fVelocityAtPoint(const tVec3f& point) const override
    {
        return tVec3f(2.0f * point.z, 0.0f, -2.0f * point.x);
    }
};

// The think step hands every bank of a turret on a vehicle the vehicle's velocity at each
// weapon's muzzle: a turret 3 to the side of the turning truck's centre moves at (0, 0, -6), in
// both banks; a turret on the level keeps none.
TEST_F(Turret, ATurretOnAVehicleGivesItsBanksTheVehiclesVelocity)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> truck(new Ekr::tEntity());
    truck->fAcquireLogic(new tTurningVehicle());
    truck->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    tTurretLogic* onTruck = fTurret("GUN", {3.0f, 0.0f, 0.0f}, truck.fGetRawPtr());
    tTurretLogic* onLevel = fTurret("GUN", {3.0f, 0.0f, 0.0f});
    ASSERT_TRUE(onTruck->fOnVehicle());
    // Weapons made on the spawned turrets stand at their entities.
    for (u32 b = 0; b < 2; ++b)
    {
        ASSERT_NE(onTruck->fWeaponStation(0)->fEnsureBank(b)->fAddWeapon(*mWeaponDesc, tStringPtr(""), false),
                  nullptr);
    }
    ASSERT_NE(onLevel->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*mWeaponDesc, tStringPtr(""), false),
              nullptr);
    onTruck->fThinkST(0.1f);
    onLevel->fThinkST(0.1f);
    for (u32 b = 0; b < 2; ++b)
    {
        tWeaponBank* const bank = onTruck->fWeaponStation(0)->fBankPtr(b);
        const tVec3f carried = bank->fWeaponPtr(bank->fWeaponCount() - 1)->fCarrierVelocity();
        EXPECT_NEAR(carried.x, 0.0f, 1e-5f) << b;
        EXPECT_NEAR(carried.z, -6.0f, 1e-5f) << b;
    }
    tWeaponBank* const still = onLevel->fWeaponStation(0)->fBankPtr(0);
    EXPECT_EQ(still->fWeaponPtr(still->fWeaponCount() - 1)->fCarrierVelocity(), tVec3f(0.0f, 0.0f, 0.0f));
}

TEST_F(Turret, FacingIsClampedToTheConeAndAZeroRequestGivesZ)
{
    // 0.8 rad off the axis with a half-angle of 0.5: exactly on the edge, in the same plane.
    const tVec3f axis(0.0f, 0.0f, 1.0f);
    const tVec3f dir(std::sin(0.8f), 0.0f, std::cos(0.8f));
    const tVec3f clamped = tTurretLogic::fClampToCone(axis, 0.5f, dir);
    EXPECT_NEAR(std::acos(clamped.fDot(axis)), 0.5f, 1e-5f);
    EXPECT_NEAR(clamped.y, 0.0f, 1e-6f);
    EXPECT_GT(clamped.x, 0.0f);
    const tVec3f inside(std::sin(0.3f), 0.0f, std::cos(0.3f));
    EXPECT_EQ(tTurretLogic::fClampToCone(axis, 0.5f, inside).x, inside.x);

    // A turret whose idle target is where it stands asks for the Z axis.
    tTurretLogic* turret = fTurret("GUN", {2.0f, 0.0f, 2.0f});
    Ekr::tRefCounterPtr<Ekr::tEntity> target(new Ekr::tEntity());
    target->fMoveTo(tVec3f(2.0f, 0.0f, 2.0f));
    turret->fSetIdleTarget(target.fGetRawPtr());
    const tVec3f facing = turret->fComputeFacing();
    EXPECT_EQ(facing.z, 1.0f);
    EXPECT_EQ(facing.x, 0.0f);

    // ARC turns in 0.5 rad steps: its facing keeps within the cone around its constraint axis.
    tTurretLogic* arc = fTurret("ARC", {0.0f, 0.0f, 0.0f}, nullptr, 1);
    ASSERT_NE(arc->fFacingIndex(), -1);
    EXPECT_NEAR(arc->fFacingStepAngle(), 0.5f, 1e-6f);
    target->fMoveTo(tVec3f(-10.0f, 0.0f, 0.0f));
    arc->fSetIdleTarget(target.fGetRawPtr());
    EXPECT_NEAR(std::acos(arc->fComputeFacing().fDot(arc->fFacingDir())), 0.5f, 1e-4f);
    // Its gun aims within that step of the facing: a point 0.6 rad off it is out of reach.
    const tWeapon* gun = arc->fWeapon0();
    ASSERT_NE(gun, nullptr);
    EXPECT_TRUE(gun->fAimConeSet());
    const tVec3f coneAxis = gun->fAimConeAxis();
    const tVec3f world = arc->fLocalToWorldDir(arc->fFacingDir());
    EXPECT_NEAR(coneAxis.fDot(world) / world.fLength(), 1.0f, 1e-5f);
    const tVec3f at = arc->fOwnerEntity()->fGetPosition();
    const f32 base = std::atan2(coneAxis.x, coneAxis.z);
    EXPECT_FALSE(gun->fInReachRing(at + tVec3f(std::sin(base + 0.6f), 0.0f, std::cos(base + 0.6f)) * 5.0f));
}

TEST_F(Turret, TheFlipSpringAndTheSpinFollowTheirRates)
{
    // From 1.0 toward 0 with b 0.12, e 0.23, T 0.1 at 30 frames a second.
    tTurretLogic::tFlipLerp flip{1.0f, 0.12f, 0.23f, 0.1f, 0.0f};
    const f32 dt = 1.0f / 30.0f;
    flip.fStep(0.0f, dt);
    EXPECT_NEAR(flip.mValue, 0.88f, 1e-6f) << "the first step takes 12 %";
    for (s32 i = 0; i < 3; ++i)
    {
        flip.fStep(0.0f, dt);
    }
    const f32 before = flip.mValue;
    flip.fStep(0.0f, dt);
    EXPECT_NEAR(flip.mValue, before * 0.77f, 1e-6f) << "after 0.1 s each step takes 23 %";

    // A tenth of a second past the ramp leaves 0.77^3 = 0.456533 of the way at every frame step
    // (three thirtieths take 23 % each).
    for (const s32 frames : {2, 3, 6, 12})
    {
        tTurretLogic::tFlipLerp tenth{1.0f, 0.12f, 0.23f, 0.1f, 0.1f};
        for (s32 i = 0; i < frames; ++i)
        {
            tenth.fStep(0.0f, 0.1f / static_cast<f32>(frames));
        }
        EXPECT_NEAR(tenth.mValue, 0.456533f, 1e-5f) << frames << " frames";
    }

    // A turret rising after construction ends its flip on the first step below 0.01.
    tTurretLogic* turret = fTurret("GUN");
    turret->fBeginConstruction(nullptr);
    turret->fUpgradeFinished();
    ASSERT_TRUE(turret->fFlipping());
    s32 steps = 0;
    f32 last = 1.0f;
    while (turret->fFlipping() && steps < 1000)
    {
        last = turret->fFlipLerp().mValue;
        turret->fMoveST(dt);
        ++steps;
    }
    EXPECT_FALSE(turret->fFlipping());
    EXPECT_GE(last, 0.01f);
    EXPECT_LT(turret->fFlipLerp().mValue, 0.01f);

    // Spin: 7 rad/s^2 up to 10 rad/s (10/7 s), 9 rad/s^2 down (10/9 s).
    f32 v = 0.0f;
    const f32 up = 10.0f / 7.0f / 100.0f;
    for (s32 i = 0; i < 100; ++i)
    {
        v = tTurretLogic::fStepSpinVelocity(v, true, up);
    }
    EXPECT_NEAR(v, 10.0f, 1e-4f);
    EXPECT_EQ(tTurretLogic::fStepSpinVelocity(v, true, 0.1f), 10.0f);
    const f32 down = 10.0f / 9.0f / 100.0f;
    for (s32 i = 0; i < 99; ++i)
    {
        v = tTurretLogic::fStepSpinVelocity(v, false, down);
    }
    EXPECT_GT(v, 0.0f);
    v = tTurretLogic::fStepSpinVelocity(v, false, down);
    v = tTurretLogic::fStepSpinVelocity(v, false, down);
    EXPECT_EQ(v, 0.0f);
}

// Goals ------------------------------------------------------------------------------------------

class TurretGoal : public Turret
{
protected:
    void SetUp() override
    {
        Turret::SetUp();
        mTurret = static_cast<tRecordingTurret*>(fTurret("GUN", {}, nullptr, 1, 1, new tRecordingTurret()));
    }
    // Runs the goal's activation and processes it for the seconds in steps of dt.
    template <typename tGoalClass>
    tGoalClass& fStart(tGoalClass& goal)
    {
        goal.fOnInsertion(mTurret);
        goal.fOnActivate();
        return goal;
    }
    void fProcess(Ekr::AI::tEkrAIGoal& goal, f32 seconds, f32 dt)
    {
        const Ekr::AI::tGoalRef self;
        for (f32 t = 0.0f; t < seconds - 1e-4f; t += dt)
        {
            goal.fOnProcess(self, dt);
        }
    }
    bool fSent(u32 id) const
    {
        return std::find(mTurret->mEvents.begin(), mTurret->mEvents.end(), id) != mTurret->mEvents.end();
    }

    // Arms weapon 0 and runs a spinning-up continuous-fire goal of a 2 s timer for 0.5 s.
    tWeapon* fSpinUp(tTurretContinuousFireGoal& goal)
    {
        tWeapon* weapon = mTurret->fWeapon0();
        weapon->fSetAmmoCount(10);
        weapon->fSetAIFireOverride(true);
        goal.mSpinningUp = 1;
        goal.fSetOneShotTimer(2.0f);
        fStart(goal);
        fProcess(goal, 0.5f, 0.25f);
        return weapon;
    }
    // Updates the weapon for the frames of 1/32 s and answers the frames it shot in.
    std::vector<int> fShotFrames(tWeapon& weapon, int frames)
    {
        std::vector<int> shotFrames;
        for (int frame = 0; frame < frames; ++frame)
        {
            const size_t before = mShots.size();
            weapon.fUpdate(1.0f / 32.0f);
            if (mShots.size() != before)
            {
                shotFrames.push_back(frame);
            }
        }
        return shotFrames;
    }

    tRecordingTurret* mTurret = nullptr;
};

TEST_F(TurretGoal, ContinuousFireSpinningUpScalesTheFireRateByProgress)
{
    tTurretContinuousFireGoal goal;
    tWeapon* weapon = fSpinUp(goal);
    EXPECT_TRUE(goal.fStillShouldFire());
    EXPECT_FALSE(goal.fIsCompleted());
    EXPECT_NEAR(weapon->fFireRateScale(), 0.25f, 1e-6f);
    // Without the ramp the activation puts the full rate back.
    tTurretContinuousFireGoal plain;
    fStart(plain);
    EXPECT_EQ(weapon->fFireRateScale(), 1.0f);
}

TEST_F(TurretGoal, TheSpinUpScaleStretchesTheIntervalBetweenShots)
{
    // A continuous gun of interval 1/8 s: at the full rate a shot every 4 frames of 1/32 s.
    mWeaponDesc->mContinuousFire = 1;
    mWeaponDesc->mFireInterval = 0.125f;
    mTurret = static_cast<tRecordingTurret*>(fTurret("GUN", {}, nullptr, 1, 1, new tRecordingTurret()));
    tTurretContinuousFireGoal goal;
    tWeapon* weapon = fSpinUp(goal);
    ASSERT_NEAR(weapon->fFireRateScale(), 0.25f, 1e-6f);
    // The accumulator grows by 0.25 x 0.25 x dt = 1/512 s a frame: 64 frames (2 s) between shots.
    ASSERT_TRUE(weapon->fBeginFire(nullptr, false));
    std::vector<int> shotFrames = fShotFrames(*weapon, 160);
    ASSERT_EQ(shotFrames.size(), 3u) << "frames 0, 64 and 128";
    EXPECT_EQ(shotFrames[0], 0) << "the first shot is immediate";
    EXPECT_NEAR(shotFrames[1] - shotFrames[0], 64, 1);
    EXPECT_NEAR(shotFrames[2] - shotFrames[1], 64, 1);
    // Back at the full rate the interval is 4 frames again.
    tTurretContinuousFireGoal plain;
    fStart(plain);
    ASSERT_EQ(weapon->fFireRateScale(), 1.0f);
    shotFrames = fShotFrames(*weapon, 16);
    ASSERT_GE(shotFrames.size(), 3u);
    EXPECT_EQ(shotFrames[2] - shotFrames[1], 4);
    weapon->fEndFire();
}

TEST_F(TurretGoal, OneShotWithNoWeaponReadyCompletesWithoutFiring)
{
    tTurretOneShotFireGoal goal;
    fStart(goal);
    EXPECT_TRUE(goal.fIsCompleted());
    EXPECT_TRUE(mShots.empty());
}

TEST_F(TurretGoal, WhileFlippingNothingFiresOrReloads)
{
    // An empty clip with rounds in the pool: the bank needs a reload the whole time.
    tWeapon* weapon = mTurret->fWeapon0();
    weapon->fSetAmmoCount(0);
    weapon->fSetPool(10.0f);
    weapon->fSetAIFireOverride(true);
    ASSERT_TRUE(mTurret->fBank0()->fNeedsReload());
    mTurret->fBeginConstruction(nullptr);
    ASSERT_TRUE(mTurret->fFlipping());
    EXPECT_FALSE(mTurret->fStillShouldFire());
    EXPECT_FALSE(mTurret->fAICanAct());
    tTurretIdleGoal idle;
    fStart(idle);
    fProcess(idle, 0.5f, 0.1f);
    tTurretContinuousFireGoal fire;
    fStart(fire);
    fProcess(fire, 0.5f, 0.1f);
    EXPECT_FALSE(fire.fStillShouldFire());
    EXPECT_FALSE(fSent(GAME_EVENT_USER_FIRE_BEGIN));
    EXPECT_FALSE(fSent(GAME_EVENT_RELOAD_START));
    EXPECT_TRUE(mShots.empty());
    // Risen, the empty clip asks for a reload.
    mTurret->fUpgradeFinished();
    for (s32 i = 0; i < 200 && mTurret->fFlipping(); ++i)
    {
        mTurret->fMoveST(1.0f / 30.0f);
    }
    fProcess(idle, 0.1f, 0.1f);
    EXPECT_TRUE(fSent(GAME_EVENT_RELOAD_START));
}

TEST_F(TurretGoal, IdleSendsTargetAcquiredAndTheSingleBankUseGoalNoAltFire)
{
    tTurretIdleGoal idle;
    fStart(idle);
    fProcess(idle, 0.1f, 0.1f);
    EXPECT_FALSE(fSent(6u));
    mTurret->fWeapon0()->fSetCurrentTarget(mLevel);
    fProcess(idle, 0.1f, 0.1f);
    EXPECT_TRUE(fSent(6u)) << "GAME_EVENT_TARGET_ACQUIRED";

    // A single bank under a player's control sends no alternative fire; without a user and
    // without targets the use goal says the target is lost.
    mTurret->fAddUser(mPlayer.fGetRawPtr());
    tTurretUseGoal use;
    fStart(use);
    fProcess(use, 0.2f, 0.1f);
    EXPECT_FALSE(fSent(GAME_EVENT_ALT_FIRE_BEGIN));
    EXPECT_FALSE(fSent(GAME_EVENT_ALT_FIRE_END));
    mTurret->fRemoveUser(mPlayer.fGetRawPtr());
    mTurret->fWeapon0()->fClearCurrentTarget();
    fProcess(use, 0.1f, 0.1f);
    EXPECT_TRUE(fSent(GAME_EVENT_TARGET_LOST));
}

// A local user's trigger reaches the turret's gun: station 0 goes to the first user's player,
// the targeting goal has bank 0 read the trigger in input set 2, and a press fires and tells
// the turret while a held or open trigger fires nothing more; the last user leaving hands the
// guns back to the AI.
TEST_F(TurretGoal, AUsersTriggerFiresBankZeroThroughItsInput)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const Ekr::tRefCounterPtr<Ekr::tGamepad> pad(new Ekr::tGamepad(nullptr, 2));
    pad->fSetConnected(true);
    ASSERT_TRUE(user->fBindGamepad(pad.fGetRawPtr()));
    const tPlayerPtr driver(new tPlayer(user));
    driver->fGameController().fSetGamepadBinding(tTurretLogic::cUserInputSet,
                                                 tWeaponBank::cDefaultTriggerButton, 1);
    tWeapon* weapon = mTurret->fWeapon0();
    mTurret->fAddUser(driver.fGetRawPtr());
    weapon->fSetAmmoCount(10); // after the hand-over, which cuts the clip to the player's
    ASSERT_TRUE(driver->fIsLocalUser());
    EXPECT_EQ(mTurret->fStation0()->fPlayer(), driver.fGetRawPtr());
    EXPECT_EQ(weapon->fPlayer(), driver.fGetRawPtr());

    const auto fTrigger = [&](bool before, bool now)
    {
        Ekr::tGamepadState state;
        state.mButtons = before ? 1u : 0u;
        pad->fPushState(state);
        state.mButtons = now ? 1u : 0u;
        pad->fPushState(state);
        mTurret->mEvents.clear();
        tTurretTargetingGoal targeting;
        fStart(targeting);
        return fSent(GAME_EVENT_USER_FIRE_BEGIN);
    };
    EXPECT_FALSE(fTrigger(false, false));
    EXPECT_FALSE(weapon->fFiring()) << "no press, no fire";
    EXPECT_TRUE(fTrigger(false, true));
    EXPECT_TRUE(weapon->fFiring()) << "the press began bank 0's fire";
    EXPECT_FALSE(fTrigger(true, true)) << "holding is no new press";

    // Under the level's fire lockout a driven turret neither begins fire nor should go on.
    weapon->fEndFire();
    tFakeTurretServices host(tFakeTurretServices::cOverInstalled);
    host.mFireLockout = [] { return true; };
    host.mFireHeld = [](tPlayer&) { return true; };
    EXPECT_FALSE(fTrigger(false, true));
    EXPECT_FALSE(weapon->fFiring());
    EXPECT_FALSE(mTurret->fStillShouldFire());
    host.mFireLockout = nullptr;
    EXPECT_TRUE(mTurret->fStillShouldFire()) << "the held button fires once the lockout ends";
    host.mFireHeld = nullptr;

    mTurret->fRemoveUser(driver.fGetRawPtr());
    EXPECT_EQ(mTurret->fStation0()->fPlayer(), nullptr);
    EXPECT_EQ(weapon->fPlayer(), nullptr);
    user->fBindGamepad(nullptr);
}

// The control goal runs a local driver's control: a press of the next facing-step button turns
// ARC (0.5 rad steps) one step and restarts the aim blend, which at 2.0 a second is back at 1
// after 0.5 s; a press in between is ignored, as is every press while the yaw adjustment is
// disabled; the previous-step button turns back. The driver's session counts the time used.
TEST_F(TurretGoal, TheDriversFacingButtonsTurnTheTurretOneStepAtATime)
{
    tRecordingTurret* arc =
        static_cast<tRecordingTurret*>(fTurret("ARC", {}, nullptr, 1, 1, new tRecordingTurret()));
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const Ekr::tRefCounterPtr<Ekr::tGamepad> pad(new Ekr::tGamepad(nullptr, 2));
    pad->fSetConnected(true);
    ASSERT_TRUE(user->fBindGamepad(pad.fGetRawPtr()));
    const tPlayerPtr driver(new tPlayer(user));
    driver->fGameController().fSetGamepadBinding(tTurretLogic::cUserInputSet, tTurretLogic::cInputNextFacing,
                                                 1);
    driver->fGameController().fSetGamepadBinding(tTurretLogic::cUserInputSet,
                                                 tTurretLogic::cInputPreviousFacing, 2);
    arc->fAddUser(driver.fGetRawPtr());
    arc->fStepAimBlend(1.0f); // the spawn's initial turn is done
    const auto fPress = [&pad](Ekr::u32 buttons)
    {
        Ekr::tGamepadState state;
        pad->fPushState(state);
        state.mButtons = buttons;
        pad->fPushState(state);
    };
    const auto fRelease = [&pad]
    {
        Ekr::tGamepadState state;
        pad->fPushState(state);
        pad->fPushState(state);
    };
    tTurretControlGoal control;
    control.fOnInsertion(arc);
    control.fOnActivate();
    const s32 start = arc->fFacingIndex();
    const s32 steps = 13; // 2 pi / 0.5 rounded
    fPress(1);
    fProcess(control, 0.1f, 0.1f);
    EXPECT_EQ(arc->fFacingIndex(), (start + 1) % steps);
    EXPECT_FLOAT_EQ(arc->fAimBlend(), 0.2f) << "restarted, then 0.1 s of its return";
    fPress(1);
    fProcess(control, 0.1f, 0.1f);
    EXPECT_EQ(arc->fFacingIndex(), (start + 1) % steps) << "the last turn is still blending";
    fRelease();
    fProcess(control, 0.3f, 0.1f);
    EXPECT_FLOAT_EQ(arc->fAimBlend(), 1.0f);
    fPress(2);
    fProcess(control, 0.1f, 0.1f);
    EXPECT_EQ(arc->fFacingIndex(), start);
    fRelease();
    fProcess(control, 0.5f, 0.1f);
    arc->mDisableYawConstraintAdjust = true;
    fPress(1);
    fProcess(control, 0.1f, 0.1f);
    EXPECT_EQ(arc->fFacingIndex(), start);
    EXPECT_NEAR(driver->fStats().fStat(tStringPtr("SESSION_STATS_TIME_USING_TURRETS")), 1.2f, 1e-4f);
    arc->fRemoveUser(driver.fGetRawPtr());
    user->fBindGamepad(nullptr);
}

// Under a driver the control goal keeps weapon 0's overcharge on while his overcharge runs (its
// start cancels a reload); without a user it is off.
TEST_F(TurretGoal, TheOverchargeFollowsTheDriversAndEndsWithoutHim)
{
    bool overcharged = false;
    tFakeTurretServices host(tFakeTurretServices::cOverInstalled);
    host.mOverchargeActive = [&overcharged](tPlayer&) { return overcharged; };
    const Ekr::tRefCounterPtr<tStateEventSyncComponent> net(new tStateEventSyncComponent(true));
    mTurret->fSetStateEvents(net);
    const tPlayerPtr driver(new tPlayer());
    mTurret->fAddUser(driver.fGetRawPtr());
    tTurretControlGoal control;
    fStart(control);
    fProcess(control, 0.1f, 0.1f);
    EXPECT_EQ(mTurret->fWeapon0()->fInstanceParams().mOvercharged, 0);
    EXPECT_TRUE(net->fQueued().empty()) << "no change, no record";
    overcharged = true;
    mTurret->mEvents.clear();
    fProcess(control, 0.1f, 0.1f);
    EXPECT_EQ(mTurret->fWeapon0()->fInstanceParams().mOvercharged, 1);
    EXPECT_TRUE(fSent(GAME_EVENT_CANCEL_RELOAD));
    mTurret->mEvents.clear();
    fProcess(control, 0.1f, 0.1f);
    EXPECT_FALSE(fSent(GAME_EVENT_CANCEL_RELOAD)) << "only when it starts";
    mTurret->fRemoveUser(driver.fGetRawPtr());
    fProcess(control, 0.1f, 0.1f);
    EXPECT_EQ(mTurret->fWeapon0()->fInstanceParams().mOvercharged, 0);
    // Each change queues one overcharge record (kind 3): bit 0 on, bit 1 off.
    const std::vector<tNetSyncComponent::tRecord> expected = {{3, 1}, {3, 2}};
    EXPECT_EQ(net->fTakeQueued(), expected);
    EXPECT_TRUE(net->fQueued().empty());
}

TEST_F(TurretGoal, OnlyThePeerWithAuthorityFiresTheTurretsAI)
{
    tWeapon* weapon = mTurret->fWeapon0();
    weapon->fSetAmmoCount(10);
    weapon->fSetAIFireOverride(true);
    mTurret->fSetStateEvents(
        Ekr::tRefCounterPtr<tStateEventSyncComponent>(new tStateEventSyncComponent(false)));
    EXPECT_FALSE(mTurret->fAICanAct());
    tTurretIdleGoal idle;
    fStart(idle);
    fProcess(idle, 0.2f, 0.1f);
    EXPECT_FALSE(fSent(GAME_EVENT_USER_FIRE_BEGIN));
    mTurret->fStateEventQueue()->fSetAuthority(true);
    fProcess(idle, 0.1f, 0.1f);
    EXPECT_TRUE(fSent(GAME_EVENT_USER_FIRE_BEGIN));
    // Under a player's control the first user's machine acts: a user of another machine does not.
    const tPlayerPtr remote(new tPlayer());
    mTurret->fAddUser(remote.fGetRawPtr());
    EXPECT_FALSE(mTurret->fAICanAct());
    mTurret->fRemoveUser(remote.fGetRawPtr());
    const tPlayerPtr local(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    mTurret->fAddUser(local.fGetRawPtr());
    EXPECT_TRUE(mTurret->fAICanAct());
    mTurret->fRemoveUser(local.fGetRawPtr());
}

// Of two users the session's local primary player drives, else the first; the turret powers up
// faster (Gameplay_Weapon_Turret_PowerUpSpeedUp) while its driver's overcharge runs.
TEST_F(Turret, ThePrimaryPlayerDrivesAndItsOverchargeSpeedsThePowerUp)
{
    tTurretLogic* turret = fTurret("GUN");
    const tPlayerPtr first(new tPlayer());
    const tPlayerPtr primary(new tPlayer());
    tFakeTurretServices host(tFakeTurretServices::cOverInstalled);
    tPlayer* sessionPrimary = nullptr;
    host.mLocalPrimaryPlayer = [&] { return sessionPrimary; };
    host.mOverchargeActive = [](tPlayer& player) { return player.fOverchargeActive(); };
    turret->fAddUser(first.fGetRawPtr());
    turret->fAddUser(primary.fGetRawPtr());
    EXPECT_EQ(turret->fFirstUserPlayer(), first.fGetRawPtr()) << "no primary player: the first";
    sessionPrimary = primary.fGetRawPtr();
    EXPECT_EQ(turret->fFirstUserPlayer(), primary.fGetRawPtr());

    const Ekr::tScopedDevVar speedUp("Gameplay_Weapon_Turret_PowerUpSpeedUp", "2.5");
    EXPECT_FLOAT_EQ(turret->fPowerUpTimeScale(), 1.0f);
    first->fSetOverchargeActive(true);
    EXPECT_FLOAT_EQ(turret->fPowerUpTimeScale(), 1.0f) << "only the driver's overcharge counts";
    primary->fSetOverchargeActive(true);
    EXPECT_FLOAT_EQ(turret->fPowerUpTimeScale(), 2.5f);
    turret->fEndAllUse();
}

// A player's radial menu of the turret comes from the menu script for the player's controller,
// and its set-up is told the turret and the player.
TEST_F(Turret, TheRadialMenuIsSetUpWithTheTurretAndThePlayer)
{
    tTurretLogic* turret = fTurret("GUN");
    Gui::tRadialMenuPtr menu;
    turret->fCreateMenu(menu, *mPlayer);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->fCallText(), "DefaultSetup(object,object)");
    EXPECT_EQ(menu->fController(), &mPlayer->fGameController());
    EXPECT_FALSE(menu->fScript()) << "no menu script is loaded here";
}

// Economy ----------------------------------------------------------------------------------------

TEST_F(Turret, ADestroyedTurretRefundsItsTeamAndCountsLossesAndKills)
{
    tTurretLogic* turret = fTurret("GUN");
    turret->fSetTeam(0);
    mPlayer->fSetTeam(0);
    turret->fPerkState()->fSetRefundFactor(0.5f);
    mPlayer->fSetMoney(0);
    turret->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_UNIT_DESTROYED));
    // No upgrade file: the invested value is 0, so nothing is refunded.
    EXPECT_EQ(mPlayer->fMoney(), 0);
    EXPECT_EQ(mPlayer->fStats().fStat(tStringPtr("SESSION_STATS_TURRETS_LOST")), 1.0f);
    mPlayer->fSetTeam(1);
    turret->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_UNIT_DESTROYED));
    EXPECT_EQ(mPlayer->fStats().fStat(tStringPtr("SESSION_STATS_TURRETS_DESTROYED")), 1.0f);
}

TEST_F(Turret, WithoutAnUpgradeTableEveryTrackIsMaxedAndConstructionStillRises)
{
    tTurretLogic* turret = fTurret("GUN");
    for (s32 track : {0, 1, 2, 3, -1})
    {
        EXPECT_TRUE(turret->fUpgradeMaxed(track)) << track;
        EXPECT_TRUE(turret->fUpgradeLocked(mPlayer.fGetRawPtr(), track)) << track;
        EXPECT_EQ(turret->fUpgradeCost(track), 0) << track;
        EXPECT_EQ(turret->fUpgradeName(track), tStringPtr("")) << track;
        EXPECT_TRUE(turret->fUpgradeIcon(track).fEmpty()) << track;
    }
    EXPECT_EQ(turret->fUpgradeDuration(), 1.0f);
    turret->fBeginConstruction(mPlayer.fGetRawPtr());
    EXPECT_TRUE(turret->fUpgrading());
    EXPECT_FALSE(turret->fTakesDamage());
    turret->fUpgradeFinished();
    EXPECT_FALSE(turret->fUpgrading());
    EXPECT_FALSE(turret->fConstructing());
    EXPECT_TRUE(turret->fFlipping());
    EXPECT_FALSE(turret->fFlipDown()) << "it rises";
    EXPECT_TRUE(turret->fTakesDamage());
}

class TurretUpgrades : public Turret
{
protected:
    void SetUp() override
    {
        Turret::SetUp();
        std::vector<Ekr::u8> image;
        std::string error;
        ASSERT_TRUE(Ekr::Tools::fCompileTableSource(cUpgradeSource, image, error)) << error;
        fWriteRaw("data/upgrades.tabb", std::string(image.begin(), image.end()));
        mFile = mDepot.fQueryLoadBlock(Ekr::fResourceIdFromPath(Ekr::tFilePathPtr("upgrades.tab")), this);
        mUpgradeHost.mHeroUpgrades = [this] {
            return std::vector<tTurretLogic::tHeroUpgrades>{{tStringPtr("USA"), 0, mFile}};
        };
    }
    void TearDown() override
    {
        mFile = Ekr::tResourcePtr();
        Turret::TearDown();
    }
    Ekr::tResourcePtr mFile;
    tFakeTurretServices mUpgradeHost{tFakeTurretServices::cOverInstalled};
};

TEST_F(TurretUpgrades, TracksCostAndTheLastStepOfTrackTwoFiresTheTutorialFlag)
{
    tTurretLogic* turret = fTurret("GUN");
    ASSERT_EQ(turret->fUpgradeRow(), 0);
    EXPECT_EQ(turret->fInvestedValue(), 100);
    EXPECT_EQ(turret->fUpgradeStepCount(2), 2);
    EXPECT_EQ(turret->fUpgradeCost(0), 50);
    EXPECT_EQ(turret->fUpgradeName(1), tStringPtr("Rate"));
    EXPECT_EQ(turret->fUpgradeCost(3), 0);

    // A refused purchase leaves the money and the turret as they were.
    mPlayer->fSetMoney(49);
    EXPECT_FALSE(turret->fTryToUpgrade(mPlayer.fGetRawPtr(), 0));
    EXPECT_EQ(mPlayer->fMoney(), 49);
    EXPECT_EQ(turret->fUpgradeStepCount(0), 1);
    EXPECT_FALSE(turret->fUpgrading());

    mPlayer->fSetMoney(1000);
    const auto buy = [&](s32 track)
    {
        ASSERT_TRUE(turret->fTryToUpgrade(mPlayer.fGetRawPtr(), track)) << track;
        EXPECT_TRUE(turret->fUpgrading());
        EXPECT_FALSE(turret->fTryToUpgrade(mPlayer.fGetRawPtr(), track == 0 ? 1 : 0)) << "one at a time";
        turret->fUpgradeFinished();
        EXPECT_FALSE(turret->fUpgrading());
    };
    buy(0);
    buy(1);
    buy(2);
    EXPECT_EQ(mPlayer->fMoney(), 1000 - 50 - 60 - 70);
    EXPECT_EQ(turret->fInvestedValue(), 100 + 50 + 60 + 70);
    buy(2);
    ASSERT_EQ(mTutorials.size(), 4u);
    EXPECT_EQ(mTutorials.back(), (std::pair<s32, bool>{tTurretLogic::cTutorialTurretUpgrade, true}));
    EXPECT_FALSE(mTutorials[2].second);
    EXPECT_EQ(turret->fUpgradeAppliedCount(2), 2);
    EXPECT_TRUE(turret->fUpgradeMaxed(2));
    // The hover panel sees the steps bought on each track.
    Ekr::s32 upgrades[3] = {};
    ASSERT_TRUE(turret->fHoverUnit().fTurretUpgrades(upgrades));
    EXPECT_EQ(upgrades[0], 1);
    EXPECT_EQ(upgrades[1], 1);
    EXPECT_EQ(upgrades[2], 2);
    EXPECT_TRUE(turret->fHoverUnit().fIsUsableNow());
}

TEST_F(Turret, RepairsRestoreByProgressRescueAtTenPercentAndSellingChecksFirst)
{
    EXPECT_FLOAT_EQ(tTurretLogic::fRepairHitPoints(0.25f, 0.5f, 25.0f, 100.0f), 62.5f);
    EXPECT_FLOAT_EQ(tTurretLogic::fRepairHitPoints(0.25f, 0.5f, 70.0f, 100.0f), 70.0f) << "never lowers";
    EXPECT_FLOAT_EQ(tTurretLogic::fRepairHitPoints(0.25f, 1.0f, 25.0f, 100.0f), 100.0f);

    tTurretLogic* turret = fTurret("GUN");
    ASSERT_FLOAT_EQ(turret->fMaxHitPoints(), 100.0f);
    EXPECT_FALSE(turret->fShouldRepair());
    mPlayer->fSetMoney(100);
    EXPECT_FALSE(turret->fRepair(mPlayer.fGetRawPtr())) << "nothing to repair";
    EXPECT_EQ(mPlayer->fMoney(), 100);

    const tStringPtr rescued("SESSION_STATS_RESCUED");
    for (const auto& [health, rescue] : {std::pair<f32, bool>{10.0f, true}, {10.01f, false}})
    {
        turret->fSetHitPoints(health);
        const f32 before = mPlayer->fStats().fStat(rescued);
        ASSERT_TRUE(turret->fRepair(mPlayer.fGetRawPtr())) << health;
        EXPECT_EQ(mPlayer->fStats().fStat(rescued) - before, rescue ? 1.0f : 0.0f) << health;
        EXPECT_EQ(mTutorials.back(), (std::pair<s32, bool>{tTurretLogic::cTutorialTurretRepair, rescue}));
        EXPECT_FALSE(turret->fTryToSell(mPlayer.fGetRawPtr())) << "not while repairing";
        turret->fRepairFinished();
        EXPECT_FLOAT_EQ(turret->fHitPoints(), 100.0f);
    }
    EXPECT_EQ(mPlayer->fMoney(), 100 - 30 - 30);

    // The repair goal: from 25 % it shows 62.5 % at half progress; a repair of duration 0
    // reports progress 0.
    turret->fSetHitPoints(25.0f);
    ASSERT_TRUE(turret->fRepair(mPlayer.fGetRawPtr()));
    tTurretRepairGoal repair;
    repair.fOnInsertion(turret);
    repair.fOnActivate();
    EXPECT_TRUE(turret->fSpinRequested());
    repair.fOnProcess(Ekr::AI::tGoalRef(), 2.5f);
    EXPECT_FLOAT_EQ(turret->fHitPoints(), 62.5f);
    repair.fOnSuspend();
    EXPECT_FALSE(turret->fRepairing());
    EXPECT_FALSE(turret->fSpinRequested());
    repair.fSetOneShotTimer(0.0f);
    EXPECT_EQ(repair.fProgress(), 0.0f);

    // Selling while disrupted fails and refreshes the menu; undisrupted it pays the sell value.
    turret->fSetDisrupted(true);
    const s32 money = mPlayer->fMoney();
    EXPECT_FALSE(turret->fTryToSell(mPlayer.fGetRawPtr()));
    EXPECT_EQ(mPlayer->fMoney(), money);
    EXPECT_EQ(mMenuRefreshes, 3u) << "two refusals while repairing, one while disrupted";
    turret->fSetDisrupted(false);
    EXPECT_TRUE(turret->fTryToSell(mPlayer.fGetRawPtr()));
    EXPECT_EQ(mPlayer->fMoney(), money + 40);
}

// Mobile turret ------------------------------------------------------------------------------------

TEST_F(Turret, AMobileTurretPitchesItsSeatsWeaponsToItsDriversCamera)
{
    Ekr::Math::tMat3f camera = Ekr::Math::tMat3f::cIdentity;
    bool hasCamera = true;
    const tFakeMobileTurretServices cameras(
        [&](s32, Ekr::Math::tMat3f& out)
        {
            out = camera;
            return hasCamera;
        });
    Ekr::tRefCounterPtr<Ekr::tEntity> truck(new Ekr::tEntity());
    tVehicleLogic* vehicle = new tVehicleLogic();
    truck->fAcquireLogic(vehicle);
    truck->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    Ekr::tRefCounterPtr<Ekr::tEntity> gun(new Ekr::tEntity());
    tMobileTurretLogic* mobile = new tMobileTurretLogic();
    gun->fAcquireLogic(mobile);
    gun->fAttachAndSpawn(truck.fGetRawPtr());
    // A second weapon on the seat with limits of its own: -5 to 60 degrees.
    const Ekr::tRefCounterPtr<tWeaponDesc> steepDesc = tWeaponDesc::fCreate();
    steepDesc->mMinPitch = -5.0f;
    steepDesc->mMaxPitch = 60.0f;
    const tWeaponPtr mine(new tWeapon(*mWeaponDesc, {}));
    const tWeaponPtr steep(new tWeapon(*steepDesc, {}));
    const tWeaponPtr other(new tWeapon(*mWeaponDesc, {}));
    tVehicleSeat seat;
    seat.mEntity.fReset(gun.fGetRawPtr());
    seat.mWeapons.push_back(mine);
    seat.mWeapons.push_back(steep);
    tVehicleSeat otherSeat;
    otherSeat.mEntity.fReset(truck.fGetRawPtr());
    otherSeat.mWeapons.push_back(other);
    vehicle->fSeats().push_back(seat);
    vehicle->fSeats().push_back(otherSeat);

    // Looking straight up asks 90 degrees, clamped by each weapon's own limit: 30 and 60.
    const f32 initial = mine->fPitch();
    const f32 steepInitial = steep->fPitch();
    camera.fSetZAxis(tVec3f(0.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(tMobileTurretLogic::fCameraPitch(camera), 90.0f);
    mobile->fMoveST(0.1f);
    EXPECT_EQ(mine->fPitch(), initial) << "no controlling player";
    EXPECT_EQ(steep->fPitch(), steepInitial) << "no controlling player";
    vehicle->fSetControllingPlayer(0);
    mobile->fMoveST(0.1f);
    EXPECT_EQ(mine->fPitch(), 30.0f);
    EXPECT_EQ(steep->fPitch(), 60.0f);
    EXPECT_EQ(other->fPitch(), initial) << "another entity's seat";
    // Straight down asks -90: the lower limits, -10 and -5.
    camera.fSetZAxis(tVec3f(0.0f, -1.0f, 0.0f));
    mobile->fMoveST(0.1f);
    EXPECT_EQ(mine->fPitch(), -10.0f);
    EXPECT_EQ(steep->fPitch(), -5.0f);
    // A pitch within both limits is taken as it is by both.
    camera.fSetZAxis(tVec3f(0.0f, 0.5f, std::sqrt(0.75f)));
    mobile->fMoveST(0.1f);
    EXPECT_NEAR(mine->fPitch(), 30.0f, 1e-4f) << "asin(0.5) is 30 degrees";
    EXPECT_NEAR(steep->fPitch(), 30.0f, 1e-4f);
    hasCamera = false;
    camera.fSetZAxis(tVec3f(0.0f, 1.0f, 0.0f));
    mobile->fMoveST(0.1f);
    EXPECT_NEAR(mine->fPitch(), 30.0f, 1e-4f) << "no viewport";
    EXPECT_NEAR(steep->fPitch(), 30.0f, 1e-4f) << "no viewport";
}

// A weapon on a mobile turret copied from another machine stops its aim at the aim point: aimed
// at a mark 30 ahead of the gun it keeps the distance and direction it had (1e10 and (0, 0, 1)
// for nothing to aim at) until the turret is the authority again, then measures 30 along +z.
// A weapon whose turret entity is not a mobile turret aims as ever.
TEST_F(Turret, AWeaponOnACopiedMobileTurretTakesItsAimFromTheNetwork)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> truck(new Ekr::tEntity());
    truck->fAcquireLogic(new tVehicleLogic());
    truck->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    Ekr::tRefCounterPtr<Ekr::tEntity> gun(new Ekr::tEntity());
    tMobileTurretLogic* mobile = new tMobileTurretLogic();
    gun->fAcquireLogic(mobile);
    gun->fAttachAndSpawn(truck.fGetRawPtr());
    mobile->fSetStateEvents(
        Ekr::tRefCounterPtr<tStateEventSyncComponent>(new tStateEventSyncComponent(true)));
    Ekr::tRefCounterPtr<Ekr::tEntity> mark(new Ekr::tEntity());
    mark->fMoveTo(tVec3f(0.0f, 0.0f, 30.0f));
    mark->fAttachAndSpawn(&mSceneGraph->fRootEntity());

    tWeaponCreateParams params;
    params.mTurretEntity.fReset(gun.fGetRawPtr());
    const tWeaponPtr onCopy(new tWeapon(*mWeaponDesc, params));
    params.mTurretEntity.fReset(truck.fGetRawPtr());
    const tWeaponPtr onTruck(new tWeapon(*mWeaponDesc, params));
    // The first update, as the authority, aims at nothing; then the copy gets the mark.
    onCopy->fUpdate(0.1f);
    mobile->fStateEventQueue()->fSetAuthority(false);
    onCopy->fSetAITargetOverride(mark.fGetRawPtr());
    onTruck->fSetAITargetOverride(mark.fGetRawPtr());
    onCopy->fUpdate(0.1f);
    onTruck->fUpdate(0.1f);
    EXPECT_EQ(onCopy->fAimDistance(), 1e10f);
    EXPECT_EQ(onCopy->fAimDirection(), tVec3f(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(onTruck->fAimDistance(), 30.0f, 1e-4f);
    mobile->fStateEventQueue()->fSetAuthority(true);
    onCopy->fUpdate(0.1f);
    EXPECT_NEAR(onCopy->fAimDistance(), 30.0f, 1e-4f);
    EXPECT_NEAR(onCopy->fAimDirection().z, 1.0f, 1e-6f);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
TEST_F(Turret, TheScriptClassesAreTurretLogicAndTheTwelveGoals)
{
    Ekr::fExportGoals(fVm());
    tTurretLogic::fExportScriptInterface(fVm());
    EXPECT_TRUE(fEval<bool>("TurretLogic() instanceof UnitLogic"));
    for (const char* name :
         {"TurretUseGoal", "TurretIdleGoal", "TurretAimGoal", "TurretChargingGoal", "TurretReloadGoal",
          "TurretUpgradeGoal", "TurretRepairGoal", "TurretDisruptionGoal", "TurretControlGoal",
          "TurretContinuousFireGoal", "tTurretContinuousFireActiveGoal", "TurretOneShotFireGoal"})
    {
        EXPECT_TRUE(fEval<bool>(std::string(name) + "() instanceof AI.EkrAIGoal")) << name;
    }
    EXPECT_TRUE(fEval<bool>("tTurretContinuousFireActiveGoal() instanceof TurretContinuousFireGoal"));
    ASSERT_TRUE(fRun("g <- TurretContinuousFireGoal(); g.SpinningUp = 1;"));
    EXPECT_EQ(fEval<s32>("g.SpinningUp"), 1);
    EXPECT_FALSE(fEval<bool>("g.StillShouldFire()")) << "a goal without a turret";
    fRun("g <- null;");
    tTurretLogic* turret = fTurret("GUN");
    fVm().fRootTable().fSetInstance("gun", turret);
    EXPECT_EQ(fEval<s32>("gun.UpgradeCost(3)"), 0);
    EXPECT_TRUE(fEval<bool>("gun.UpgradeMaxed(3)"));
    EXPECT_FALSE(fEval<bool>("gun.Disrupted()"));
    ASSERT_TRUE(fRun("gun.TurretType = 2; gun.SellingDisabled = true;"));
    EXPECT_EQ(turret->mTurretType, 2);
    EXPECT_TRUE(turret->fSellingDisabled());
    EXPECT_TRUE(fEval<bool>("TurretLogic.Convert(gun) == gun || TurretLogic.Convert(gun) != null"));
    fRun("gun <- null;");
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// The match's host checks a client's sale, upgrade and repair of the turret on the site at
// (0, 0) as the client's machine would: the fixture's GUN sells for 40 (units column 8) and
// repairs for 30 (column 9), and its first step on track 0 costs 50. Exactly the price is
// enough, a unit short is not; a refused action changes neither the turret nor the money. A
// sale needs the seller's own turret or one nobody placed; an upgrade the price paid on his
// machine and a step left on the track. The host's own actions, replayed unchecked on a client,
// keep their old replay (a repair his money cannot hold still starts, stopping it at 0).
TEST_F(TurretUpgrades, TheHostChecksAClientsSaleUpgradeAndRepairAsHisMachineWould)
{
    tBuildSiteLogic* pad = fLargeSite();
    ASSERT_NE(pad, nullptr);
    const tPlayerPtr other(new tPlayer());
    enum class tDo
    {
        cSell,
        cUpgrade,
        cRepair,
    };
    struct tCase
    {
        const char* mName;
        tDo mDo;
        bool mOthers;   // the turret is the other player's, else the sender's
        bool mNoTurret; // the key names the site with no turret on it
        s32 mMoney;
        s32 mTrack;
        s32 mPaid;
        bool mChecked;
        const char* mRefusal; // null: made
        s32 mMoneyAfter;
    };
    const tCase cases[] = {
        {"a sale of his own turret", tDo::cSell, false, false, 0, 0, 0, true, nullptr, 40},
        {"a sale of another player's turret", tDo::cSell, true, false, 0, 0, 0, true,
         "the turret is another player's", 0},
        {"a sale where no turret stands", tDo::cSell, false, true, 0, 0, 0, true, "no turret stands there",
         0},
        {"an upgrade with exactly the price", tDo::cUpgrade, false, false, 50, 0, 50, true, nullptr, 0},
        {"an upgrade a unit short", tDo::cUpgrade, false, false, 49, 0, 50, true, "not the money", 49},
        {"an upgrade unpaid on his machine", tDo::cUpgrade, false, false, 50, 0, 0, true, "did not pay", 50},
        {"an upgrade of a track without a step", tDo::cUpgrade, false, false, 500, 3, 0, true, "no step left",
         500},
        {"an upgrade where no turret stands", tDo::cUpgrade, false, true, 50, 0, 50, true, "no turret", 50},
        {"a repair with exactly the price", tDo::cRepair, false, false, 30, 0, 0, true, nullptr, 0},
        {"a repair a unit short", tDo::cRepair, false, false, 29, 0, 0, true, "the player has not the money",
         29},
        {"a repair where no turret stands", tDo::cRepair, false, true, 30, 0, 0, true,
         "no turret stands there", 30},
        {"the host's repair replayed unchecked", tDo::cRepair, false, false, 29, 0, 0, false, nullptr, 0},
        {"the host's sale replayed unchecked", tDo::cSell, true, false, 0, 0, 0, false, nullptr, 40},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        tTurretLogic* turret = nullptr;
        if (!c.mNoTurret)
        {
            turret = fTurret("GUN", {0.2f, 0.0f, 0.3f}, nullptr, 1);
            ASSERT_EQ(pad->fTurret(), turret->fOwnerEntity());
            turret->fSetOwnerPlayer(c.mOthers ? other.fGetRawPtr() : mPlayer.fGetRawPtr());
        }
        mPlayer->fSetMoney(c.mMoney);
        const TurretBuildActions::tReplayHandler handler =
            TurretBuildActions::fReplayHandler(*mPlayer, c.mChecked);
        const tPositionKey key{0, 0};
        const char* refusal = nullptr;
        bool made = false;
        switch (c.mDo)
        {
            case tDo::cSell:
                refusal = TurretBuildActions::fSaleRefusal(*mPlayer, key);
                made = handler.fSellTurret(key) && turret != nullptr &&
                       turret->fOwnerEntity()->fIsDeletedOrQueued();
                break;
            case tDo::cUpgrade:
                made = handler.fUpgradeTurret(key, c.mTrack, c.mPaid);
                break;
            case tDo::cRepair:
            {
                s32 cost = 0;
                refusal = TurretBuildActions::fRepairRefusal(*mPlayer, key, cost);
                EXPECT_EQ(cost, c.mNoTurret ? 0 : 30);
                made = handler.fRepairTurret(key) && turret != nullptr && turret->fRepairing();
                break;
            }
        }
        EXPECT_EQ(made, c.mRefusal == nullptr);
        if (c.mChecked && c.mDo != tDo::cUpgrade)
        {
            EXPECT_EQ(refusal != nullptr ? std::string(refusal) : std::string(),
                      c.mRefusal != nullptr ? std::string(c.mRefusal) : std::string());
        }
        EXPECT_EQ(mPlayer->fMoney(), c.mMoneyAfter);
        if (turret != nullptr && c.mRefusal != nullptr)
        {
            EXPECT_FALSE(turret->fOwnerEntity()->fIsDeletedOrQueued());
            EXPECT_FALSE(turret->fUpgrading());
            EXPECT_FALSE(turret->fRepairing());
            EXPECT_EQ(turret->fUpgradeAppliedCount(0), 0);
        }
        if (turret != nullptr)
        {
            pad->fSetTurret(nullptr);
            turret->fOwnerEntity()->fDeleteImmediate();
        }
    }
}

// A take-over the host replays for another machine's player, checked as his machine would
// check it: a turret of another team is refused (his machine's cursor takes only his team's),
// one of no team or his own is not; so is one under another player's upgrade or repair here
// (his machine lets nobody take a turret under either), and one another player drives (the
// level shares no turret). His own upgrade or repair replayed here may still be under way when
// his take-over comes (it began here as late as his record came): that take-over is made.
// Refused, the use is not made and his machine is answered. Unchecked (the host's own), it is
// made.
TEST_F(TurretUpgrades, TheHostRefusesATakeOverHisMachineWouldNotHaveMade)
{
    tBuildSiteLogic* pad = fLargeSite();
    ASSERT_NE(pad, nullptr);
    const tPlayerPtr other(new tPlayer());
    enum class tUnder
    {
        cNothing,
        cOthersUpgrade,
        cHisUpgrade,
        cOthersRepair,
        cHisRepair,
        cHisFinishedRepairThenOthers,
        cOthersUse,
    };
    struct tCase
    {
        const char* mName;
        s32 mTeam;
        tUnder mUnder;
        bool mChecked;
        const char* mRefusal; // null: made
    };
    const tCase cases[] = {
        {"a turret of the other team", 1, tUnder::cNothing, true, "the turret is another team's"},
        {"a turret of no team", -1, tUnder::cNothing, true, nullptr},
        {"a turret of his team", 0, tUnder::cNothing, true, nullptr},
        {"the other team's, unchecked", 1, tUnder::cNothing, false, nullptr},
        {"under another player's upgrade", 0, tUnder::cOthersUpgrade, true,
         "another player's upgrade of it is under way"},
        {"under his own upgrade replayed here", 0, tUnder::cHisUpgrade, true, nullptr},
        {"under another player's repair", 0, tUnder::cOthersRepair, true,
         "another player's repair of it is under way"},
        {"under his own repair replayed here", 0, tUnder::cHisRepair, true, nullptr},
        {"under another's repair after his own had finished", 0, tUnder::cHisFinishedRepairThenOthers, true,
         "another player's repair of it is under way"},
        {"under another player's upgrade, unchecked", 0, tUnder::cOthersUpgrade, false, nullptr},
        {"driven by another player", 0, tUnder::cOthersUse, true, "it takes no further user"},
    };
    mPlayer->fSetTeam(0);
    other->fSetTeam(0);
    const tPositionKey key{0, 0};
    s32 netId = 7000;
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Each case's player is another seat, so that what the host heard of one is not another's.
        mPlayer->fSetNetId(++netId);
        tTurretLogic* turret = fTurret("GUN", {0.2f, 0.0f, 0.3f}, nullptr, 1);
        ASSERT_EQ(pad->fTurret(), turret->fOwnerEntity());
        turret->fSetTeam(c.mTeam);
        turret->fSetOwnerPlayer(other.fGetRawPtr());
        TurretBuildActions::tReplayHandler handler = TurretBuildActions::fReplayHandler(*mPlayer, c.mChecked);
        int answers = 0;
        handler.fSetAnswer([&answers](tPlayer&, u32 type, const tPositionKey&)
                           { answers += type == tNetUseUnitPayload::cActionKind ? 1 : 0; });
        other->fSetMoney(500);
        mPlayer->fSetMoney(500);
        switch (c.mUnder)
        {
            case tUnder::cNothing:
                break;
            case tUnder::cOthersUpgrade:
                turret->fApplyUpgrade(other.fGetRawPtr(), 0);
                break;
            case tUnder::cHisUpgrade:
                ASSERT_TRUE(handler.fUpgradeTurret(key, 0, 50));
                break;
            case tUnder::cOthersRepair:
                turret->fRepairEffects();
                break;
            case tUnder::cHisRepair:
                ASSERT_TRUE(handler.fRepairTurret(key));
                break;
            case tUnder::cHisFinishedRepairThenOthers:
                ASSERT_TRUE(handler.fRepairTurret(key));
                turret->fRepairFinished();
                // His take-over of it between the two finds it repaired.
                ASSERT_EQ(handler.fUseUnit(key), tNetBuildActionSync::tHandler::tUse::cUsed);
                turret->fEndUse(mPlayer.fGetRawPtr());
                turret->fRepairEffects();
                break;
            case tUnder::cOthersUse:
                ASSERT_TRUE(turret->fTryToUse(other.fGetRawPtr()));
                break;
        }
        ASSERT_EQ(turret->fUpgrading(),
                  c.mUnder == tUnder::cOthersUpgrade || c.mUnder == tUnder::cHisUpgrade);
        if (c.mChecked && c.mUnder != tUnder::cOthersUse)
        {
            const char* const refusal = TurretBuildActions::fTakeOverRefusal(*mPlayer, *turret);
            EXPECT_EQ(refusal != nullptr ? std::string(refusal) : std::string(),
                      c.mRefusal != nullptr ? std::string(c.mRefusal) : std::string());
        }
        EXPECT_EQ(handler.fUseUnit(key), c.mRefusal != nullptr ? tNetBuildActionSync::tHandler::tUse::cRefused
                                                               : tNetBuildActionSync::tHandler::tUse::cUsed);
        EXPECT_EQ(turret->fUsedBy(mPlayer.fGetRawPtr()), c.mRefusal == nullptr);
        EXPECT_EQ(answers, c.mChecked && c.mRefusal != nullptr ? 1 : 0);
        turret->fEndAllUse();
        pad->fSetTurret(nullptr);
        turret->fOwnerEntity()->fDeleteImmediate();
    }
}

// The player's own upgrade (50) and repair (30) of the GUN on his site, each refused by the
// match's host: while still under way each goes back on his machine, paid back, as though he
// never made it: the step is the track's next again at its price, its end takes nothing; the
// repair's hit points stay where it started (40 of 100) through its progress and end. One that
// finished first stays, and nothing is paid back; nor is anything for what he never made here.
// A refused sale's value goes back.
TEST_F(TurretUpgrades, ARefusedUpgradeOrRepairUnderWayGoesBackAndIsPaidBack)
{
    tBuildSiteLogic* pad = fLargeSite();
    ASSERT_NE(pad, nullptr);
    mPlayer->fSetActionNode(tPlayerActionNodePtr(new tPlayerActionNode(0, true)));
    const tPositionKey key{0, 0};
    for (const bool finished : {false, true})
    {
        SCOPED_TRACE(finished ? "finished before the refusal" : "under way");
        tTurretLogic* turret = fTurret("GUN", {0.2f, 0.0f, 0.3f}, nullptr, 1);
        ASSERT_EQ(pad->fTurret(), turret->fOwnerEntity());
        turret->fSetOwnerPlayer(mPlayer.fGetRawPtr());
        mPlayer->fSetMoney(50);
        ASSERT_TRUE(turret->fTryToUpgrade(mPlayer.fGetRawPtr(), 0));
        ASSERT_EQ(mPlayer->fMoney(), 0);
        if (finished)
        {
            turret->fUpgradeFinished();
        }
        EXPECT_EQ(TurretBuildActions::fTakeBack(*mPlayer, tNetUpgradeTurretPayload::cActionKind, key),
                  !finished);
        EXPECT_EQ(mPlayer->fMoney(), finished ? 0 : 50);
        EXPECT_FALSE(turret->fUpgrading());
        EXPECT_EQ(turret->fUpgradeAppliedCount(0), finished ? 1 : 0);
        EXPECT_EQ(turret->fUpgradeStepCount(0), finished ? 0 : 1);
        EXPECT_EQ(turret->fUpgradeCost(0), finished ? 0 : 50);
        turret->fUpgradeFinished();
        EXPECT_EQ(turret->fUpgradeAppliedCount(0), finished ? 1 : 0) << "its end takes nothing";
        EXPECT_FALSE(TurretBuildActions::fTakeBack(*mPlayer, tNetUpgradeTurretPayload::cActionKind, key))
            << "once";

        turret->fSetHitPoints(40.0f);
        mPlayer->fSetMoney(30);
        ASSERT_TRUE(turret->fRepair(mPlayer.fGetRawPtr()));
        turret->fSetRepairStartHealth(0.4f);
        turret->fRepairProgress(0.5f);
        ASSERT_FLOAT_EQ(turret->fHitPoints(), 70.0f);
        if (finished)
        {
            turret->fRepairFinished();
        }
        EXPECT_EQ(TurretBuildActions::fTakeBack(*mPlayer, tNetRepairTurretPayload::cActionKind, key),
                  !finished);
        EXPECT_FALSE(turret->fRepairing());
        EXPECT_EQ(mPlayer->fMoney(), finished ? 0 : 30);
        turret->fRepairProgress(1.0f);
        turret->fRepairFinished();
        EXPECT_FLOAT_EQ(turret->fHitPoints(), finished ? 100.0f : 40.0f);
        pad->fSetTurret(nullptr);
        turret->fOwnerEntity()->fDeleteImmediate();
    }
    // A sale (40): its value goes back; the turret cannot, as his loadout builds no GUN.
    tTurretLogic* sold = fTurret("GUN", {0.2f, 0.0f, 0.3f}, nullptr, 1);
    sold->fSetOwnerPlayer(mPlayer.fGetRawPtr());
    mPlayer->fSetMoney(0);
    ASSERT_TRUE(sold->fTryToSell(mPlayer.fGetRawPtr()));
    ASSERT_EQ(mPlayer->fMoney(), 40);
    pad->fSetTurret(nullptr);
    EXPECT_TRUE(TurretBuildActions::fTakeBack(*mPlayer, tNetSellTurretPayload::cActionKind, key));
    EXPECT_EQ(mPlayer->fMoney(), 0);
    EXPECT_EQ(pad->fTurret(), nullptr);
}

TEST_F(TurretUpgrades, TheCashRefundIsTheFlooredShareOfTheInvestedValue)
{
    tTurretLogic* turret = fTurret("GUN");
    turret->fSetTeam(0);
    mPlayer->fSetTeam(0);
    mPlayer->fSetMoney(0);
    // 100 x 0.255 = 25.5, floored.
    turret->fPerkState()->fSetRefundFactor(0.255f);
    turret->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_UNIT_DESTROYED));
    EXPECT_EQ(mPlayer->fMoney(), 25);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// The turret's row names the session statistic its shots count for (column 16): every weapon
// reports to it from the spawn, and once only, however often the turret rises again from its
// construction or an upgrade and re-applies its statistics to its weapons.
TEST_F(TurretUpgrades, EveryWeaponCountsItsShotsForTheRowsStatisticOnce)
{
    const std::string plainRow = "row | c0:s | c1:s | c2:s | c3:n | c4:s | c5:s[] | c6:s[] | c7:s[]\n"
                                 "gun | | | GUN | 100 | | RANGE1 | RATE1 | ARMOR1, ARMOR2\n";
    std::string source = cUpgradeSource;
    ASSERT_NE(source.find(plainRow), std::string::npos);
    source.replace(
        source.find(plainRow), plainRow.size(),
        "row | c0:s | c1:s | c2:s | c3:n | c4:s | c5:s[] | c6:s[] | c7:s[] | c8:n | c9:n | c10:n | "
        "c11:n | c12:n | c13:n | c14:n | c15:n | c16:s\n"
        "gun | | | GUN | 100 | | RANGE1 | RATE1 | ARMOR1, ARMOR2 | | | | | | | | | SHOTS_GUN\n");
    const Ekr::tResourcePtr file = fLoadTableFile("statsteps.tab", source.c_str());
    ASSERT_TRUE(file);
    tFakeTurretServices host(tFakeTurretServices::cOverInstalled);
    host.mHeroUpgrades = [file] {
        return std::vector<tTurretLogic::tHeroUpgrades>{{tStringPtr("USA"), 0, file}};
    };

    tTurretLogic* turret = fTurret("GUN", {0.0f, 0.0f, 0.0f}, nullptr, 2, 2);
    const tStringPtr stat("SHOTS_GUN");
    ASSERT_EQ(turret->fShotStatNames().fCount(), 1u);
    EXPECT_EQ(turret->fShotStatNames()[0], stat);
    const auto expectOnce = [&](const char* when)
    {
        std::vector<tWeapon*> weapons;
        turret->fAllWeapons(weapons);
        ASSERT_FALSE(weapons.empty());
        for (const tWeapon* weapon : weapons)
        {
            EXPECT_EQ(weapon->fPlayerShotStats(), std::vector<tStringPtr>{stat}) << when;
        }
    };
    expectOnce("at spawn");
    // A weapon made after the spawn takes the statistic as the turret rises.
    turret->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*mWeaponDesc, tStringPtr(""), false);
    turret->fBeginConstruction(mPlayer.fGetRawPtr());
    turret->fUpgradeFinished();
    expectOnce("risen from its construction");
    mPlayer->fSetMoney(1000);
    ASSERT_TRUE(turret->fTryToUpgrade(mPlayer.fGetRawPtr(), 0));
    turret->fUpgradeFinished();
    expectOnce("risen from an upgrade");
    turret->fAddShotStat(tStringPtr(""));
    turret->fAddShotStat(stat);
    EXPECT_EQ(turret->fShotStatNames().fCount(), 1u) << "an empty or a kept name adds nothing";
}

// A step whose upgrade row names a child in column 40 moves weapon 0's fire to that child,
// found however deep below the turret; a row naming nothing the turret has keeps it.
TEST_F(TurretUpgrades, AnUpgradeRowMovesWeaponZerosFireToTheChildItNames)
{
    std::string rows = "[table Upgrades]\nrow";
    for (s32 c = 0; c <= 40; ++c)
    {
        rows += " | c" + std::to_string(c) + (c == 40 ? ":s" : ":n");
    }
    rows += "\n";
    for (const char* name : {"TWIN", "GHOST"})
    {
        rows += name;
        for (s32 c = 0; c < 40; ++c)
        {
            rows += " | ";
        }
        rows += std::string(" | ") + (std::string(name) == "TWIN" ? "barrel2" : "nowhere") + "\n";
    }
    const Ekr::tResourcePtr upgradesFile = fLoadTableFile("upgraderows.tab", rows.c_str());
    ASSERT_TRUE(upgradesFile);
    const Ekr::lip::tDataTable* upgrades =
        upgradesFile->fFileAs<Ekr::lip::tDataTableFile>(Ekr::Rtti::FixedId::tDataTableFile)->fTable(0);
    // The hero's file: one step per track, naming the rows in column 13.
    std::string steps = std::string(cUpgradeSource).substr(0, std::string(cUpgradeSource).find("[table tu]"));
    steps += "[table tu]\nrow | c0:s | c1:s | c2:s | c3:s | c4:f | c5:n | c6:n | c7:n | c8:n | c9:n | "
             "c10:n | c11:n | c12:n | c13:s[]\n"
             "RANGE1 | Range | | | | | | | 2 | 50 | | | | | TWIN\n"
             "RATE1 | Rate | | | | | | | 2 | 60 | | | | | GHOST\n"
             "ARMOR1 | Armor | | | | | | | 2 | 70 | | | | |\n"
             "ARMOR2 | Armor 2 | | | | | | | 2 | 80 | | | | |\n";
    const Ekr::tResourcePtr stepFile = fLoadTableFile("twinsteps.tab", steps.c_str());
    ASSERT_TRUE(stepFile);
    tFakeTurretServices host(tFakeTurretServices::cOverInstalled);
    host.mHeroUpgrades = [stepFile] {
        return std::vector<tTurretLogic::tHeroUpgrades>{{tStringPtr("USA"), 0, stepFile}};
    };
    host.mUpgradesTable = [upgrades] { return upgrades; };

    tTurretLogic* turret = fTurret("GUN", {0.0f, 0.0f, 0.0f}, nullptr, 1);
    Ekr::tEntity* mount = new Ekr::tEntity();
    turret->fOwnerEntity()->fAddChild(mount);
    Ekr::tEntity* barrel = new Ekr::tEntity();
    barrel->fSetName(tStringPtr("barrel2"));
    mount->fAddChild(barrel);
    tWeapon* weapon = turret->fWeapon0();
    ASSERT_NE(weapon, nullptr);
    Ekr::tEntity* before = weapon->fTurretEntity();
    mPlayer->fSetMoney(1000);
    ASSERT_TRUE(turret->fTryToUpgrade(mPlayer.fGetRawPtr(), 1));
    turret->fUpgradeFinished();
    EXPECT_EQ(weapon->fTurretEntity(), before) << "GHOST names no child";
    ASSERT_TRUE(turret->fTryToUpgrade(mPlayer.fGetRawPtr(), 0));
    turret->fUpgradeFinished();
    EXPECT_EQ(weapon->fTurretEntity(), barrel);
}

TEST_F(TurretUpgrades, TheUpgradeGoalTimesTheStepAndASwitchHandsOverWhenItsFlipEnds)
{
    tTurretLogic* turret = fTurret("GUN", {5.0f, 0.0f, 0.0f});
    mPlayer->fSetMoney(100);
    ASSERT_TRUE(turret->fTryToUpgrade(mPlayer.fGetRawPtr(), 0));
    tTurretUpgradeGoal goal;
    goal.fOnInsertion(turret);
    goal.fOnActivate();
    EXPECT_EQ(goal.fTotalTime(), 2.0f) << "the step's build time";
    goal.fOnProcess(Ekr::AI::tGoalRef(), 1.0f);
    EXPECT_FLOAT_EQ(turret->fStatusIndicator()->mProgress, 0.5f);
    turret->fUpgradeFinished();

    // A switch to another unit: the new turret starts turned over on the old one's base and
    // deletes the old turret when its flip ends; a scene not loaded yet changes nothing more.
    tTurretLogic* next = nullptr;
    bool loaded = false;
    tFakeTurretServices host(tFakeTurretServices::cOverInstalled);
    host.mSpawnUnitScene = [&](const tStringPtr& unitId, const tStringPtr&,
                               Ekr::tEntity& parent) -> Ekr::tEntity*
    {
        if (!loaded)
        {
            return nullptr;
        }
        next = fTurret(unitId.fCStr(), {}, &parent);
        return next->fOwnerEntity();
    };
    turret->fQuickSwitchTo(tStringPtr("ARC"));
    EXPECT_TRUE(turret->fFlipping());
    EXPECT_EQ(next, nullptr);
    loaded = true;
    Ekr::tRefCounterPtr<Ekr::tEntity> old(turret->fOwnerEntity());
    turret->fQuickSwitchTo(tStringPtr("ARC"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->fCreationType(), tUnitLogic::cCreationFromBuildSite);
    EXPECT_TRUE(next->fFlipping());
    EXPECT_EQ(next->fBaseEntity(), turret->fBaseEntity());
    for (s32 i = 0; i < 300 && next->fFlipping(); ++i)
    {
        next->fMoveST(1.0f / 30.0f);
    }
    EXPECT_FALSE(next->fFlipping());
    mSceneGraph->fTick(0.0f);
    EXPECT_EQ(old->fParent(), nullptr) << "the old turret is gone";
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
TEST_F(TurretGoal, TheTurretsScriptPushesTheIdleGoalBelowItsMasterGoal)
{
    Ekr::fExportGoals(fVm());
    tTurretLogic::fExportScriptInterface(fVm());
    tWeapon* weapon = mTurret->fWeapon0();
    weapon->fSetAmmoCount(10);
    weapon->fSetAIFireOverride(true);
    fVm().fRootTable().fSetInstance("gun", static_cast<tTurretLogic*>(mTurret));
    ASSERT_TRUE(fRun("class TurretBrain extends AI.EkrAIGoal {"
                     "  function PotentialEkrAI() { PushGoal(TurretIdleGoal()); } }"
                     "brain <- TurretBrain(); brain.Setup(0, \"brain\", brain); brain.Persist();"
                     "gun.MasterGoal = brain;"));
    for (s32 i = 0; i < 3; ++i)
    {
        mTurret->fActST(0.1f);
    }
    EXPECT_TRUE(fSent(GAME_EVENT_USER_FIRE_BEGIN)) << "the idle goal below the master goal runs";
    fRun("brain <- null; gun <- null;");
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
TEST_F(TurretGoal, ADisruptedTurretSpinsAboutTheUpAxisAndWindsDown)
{
    tTurretDisruptionGoal goal;
    fStart(goal);
    EXPECT_TRUE(mTurret->fIsSpinning());
    const f32 dt = 0.1f;
    mTurret->fMoveST(dt);
    // 7 rad/s^2 for 0.1 s: 0.7 rad/s, turned by 0.07 rad about the world Y axis.
    EXPECT_NEAR(mTurret->fSpinVelocity(), 0.7f, 1e-6f);
    const tVec3f z = mTurret->fOwnerEntity()->fGetMatrix().fZAxis();
    EXPECT_NEAR(std::atan2(z.x, z.z), 0.07f, 1e-5f);
    EXPECT_NEAR(z.y, 0.0f, 1e-6f);
    goal.fOnSuspend();
    EXPECT_FALSE(mTurret->fSpinRequested());
    for (s32 i = 0; i < 2; ++i)
    {
        mTurret->fMoveST(dt);
    }
    EXPECT_EQ(mTurret->fSpinVelocity(), 0.0f) << "9 rad/s^2 takes 0.7 rad/s to 0 within a step";
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
TEST_F(TurretGoal, OneShotFiresOnceAndAsksForAReloadWhenTheClipRunsDry)
{
    tWeapon* weapon = mTurret->fWeapon0();
    weapon->fSetAmmoCount(1);
    weapon->fSetAIFireOverride(true);
    tTurretOneShotFireGoal goal;
    fStart(goal);
    EXPECT_FALSE(goal.fIsCompleted());
    EXPECT_EQ(mShots.size(), 1u);
    // An empty clip with rounds in the pool needs a reload.
    weapon->fSetAmmoCount(0);
    weapon->fSetPool(10.0f);
    ASSERT_TRUE(mTurret->fBank0()->fNeedsReload());
    goal.fOnSuspend();
    EXPECT_TRUE(fSent(GAME_EVENT_RELOAD_START));
}

// World-space controls ---------------------------------------------------------------------------
// The status indicator is made for the players whose users see world-space controls on this
// machine and follows the turret's entity; in round-based versus play the versus marker, 75 up on
// the screen, is made visible for those and for every other machine's player as well.
TEST_F(Turret, ItsStatusAndVersusControlsAreMadeForTheUsersThatSeeThem)
{
    tFakeTurretServices host(tFakeTurretServices::cOverInstalled);
    host.mControlViewers = [](bool remote) {
        return remote ? std::vector<s32>{0, 1, 2} : std::vector<s32>{0, 2};
    };
    bool versus = false;
    host.mRoundBasedVersus = [&versus] { return versus; };
    const auto fViewers = [](const tTurretStatusIndicator& control)
    {
        std::vector<std::pair<s32, bool>> viewers;
        for (const tTurretStatusIndicator::tViewer& viewer : control.mViewers)
        {
            viewers.emplace_back(viewer.mPlayer, viewer.mVisible);
        }
        return viewers;
    };

    tTurretLogic* turret = fTurret("GUN");
    const tTurretStatusIndicator* status = turret->fStatusIndicator();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(fViewers(*status), (std::vector<std::pair<s32, bool>>{{0, false}, {2, false}}));
    EXPECT_EQ(status->fEntity(), turret->fOwnerEntity());
    EXPECT_FALSE(status->mShown) << "hidden until an upgrade or a repair shows it";
    EXPECT_EQ(turret->fVersusMarker(), nullptr) << "only in round-based versus play";

    versus = true;
    tTurretLogic* rival = fTurret("GUN", {5.0f, 0.0f, 0.0f});
    const tTurretStatusIndicator* marker = rival->fVersusMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(fViewers(*marker), (std::vector<std::pair<s32, bool>>{{0, true}, {1, true}, {2, true}}));
    EXPECT_EQ(marker->fEntity(), rival->fOwnerEntity());
    EXPECT_FLOAT_EQ(marker->mScreenOffset.x, 0.0f);
    EXPECT_FLOAT_EQ(marker->mScreenOffset.y, -75.0f);
    EXPECT_TRUE(marker->mShown);

    // Each frame the marker stands over the turret in the views of this machine's viewers (0
    // and 2), 75 pixels above its point: a camera 10 behind the turret looking at it puts the
    // turret at the centre (500, 500) of a 1000 x 1000 viewport, the marker at (500, 425).
    Ekr::Gfx::tCamera camera;
    Ekr::Gfx::tTripod tripod;
    tripod.mEye = tVec3f(5.0f, 0.0f, -10.0f);
    tripod.mLookAt = tVec3f(5.0f, 0.0f, 0.0f);
    camera.fSet(Ekr::Gfx::tLens::fPerspective(0.1f, 5000.0f, 1.0f, 3.14159265f / 2.0f), tripod);
    tFakeUnitServices units(tFakeUnitServices::cOverInstalled);
    units.mPlayerView = [&camera](s32 player, tUnitPlayerLooks::tView& view)
    {
        view.mLocalUser = player != 1;
        view.mCamera = &camera;
        view.mWidth = 1000.0f;
        view.mHeight = 1000.0f;
        return true;
    };
    rival->fPreRenderST(1.0f / 30.0f);
    for (const s32 player : {0, 2})
    {
        const tTurretStatusIndicator::tPlacement* at = marker->fPlacement(player);
        ASSERT_NE(at, nullptr) << player;
        EXPECT_TRUE(at->mVisible);
        EXPECT_NEAR(at->mPoint.x, 500.0f, 1e-2f);
        EXPECT_NEAR(at->mPoint.y, 425.0f, 1e-2f);
    }
    EXPECT_EQ(marker->fPlacement(1), nullptr) << "a viewer of another machine";
}
} // namespace
} // namespace Gav

// Use by players ---------------------------------------------------------------------------------

namespace Gav
{
namespace
{
// A turret whose entity accepts or refuses GAME_EVENT_USER_CONTROL_BEGIN (a turret's script
// accepts it by pushing its control goal).
struct tControlTurret : tTurretLogic
{
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        return event.mId == GAME_EVENT_USER_CONTROL_BEGIN ? mAccept : tTurretLogic::fHandleLogicEvent(event);
    }
    bool mAccept = true;
};

// Two local players and one turret: the first to take it drives (station 0, control, not
// selectable, the player's current unit); a second is refused unless the level shares turrets;
// of two users the first to leave answers false and hands the turret to the other, the last
// answers true and gives it back to the AI. Each taking and only the last leaving tell the
// player's action node.
TEST_F(Turret, TheFirstUserDrivesASecondNeedsSharedTurretsAndTheLastToLeaveAnswersTrue)
{
    tTurretLogic* turret = fTurret("GUN", {0.0f, 0.0f, 0.0f}, nullptr, 1, 1, new tControlTurret());
    const tPlayerPtr first(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    const tPlayerPtr second(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    first->fSetPlayerId(3);
    second->fSetPlayerId(4);
    bool shared = false;
    std::vector<std::pair<tPlayer*, tTurretLogic::tAction>> told;
    tFakeTurretServices host(tFakeTurretServices::cOverInstalled);
    host.mSharedTurrets = [&shared] { return shared; };
    host.mActionNode = [&told](tPlayer& player, tTurretLogic::tAction action, s32, tTurretLogic&) {
        told.push_back({&player, action});
    };
    host.mPlayers = [&] { return std::vector<tPlayer*>{first.fGetRawPtr(), second.fGetRawPtr()}; };
    turret->fOwnerEntity()->fAddGameTags(tUnitLogic::cTagSelectable);
    ASSERT_TRUE(turret->fSelectionEnabled());

    EXPECT_TRUE(turret->fTryToUse(0)) << "the host's player 0";
    EXPECT_EQ(turret->fStation0()->fPlayer(), first.fGetRawPtr());
    EXPECT_EQ(turret->fControllingPlayer(), 3);
    EXPECT_FALSE(turret->fSelectionEnabled());
    EXPECT_EQ(first->fCurrentUnitLogic(), turret);
    EXPECT_FALSE(turret->fTryToUse(first.fGetRawPtr())) << "already a user";
    EXPECT_FALSE(turret->fTryToUse(second.fGetRawPtr())) << "turrets are not shared";
    EXPECT_FALSE(turret->fTryToUse(nullptr));
    EXPECT_FALSE(turret->fTryToUse(7)) << "no such player";
    EXPECT_FALSE(turret->fEndUse(second.fGetRawPtr())) << "no user";
    ASSERT_EQ(turret->fControlState().mUsers.size(), 1u);

    EXPECT_TRUE(first->fPrimaryControl()) << "a session without a primary local player";

    // In a session whose primary local player is the first, the second takes no primary
    // controls; leaving marks each again.
    tFakeTurretServices sessionHost(tFakeTurretServices::cOverInstalled);
    sessionHost.mLocalPrimaryPlayer = [&first] { return first.fGetRawPtr(); };
    second->fSetPrimaryControl(true);
    shared = true;
    EXPECT_TRUE(turret->fTryToUse(second.fGetRawPtr()));
    EXPECT_FALSE(second->fPrimaryControl());
    EXPECT_EQ(turret->fStation0()->fPlayer(), first.fGetRawPtr()) << "the first still drives";
    first->fSetPrimaryControl(false);
    EXPECT_FALSE(turret->fEndUse(first.fGetRawPtr()));
    EXPECT_TRUE(first->fPrimaryControl());
    EXPECT_EQ(first->fCurrentUnitLogic(), nullptr);
    EXPECT_EQ(turret->fStation0()->fPlayer(), second.fGetRawPtr()) << "the one left drives";
    EXPECT_EQ(turret->fControllingPlayer(), 4);
    EXPECT_TRUE(turret->fEndUse(1));
    EXPECT_EQ(turret->fStation0()->fPlayer(), nullptr);
    EXPECT_EQ(turret->fControllingPlayer(), -1);
    EXPECT_TRUE(turret->fSelectionEnabled());
    EXPECT_FALSE(turret->fEndUse(second.fGetRawPtr())) << "nobody uses it";
    const std::vector<std::pair<tPlayer*, tTurretLogic::tAction>> expected = {
        {first.fGetRawPtr(), tTurretLogic::cActionUse},
        {second.fGetRawPtr(), tTurretLogic::cActionUse},
        {second.fGetRawPtr(), tTurretLogic::cActionEndUse}};
    EXPECT_EQ(told, expected);

    // Destruction ends every use, the last user first.
    EXPECT_TRUE(turret->fTryToUse(first.fGetRawPtr()));
    EXPECT_TRUE(turret->fTryToUse(second.fGetRawPtr()));
    turret->fEndAllUse();
    EXPECT_FALSE(turret->fUnderUserControl());
    EXPECT_EQ(first->fCurrentUnitLogic(), nullptr);
    EXPECT_EQ(second->fCurrentUnitLogic(), nullptr);
    EXPECT_EQ(told.back(),
              (std::pair<tPlayer*, tTurretLogic::tAction>{first.fGetRawPtr(), tTurretLogic::cActionEndUse}));
}

// A local player with a viewport gets the turret camera on top of his stack, and the turret
// (GUN, no facing constraint) turns toward where he looks, here along -x; leaving pops the
// camera, and only it. The camera follows the turret.
TEST_F(Turret, TakingATurretPushesItsCameraAndFacesTheView)
{
    tTurretLogic* turret = fTurret("GUN", {0.0f, 0.0f, 0.0f}, nullptr, 1, 1, new tControlTurret());
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(0, nullptr));
    user->fSetViewport(nullptr, viewport.fGetRawPtr());
    Ekr::Gfx::tTripod view;
    view.mEye = tVec3f(5.0f, 2.0f, 0.0f);
    view.mLookAt = tVec3f(-5.0f, 2.0f, 0.0f);
    viewport->fCamera().fSetTripod(view);
    const tPlayerPtr player(new tPlayer(user));
    player->fPushRTSCamera(nullptr);
    const Ekr::tCameraController* below = player->fTopCameraSlot();
    ASSERT_NE(below, nullptr);
    ASSERT_TRUE(turret->fTryToUse(player.fGetRawPtr()));
    EXPECT_NE(player->fTopCameraSlot(), below);
    EXPECT_EQ(player->fTopCameraSlot(), turret->fControlState().mUsers[0].mCamera);
    const tUseUnitCamera* const camera = player->fTopCameraSlot()->fCast<tUseUnitCamera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->fTargetUnit(), turret) << "the turret camera follows the turret";
    EXPECT_NE(player->fTopCameraSlot()->fCast<tTurretCamera>(), nullptr);
    const tVec3f facing = turret->fLocalToWorldDir(turret->fFacing());
    EXPECT_NEAR(facing.x, -1.0f, 1e-5f);
    EXPECT_NEAR(facing.z, 0.0f, 1e-5f);
    EXPECT_TRUE(turret->fEndUse(player.fGetRawPtr()));
    EXPECT_EQ(player->fTopCameraSlot(), below);
    player->fClearCameraStack();
    user->fSetViewport(nullptr, nullptr);
}

// One turret on two machines in co-op: the owner's machine A (the use lock's authority, its player
// in seat 0) and machine B (seat 1); each machine has its own player and a copy of the other's,
// who is no local user there. One player at a time holds the turret, on both machines: the
// holder goes out in the lock's record, a player is refused while the other seat holds it, a
// player who took it while his machine asked lets go when the authority refuses him, and a
// holder whose machine leaves frees it for the one left.
class TurretUseLock : public Turret
{
protected:
    struct tMachine
    {
        tPlayerPtr mOwn;
        tPlayerPtr mOther;
        tTurretLogic* mTurret = nullptr;
        tNetUseLockSync* mLock = nullptr;
        tPlayerActionNodePtr mNode;
    };
    void SetUp() override
    {
        Turret::SetUp();
        fMakeMachines();
    }
    // Each machine's players and its turret with its tree, the turret free.
    void fMakeMachines()
    {
        for (int side = 0; side < 2; ++side)
        {
            tMachine& machine = mMachines[side];
            machine.mOwn = fPlayerOf(side, true);
            machine.mOther = fPlayerOf(1 - side, false);
            machine.mTurret = fTurret("GUN", {side * 5.0f, 0.0f, 0.0f}, nullptr, 1, 1, new tControlTurret());
            machine.mNode = new tPlayerActionNode(0, side == 0);
            machine.mLock =
                tNetTurretSync::fAddTurretTree(*machine.mNode, *machine.mTurret->fOwnerEntity(), 0)
                    ->fUseLock();
        }
        fOn(0);
    }
    // A player of the seat, this machine's own or the copy of the other machine's.
    static tPlayerPtr fPlayerOf(s32 seat, bool local)
    {
        Ekr::tUserInfo info;
        info.mIsLocal = local ? 1 : 0;
        tPlayerPtr player(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info))));
        player->fSetNetSlotIndex(seat);
        return player;
    }
    // What follows runs on that machine: its seats are its own player and the other's copy.
    tMachine& fOn(int side)
    {
        tMachine& machine = mMachines[side];
        mUnitHost.mSeatBySlot = [&machine](s32 slot) -> tPlayer*
        {
            return slot == machine.mOwn->fNetSlotIndex()     ? machine.mOwn.fGetRawPtr()
                   : slot == machine.mOther->fNetSlotIndex() ? machine.mOther.fGetRawPtr()
                                                             : nullptr;
        };
        mUnitHost.mPlayerBySlot = [&machine](s32 slot)
        { return slot == machine.mOwn->fNetSlotIndex() ? machine.mOwn.fGetRawPtr() : nullptr; };
        return machine;
    }
    // The lock's send from one machine, heard by the other (false: nothing sent).
    bool fCarryLock(int from)
    {
        Ekr::tBinaryStream out;
        fOn(from);
        const bool sent = mMachines[from].mLock->fSerialize(out);
        if (sent)
        {
            Ekr::tBinaryStream in(out.fBuffer().fBegin(), out.fBuffer().fCount());
            fOn(1 - from).mLock->fDeserialize(in);
        }
        return sent;
    }
    // The machine's own player takes the turret and its lock's send reaches the other machine,
    // which then names its copy of him as the holder and refuses its own player.
    void fTakeAndTell(int side)
    {
        tMachine& taker = fOn(side);
        ASSERT_TRUE(taker.mTurret->fTryToUse(taker.mOwn.fGetRawPtr()));
        ASSERT_TRUE(fCarryLock(side));
        tMachine& other = fOn(1 - side);
        EXPECT_EQ(other.mLock->fHolderPlayer(), other.mOther.fGetRawPtr())
            << "the other machine's seat holds it";
        EXPECT_FALSE(other.mTurret->fTryToUse(other.mOwn.fGetRawPtr())) << "held by the other seat";
        EXPECT_EQ(other.mLock->fRequestSlot(), tNetUseLockSync::cNone)
            << "a refused take-over asks for nothing";
    }
    std::vector<const tPlayer*> fUsers(int side) const
    {
        std::vector<const tPlayer*> users;
        for (const tTurretUser& user : mMachines[side].mTurret->fControlState().mUsers)
        {
            users.push_back(user.mPlayer.fGetRawPtr());
        }
        return users;
    }
    tMachine mMachines[2];
};

// The owner's player takes the turret on his machine, which holds it for him at once; on B the
// holder is his seat's copy, B's own player is refused while he holds it, the other machine's
// take-over is replayed there, and once A leaves B's player takes the turret and asks for it.
// Likewise B's player who asked first: the authority holds it for him and refuses A's player.
TEST_F(TurretUseLock, ATurretHeldOnEitherMachineIsHeldOnBoth)
{
    fTakeAndTell(0);
    tMachine& b = fOn(1);
    EXPECT_EQ(b.mLock->fHolder(), 0);
    EXPECT_TRUE(fUsers(1).empty());
    EXPECT_TRUE(b.mTurret->fTryToUse(b.mOther.fGetRawPtr())) << "the holder's replayed take-over";

    // A's machine leaves: its player lets the turret go on B, and B's player takes it.
    b.mLock->fOnPlayerLeft(0);
    EXPECT_EQ(b.mLock->fHolder(), tNetUseLockSync::cNone);
    EXPECT_TRUE(fUsers(1).empty()) << "the leaving seat's use ends";
    EXPECT_TRUE(b.mTurret->fTryToUse(b.mOwn.fGetRawPtr()));
    EXPECT_EQ(b.mLock->fRequestSlot(), 1);
}

TEST_F(TurretUseLock, TheAuthorityHoldsItForTheOtherMachinesPlayerWhoAskedFirst)
{
    // Refused on A though B's take-over was not replayed there yet.
    fTakeAndTell(1);
    tMachine& a = mMachines[0];
    tMachine& b = mMachines[1];
    ASSERT_TRUE(fCarryLock(0));
    EXPECT_EQ(fOn(1).mLock->fHolder(), 1);
    EXPECT_EQ(fUsers(1), std::vector<const tPlayer*>{b.mOwn.fGetRawPtr()}) << "granted: he stays";

    // He leaves: his machine gives the lock back, and the authority frees it for A's player.
    EXPECT_TRUE(b.mTurret->fEndUse(b.mOwn.fGetRawPtr()));
    ASSERT_TRUE(fCarryLock(1));
    fOn(0);
    EXPECT_EQ(a.mLock->fHolder(), tNetUseLockSync::cNone);
    EXPECT_TRUE(a.mTurret->fTryToUse(a.mOwn.fGetRawPtr()));
    // A's player leaves too: the lock is free again.
    EXPECT_TRUE(a.mTurret->fEndUse(a.mOwn.fGetRawPtr()));
    EXPECT_EQ(a.mLock->fHolder(), tNetUseLockSync::cNone);
}

// Both players take the turret before either machine hears of the other. The authority's player
// holds it: B's player, let in while his machine asked, lets go whether the authority's refusal
// or A's replayed take-over reaches B first, and A's player stays.
TEST_F(TurretUseLock, OfTwoTakingItAtOnceTheAuthoritysPlayerKeepsIt)
{
    for (const bool answerFirst : {true, false})
    {
        SCOPED_TRACE(answerFirst ? "the refusal first" : "the other's take-over first");
        fMakeMachines();
        tMachine& a = fOn(0);
        ASSERT_TRUE(a.mTurret->fTryToUse(a.mOwn.fGetRawPtr()));
        tMachine& b = fOn(1);
        ASSERT_TRUE(b.mTurret->fTryToUse(b.mOwn.fGetRawPtr())) << "B has heard nothing yet";
        ASSERT_TRUE(fCarryLock(1));
        EXPECT_EQ(fOn(0).mLock->fHolder(), 0) << "the request is refused";
        if (answerFirst)
        {
            ASSERT_TRUE(fCarryLock(0));
            EXPECT_TRUE(fUsers(1).empty()) << "refused: B's player let go";
            EXPECT_TRUE(fOn(1).mTurret->fTryToUse(b.mOther.fGetRawPtr()));
        }
        else
        {
            EXPECT_TRUE(fOn(1).mTurret->fTryToUse(b.mOther.fGetRawPtr())) << "B's player gives way";
            ASSERT_TRUE(fCarryLock(0));
        }
        fOn(1);
        EXPECT_EQ(fUsers(1), std::vector<const tPlayer*>{b.mOther.fGetRawPtr()});
        EXPECT_EQ(b.mOwn->fCurrentUnitLogic(), nullptr);
        EXPECT_EQ(b.mLock->fHolder(), 0);
        EXPECT_EQ(b.mLock->fRequestSlot(), tNetUseLockSync::cNone);
        EXPECT_FALSE(fCarryLock(1)) << "B has nothing left to ask or give back";
        EXPECT_EQ(fUsers(0), std::vector<const tPlayer*>{a.mOwn.fGetRawPtr()});
    }
}

// Each taking of a turret by a local player resets its stations' weapon HUD: the HUD made for
// the first driver (viewport 2) is kept after he leaves, the next local taking lets it go and
// the driver gets a new one; a second local user of a shared turret gives the driver a new HUD
// again (still on the driver's viewport), the old one told its player let go. A player of
// another machine resets nothing.
TEST_F(Turret, ALocalPlayersTakingResetsTheStationsWeaponHud)
{
    tTurretLogic* turret = fTurret("GUN", {0.0f, 0.0f, 0.0f}, nullptr, 1, 1, new tControlTurret());
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(2, nullptr));
    user->fSetViewport(nullptr, viewport.fGetRawPtr());
    const Ekr::tRefCounterPtr<Ekr::tUser> otherUser(new Ekr::tUser(false));
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> otherViewport(new Ekr::Gfx::tViewport(3, nullptr));
    otherUser->fSetViewport(nullptr, otherViewport.fGetRawPtr());
    const tPlayerPtr driver(new tPlayer(user));
    const tPlayerPtr rider(new tPlayer(otherUser));
    const tPlayerPtr remote(new tPlayer());
    bool shared = false;
    tFakeTurretServices host(tFakeTurretServices::cOverInstalled);
    host.mSharedTurrets = [&shared] { return shared; };
    tWeaponStation& station = *turret->fStation0();
    tWeapon& weapon = *turret->fWeapon0();

    ASSERT_TRUE(turret->fTryToUse(driver.fGetRawPtr()));
    const tWeaponUIPtr first(station.fWeaponUI());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fViewportIndex(), 2);
    ASSERT_TRUE(turret->fEndUse(driver.fGetRawPtr()));
    EXPECT_EQ(station.fWeaponUI(), first.fGetRawPtr()) << "kept while the AI drives";
    EXPECT_EQ(weapon.fWeaponUI(), nullptr);

    ASSERT_TRUE(turret->fTryToUse(remote.fGetRawPtr()));
    EXPECT_EQ(station.fWeaponUI(), first.fGetRawPtr()) << "another machine's player";
    ASSERT_TRUE(turret->fEndUse(remote.fGetRawPtr()));

    ASSERT_TRUE(turret->fTryToUse(driver.fGetRawPtr()));
    const tWeaponUIPtr second(station.fWeaponUI());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(weapon.fWeaponUI(), second.fGetRawPtr());
    EXPECT_EQ(second->fControllingPlayer(), driver.fGetRawPtr());

    shared = true;
    ASSERT_TRUE(turret->fTryToUse(rider.fGetRawPtr()));
    tWeaponUI* const third = station.fWeaponUI();
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, second.fGetRawPtr());
    EXPECT_EQ(third->fControllingPlayer(), driver.fGetRawPtr());
    EXPECT_EQ(third->fViewportIndex(), 2) << "the driver's viewport, not the rider's";
    EXPECT_EQ(weapon.fWeaponUI(), third);
    EXPECT_EQ(second->fControllingPlayer(), nullptr);
    EXPECT_EQ(second->fCalls().back(), (tWeaponUI::tCall{"ClearTargets", ""}));
    EXPECT_EQ(station.fPlayer(), driver.fGetRawPtr());

    turret->fEndAllUse();
    driver->fClearCameraStack();
    rider->fClearCameraStack();
    user->fSetViewport(nullptr, nullptr);
    otherUser->fSetViewport(nullptr, nullptr);
}

// The driver's stick turns his camera state; the barrel follows its pitch change and the turret
// its direction, while his turret camera is on top of his stack.
TEST_F(Turret, TheDriversStickRaisesTheBarrelAndTurnsTheTurretThroughHisCamera)
{
    tFakeTurretServices host(tFakeTurretServices::cOverInstalled);
    Ekr::Math::tVec2f stick(0.0f, 0.0f);
    host.mAimStick = [&stick](tPlayer&) { return stick; };
    tTurretLogic* turret = fTurret("GUN", {0.0f, 0.0f, 0.0f}, nullptr, 1, 1, new tControlTurret());
    ASSERT_EQ(turret->fFacingIndex(), -1) << "no facing constraint";
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(0, nullptr));
    user->fSetViewport(nullptr, viewport.fGetRawPtr());
    Ekr::Gfx::tTripod view;
    view.mEye = tVec3f(0.0f, 2.0f, -5.0f);
    view.mLookAt = tVec3f(0.0f, 2.0f, 5.0f);
    viewport->fCamera().fSetTripod(view);
    const tPlayerPtr player(new tPlayer(user));
    ASSERT_TRUE(turret->fTryToUse(player.fGetRawPtr()));
    turret->fStepAimBlend(1.0f);
    tWeapon& weapon = *turret->fWeapon0();
    // The camera starts where the turret points, within weapon 0's limits (-10 to 30 degrees).
    EXPECT_NEAR(turret->fCameraState().mYaw, 0.0f, 1e-6f);
    EXPECT_NEAR(turret->fCameraState().mPitchMax, 30.0f * 0.017453292f, 1e-6f);
    const f32 pitch = weapon.fPitch();

    // Up for 0.25 s at 60 degrees/s raises the barrel 15 degrees.
    stick = {0.0f, 1.0f};
    turret->fControlStep(0.25f);
    EXPECT_NEAR(weapon.fPitch(), pitch + 15.0f, 1e-3f);
    // 0.475 (0.5 once rescaled by 1/0.95) for 0.5 s at 80 degrees/s turns 20 degrees toward -x.
    stick = {0.475f, 0.0f};
    turret->fControlStep(0.5f);
    const f32 yaw = -20.0f * 0.017453292f;
    EXPECT_NEAR(turret->fCameraState().mYaw, yaw, 1e-5f);
    const tVec3f forward = turret->fOwnerEntity()->fGetMatrix().fZAxis();
    EXPECT_NEAR(forward.x, std::sin(yaw), 1e-4f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f) << "the body turns about its up axis only";
    EXPECT_NEAR(forward.z, std::cos(yaw), 1e-4f);
    EXPECT_NEAR(weapon.fPitch(), pitch + 15.0f, 1e-3f);

    // Under another camera the stick does nothing.
    player->fPushRTSCamera(nullptr);
    turret->fControlStep(0.5f);
    EXPECT_NEAR(turret->fCameraState().mYaw, yaw, 1e-5f);
    EXPECT_NEAR(player->fStats().fStat(tStringPtr("SESSION_STATS_TIME_USING_TURRETS")), 1.25f, 1e-5f);
    player->fClearCameraStack();
    turret->fEndUse(player.fGetRawPtr());
    user->fSetViewport(nullptr, nullptr);
}

// A local driver's aim starts along where he looked, not where the turret pointed: the first
// control step turns the turret there. The last user's leaving tells the turret's entity, as
// the taking over did, so that its script can let its control goal go.
TEST_F(Turret, ALocalDriversAimStartsWhereHeLookedAndTheEntityHearsHimLeave)
{
    struct tListeningTurret : tControlTurret
    {
        bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
        {
            mHeard.push_back(event.mId);
            return tControlTurret::fHandleLogicEvent(event);
        }
        std::vector<Ekr::u32> mHeard;
    };
    tFakeTurretServices host(tFakeTurretServices::cOverInstalled);
    host.mAimStick = [](tPlayer&) { return Ekr::Math::tVec2f(0.0f, 0.0f); };
    auto* listening = new tListeningTurret();
    tTurretLogic* turret = fTurret("GUN", {0.0f, 0.0f, 0.0f}, nullptr, 1, 1, listening);
    ASSERT_EQ(turret->fFacingIndex(), -1) << "no facing constraint";
    // The turret points along +x; its driver looks along +z.
    Ekr::Math::tMat3f along = Ekr::Math::tMat3f::cIdentity;
    along.fSetOrientation(tVec3f(1.0f, 0.0f, 0.0f), tVec3f(0.0f, 1.0f, 0.0f));
    turret->fOwnerEntity()->fMoveToXForm(along);
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(0, nullptr));
    user->fSetViewport(nullptr, viewport.fGetRawPtr());
    Ekr::Gfx::tTripod view;
    view.mEye = tVec3f(0.0f, 8.0f, -5.0f);
    view.mLookAt = tVec3f(0.0f, 0.0f, 5.0f);
    viewport->fCamera().fSetTripod(view);
    const tPlayerPtr player(new tPlayer(user));
    ASSERT_TRUE(turret->fTryToUse(player.fGetRawPtr()));
    EXPECT_NEAR(turret->fCameraState().mYaw, 0.0f, 1e-5f);
    turret->fControlStep(1.0f / 60.0f);
    const tVec3f forward = turret->fOwnerEntity()->fGetMatrix().fZAxis();
    EXPECT_NEAR(forward.x, 0.0f, 1e-4f);
    EXPECT_NEAR(forward.z, 1.0f, 1e-4f);

    const std::vector<Ekr::u32> taking = listening->mHeard;
    EXPECT_EQ(std::count(taking.begin(), taking.end(), GAME_EVENT_USER_CONTROL_END), 0);
    player->fClearCameraStack();
    EXPECT_TRUE(turret->fEndUse(player.fGetRawPtr()));
    const std::vector<Ekr::u32>& heard = listening->mHeard;
    EXPECT_EQ(std::count(heard.begin(), heard.end(), GAME_EVENT_USER_CONTROL_BEGIN), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), GAME_EVENT_USER_CONTROL_END), 1);
    user->fSetViewport(nullptr, nullptr);
}

// A stick turning past the facing constraint stops the turret at its edge and turns the camera
// back onto the turret.
TEST_F(Turret, TheStickStopsAtTheConstraintAndTheCameraIsTurnedBackOntoTheTurret)
{
    tFakeTurretServices host(tFakeTurretServices::cOverInstalled);
    host.mAimStick = [](tPlayer&) { return Ekr::Math::tVec2f(-0.5f, 0.0f); };
    tTurretLogic* arc = fTurret("ARC", {0.0f, 0.0f, 0.0f}, nullptr, 1, 1, new tControlTurret());
    ASSERT_NE(arc->fFacingIndex(), -1);
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(0, nullptr));
    user->fSetViewport(nullptr, viewport.fGetRawPtr());
    const tPlayerPtr player(new tPlayer(user));
    ASSERT_TRUE(arc->fTryToUse(player.fGetRawPtr()));
    arc->fStepAimBlend(1.0f);
    // A level barrel, so that the cone's edge lies in the ground plane.
    arc->fWeapon0()->fSetPitchClamped(0.0f);
    const tVec3f axis = arc->fLocalToWorldDir(arc->fFacingDir());
    // Half a second at 0.5/0.95 of 80 degrees/s is 21 degrees a step: past the 0.5 rad edge
    // after two.
    for (int i = 0; i < 3; ++i)
    {
        arc->fControlStep(0.5f);
    }
    const tVec3f body = arc->fOwnerEntity()->fGetMatrix().fZAxis();
    EXPECT_NEAR(std::acos(std::clamp(body.fDot(axis), -1.0f, 1.0f)), 0.5f, 1e-3f) << "at the edge";
    const f32 yaw = arc->fCameraState().mYaw;
    EXPECT_NEAR(tVec3f(std::sin(yaw), 0.0f, std::cos(yaw)).fDot(body), 1.0f, 1e-5f)
        << "the camera looks where the turret points";
    player->fClearCameraStack();
    arc->fEndUse(player.fGetRawPtr());
    user->fSetViewport(nullptr, nullptr);
}

// On a vehicle that links its turrets the driven turret becomes the master of the vehicle's
// other turrets while it has a driver; on a vehicle that does not, they stay their own.
TEST_F(Turret, ADrivenTurretLeadsTheOtherTurretsOfALinkingVehicle)
{
    for (const bool linked : {true, false})
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> truck(new Ekr::tEntity());
        tVehicleLogic* vehicle = new tVehicleLogic();
        vehicle->fSetSlaveLinkTurretChildren(linked);
        truck->fAcquireLogic(vehicle);
        truck->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mTurrets.push_back(truck);
        tTurretLogic* driven = fTurret("GUN", {}, truck.fGetRawPtr(), 1, 1, new tControlTurret());
        tTurretLogic* other = fTurret("GUN", {}, truck.fGetRawPtr(), 1);
        const tPlayerPtr driver(new tPlayer());
        ASSERT_TRUE(driven->fTryToUse(driver.fGetRawPtr()));
        EXPECT_EQ(other->fMasterTurret(), linked ? driven : nullptr) << linked;
        EXPECT_EQ(driven->fMasterTurret(), nullptr) << linked;
        EXPECT_TRUE(driven->fEndUse(driver.fGetRawPtr()));
        EXPECT_EQ(other->fMasterTurret(), nullptr) << linked;
    }
}

// A local player is refused, changing nothing, while the turret is disrupted, repaired or
// upgraded and when its entity refuses the control event; a player of another machine is not
// asked (its machine checked). Script reaches both through "TryToUse" and "EndUse".
// The perk tick of a turret: a disruption modifier switches it off until it runs out, a refund
// modifier raises its refund fraction for as long.
TEST_F(Turret, PerkModifiersDisruptTheTurretAndRaiseItsRefundWhileActive)
{
    tPerkTables tables(fLoadTableFile("perks.tab",
                                      "[table Perks]\nrow | PerkEffects:s\nJam | Jamming\n"
                                      "[table PerkEffects]\nrow | ORTriggers:s | Modifiers:s\n"
                                      "Jamming | Turrets | Jammed,Refund\n"
                                      "[table Triggers]\nrow | UnitTypesFilter:s[]\nTurrets | TURRET\n"
                                      "[table Modifiers]\nrow | Duration:n | TurretDisruption:b | "
                                      "TurretCashRefund:n\nJammed | 1 | false\nRefund | 1 | | 0.25\n"));
    tPerkTables::fSetInstance(&tables);
    mUnitHost.mPlayerCount = [] { return 1u; };
    mUnitHost.mPlayerAt = [this](u32 index) { return index == 0 ? mPlayer.fGetRawPtr() : nullptr; };
    tTurretLogic* turret = fTurret("GUN");
    mPlayer->fPerkManager().fAddPerk(tStringPtr("Jam"));
    turret->fPerkTick(0.1f);
    EXPECT_TRUE(turret->fDisrupted());
    EXPECT_FLOAT_EQ(turret->fPerkState()->fRefundFactor(), 0.25f);
    mPlayer->fPerkManager().fRemovePerk(tStringPtr("Jam"));
    turret->fPerkTick(0.5f);
    EXPECT_TRUE(turret->fDisrupted());
    turret->fPerkTick(0.5f);
    EXPECT_FALSE(turret->fDisrupted());
    EXPECT_FLOAT_EQ(turret->fPerkState()->fRefundFactor(), 0.0f);
    tPerkTables::fSetInstance(nullptr);
}

TEST_F(Turret, ALocalPlayerIsRefusedWhileDisruptedOrWhenTheEntityRefusesControl)
{
    tControlTurret* turret = new tControlTurret();
    turret->mAccept = false;
    fTurret("GUN", {0.0f, 0.0f, 0.0f}, nullptr, 1, 1, turret);
    const tPlayerPtr local(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    const tPlayerPtr remote(new tPlayer());
    EXPECT_FALSE(turret->fTryToUse(local.fGetRawPtr()));
    turret->mAccept = true;
    turret->fSetDisrupted(true);
    EXPECT_FALSE(turret->fTryToUse(local.fGetRawPtr()));
    EXPECT_FALSE(turret->fUnderUserControl());
    EXPECT_EQ(local->fCurrentUnitLogic(), nullptr);
    EXPECT_EQ(turret->fStation0()->fPlayer(), nullptr);
    EXPECT_TRUE(turret->fTryToUse(remote.fGetRawPtr())) << "the remote machine checked";
    EXPECT_TRUE(turret->fEndUse(remote.fGetRawPtr()));
    turret->fSetDisrupted(false);

    Ekr::fExportGoals(fVm());
    tTurretLogic::fExportScriptInterface(fVm());
    fVm().fRootTable().fBind("Player",
                             Ekr::tScriptClass<tPlayer, Ekr::tScriptNoConstructor<tPlayer>>(fVm().fVm()));
    fVm().fRootTable().fSetInstance("turret", static_cast<tTurretLogic*>(turret));
    fVm().fRootTable().fSetInstance("player", local.fGetRawPtr());
    EXPECT_TRUE(fEval<bool>("turret.TryToUse(player)"));
    EXPECT_TRUE(turret->fUsedBy(local.fGetRawPtr()));
    EXPECT_TRUE(fEval<bool>("turret.EndUse(player)"));
    EXPECT_FALSE(turret->fUnderUserControl());
    fRun("turret <- null; player <- null;");
}

// A facing-step turn (ARC: steps of 0.5 rad) sets the facing to the new step, restarts the aim
// blend from 0, which returns to 1 at 2.0 a second (0.5 s), points weapon 0's aim cone along the
// step and plays the turn; initialising (as the spawn does) restarts the blend silently.
TEST_F(Turret, AFacingStepTurnRestartsTheAimBlendAndPointsTheCone)
{
    tTurretLogic* turret = fTurret("ARC", {0.0f, 0.0f, 0.0f}, nullptr, 1);
    ASSERT_NE(turret->fFacingIndex(), -1);
    EXPECT_EQ(turret->fAimBlend(), 0.0f) << "the spawn's initial turn";
    turret->fStepAimBlend(0.5f);
    ASSERT_EQ(turret->fAimBlend(), 1.0f);
    const s32 before = turret->fFacingIndex();
    const u32 steps = static_cast<u32>(std::lround(2.0 * 3.14159265358979 / 0.5));
    mAudio.clear();
    turret->fRotateFacing(1, false);
    EXPECT_EQ(turret->fFacingIndex(), (before + 1) % static_cast<s32>(steps));
    EXPECT_EQ(turret->fFacing(), turret->fFacingDir());
    EXPECT_EQ(turret->fAimBlend(), 0.0f);
    EXPECT_EQ(mAudio, std::vector<u32>{0x9934D7F9u});
    const tVec3f cone = turret->fWeapon0()->fAimConeAxis();
    const tVec3f step = turret->fLocalToWorldDir(turret->fFacingDir());
    EXPECT_NEAR(cone.fDot(step), 1.0f, 1e-5f);
    turret->fStepAimBlend(0.25f);
    EXPECT_FLOAT_EQ(turret->fAimBlend(), 0.5f);
    turret->fStepAimBlend(0.25f);
    EXPECT_FLOAT_EQ(turret->fAimBlend(), 1.0f);
    turret->fStepAimBlend(0.25f);
    EXPECT_FLOAT_EQ(turret->fAimBlend(), 1.0f);
    // A blend still under way is not restarted by another step.
    turret->fRotateFacing(1, false);
    turret->fStepAimBlend(0.1f);
    turret->fRotateFacing(-1, false);
    EXPECT_FLOAT_EQ(turret->fAimBlend(), 0.2f);
    mAudio.clear();
    turret->fStepAimBlend(1.0f);
    turret->fRotateFacing(1, true);
    EXPECT_TRUE(mAudio.empty());
    EXPECT_EQ(turret->fAimBlend(), 0.0f);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// Rows of the upgrades table applied to a turret with one gun in bank 0: regeneration (column
// 41: delay 2, rate 5); a weapon row adds a last bank to station 0 with the gun, triggered by its
// control (MENU_PAUSE, value 3), the turret its turret entity, its pool unlimited, while an id the
// weapons table lacks adds nothing; column 28's 0.5 raises the hit-point modifier from 1 to 1.5
// and resets GUN's 100 hit points to 150; a proxy child the unit lacks, and a row outside the
// table, change nothing.
TEST_F(Turret, UpgradeRowsGiveRegenerationAWeaponBankAndHitPoints)
{
    const Ekr::tResourcePtr weapons =
        fLoadTableFile("weapons.tab", Testing::fWeaponsSource({{"rifle", {{27, "50"}}}}).c_str());
    ASSERT_TRUE(weapons);
    tWeaponDescTable::fInstance().fLoadTable(
        weapons->fFileAs<Ekr::lip::tDataTableFile>(Ekr::Rtti::FixedId::tDataTableFile)->fTable(0));
    std::string source = "[table Upgrades]\nrow";
    for (s32 c = 0; c <= 41; ++c)
    {
        const char* kind = (c >= 7 && c <= 9) || c == 37 || c == 38 ? "s"
                           : c == 36                                ? "f"
                           : c == 41                                ? "v"
                                                                    : "n";
        source += " | c" + std::to_string(c) + ":" + kind;
    }
    source += "\n";
    const auto row = [](const char* name, const std::vector<std::pair<s32, const char*>>& cells)
    {
        std::string text = name;
        for (s32 c = 0; c <= 41; ++c)
        {
            const auto cell =
                std::find_if(cells.begin(), cells.end(), [c](const auto& p) { return p.first == c; });
            text += std::string(" | ") + (cell != cells.end() ? cell->second : "");
        }
        return text + "\n";
    };
    source += row("REGEN", {{41, "2, 5"}}) + row("BANK", {{7, "rifle"}, {9, "MENU_PAUSE"}}) +
              row("UNKNOWN", {{7, "cannon"}, {9, "MENU_PAUSE"}}) + row("TOUGH", {{28, "0.5"}}) +
              row("PROXY", {{36, "levels/hook.ekrml"}, {37, "hook"}, {38, "hooked"}});
    const Ekr::tResourcePtr file = fLoadTableFile("upgrades.tab", source.c_str());
    ASSERT_TRUE(file);
    const Ekr::lip::tDataTable& upgrades =
        *file->fFileAs<Ekr::lip::tDataTableFile>(Ekr::Rtti::FixedId::tDataTableFile)->fTable(0);
    tTurretLogic* turret = fTurret("GUN", {0.0f, 0.0f, 0.0f}, nullptr, 1);
    turret->fResetHitPoints();
    ASSERT_FLOAT_EQ(turret->fHitPoints(), 100.0f);

    turret->fApplyUpgradeRow(upgrades, upgrades.fRowIndex(tStringPtr("REGEN")));
    EXPECT_FLOAT_EQ(turret->fRegenDelay(), 2.0f);
    EXPECT_FLOAT_EQ(turret->fRegenRate(), 5.0f);

    tWeaponStation& station = *turret->fStation0();
    turret->fApplyUpgradeRow(upgrades, upgrades.fRowIndex(tStringPtr("BANK")));
    ASSERT_EQ(station.fBankCount(), 2u);
    tWeaponBank& added = *station.fBankPtr(1);
    ASSERT_EQ(added.fWeaponCount(), 1u);
    EXPECT_EQ(added.fWeapon(0).fDesc().mWeaponId, tStringPtr("rifle"));
    EXPECT_EQ(added.fTriggerButton(), 3);
    EXPECT_TRUE(added.fEnabled());
    EXPECT_EQ(added.fWeapon(0).fPoolCount(), tWeapon::cUnlimitedPool);
    EXPECT_EQ(added.fWeapon(0).fTurretEntity(), turret->fOwnerEntity());
    turret->fApplyUpgradeRow(upgrades, upgrades.fRowIndex(tStringPtr("UNKNOWN")));
    EXPECT_EQ(station.fBankCount(), 2u);

    turret->fApplyUpgradeRow(upgrades, upgrades.fRowIndex(tStringPtr("TOUGH")));
    EXPECT_FLOAT_EQ(turret->fHitPointsModifier(), 1.5f);
    EXPECT_FLOAT_EQ(turret->fHitPoints(), 150.0f);

    const u32 children = turret->fOwnerEntity()->fChildCount();
    turret->fApplyUpgradeRow(upgrades, upgrades.fRowIndex(tStringPtr("PROXY")));
    turret->fApplyUpgradeRow(upgrades, -1);
    turret->fApplyUpgradeRow(upgrades, 5);
    EXPECT_EQ(turret->fOwnerEntity()->fChildCount(), children);
    EXPECT_EQ(turret->fCrewCount(), 0u);
    EXPECT_FLOAT_EQ(turret->fHitPoints(), 150.0f);
    EXPECT_EQ(station.fBankCount(), 2u);
    tWeaponDescTable::fInstance().fLoadTable(nullptr);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
std::vector<Ekr::u8> fSendActions(tNetBuildActionSync& sync)
{
    Ekr::tBinaryStream stream;
    EXPECT_TRUE(sync.fSerialize(stream));
    return std::vector<Ekr::u8>(stream.fBuffer().fBegin(),
                                stream.fBuffer().fBegin() + stream.fBuffer().fCount());
}

u32 fReplay(tNetBuildActionSync& replica, const std::vector<Ekr::u8>& bytes, tPlayer& player)
{
    Ekr::tBinaryStream reader(bytes.data(), static_cast<u32>(bytes.size()));
    return replica.fDeserialize(reader, TurretBuildActions::fReplayHandler(player));
}

// The authority's records replayed on a replica's turret standing on the site at (0, 0): a use
// makes the remote player its user, a second player's use is refused (turrets not shared),
// which queues his end of use back to the authority; an end of use and a repair (its effects and
// tutorial event 5 without the rescue flag) follow in order; records for a key without a site are
// skipped; a sale deletes the turret.
TEST_F(Turret, AnotherMachinesBuildActionsReplayOnTheTurretAtTheirSite)
{
    tBuildSiteLogic* pad = fLargeSite();
    ASSERT_NE(pad, nullptr);
    tTurretLogic* turret = fTurret("GUN", {0.2f, 0.0f, 0.3f}, nullptr, 1);
    ASSERT_EQ(pad->fTurret(), turret->fOwnerEntity());
    EXPECT_EQ(TurretBuildActions::fTurretAt({0, 0}), turret);
    EXPECT_EQ(TurretBuildActions::fTurretAt({3, 0}), nullptr);

    const tPlayerPtr gunner(new tPlayer());
    const tPlayerPtr other(new tPlayer());
    tNetBuildActionSync authority(true);
    tNetBuildActionSync replica(false);
    authority.fUseUnit({0, 0});
    authority.fUseUnit({5, 5});
    EXPECT_EQ(fReplay(replica, fSendActions(authority), *gunner), 2u);
    EXPECT_TRUE(turret->fUsedBy(gunner.fGetRawPtr()));
    EXPECT_TRUE(replica.fQueue().empty()) << "a missing site ends no use";

    authority.fUseUnit({0, 0});
    fReplay(replica, fSendActions(authority), *other);
    EXPECT_FALSE(turret->fUsedBy(other.fGetRawPtr()));
    ASSERT_EQ(replica.fQueue().size(), 1u);
    EXPECT_EQ(replica.fQueue()[0].mType, 5u) << "his refused use ends at the authority";

    mTutorials.clear();
    authority.fEndUse({0, 0});
    authority.fRepairTurret({0, 0});
    EXPECT_EQ(fReplay(replica, fSendActions(authority), *gunner), 2u);
    EXPECT_FALSE(turret->fUnderUserControl());
    EXPECT_TRUE(turret->fRepairing());
    EXPECT_EQ(mTutorials, (std::vector<std::pair<s32, bool>>{{5, false}}));

    authority.fSellTurret({0, 0});
    fReplay(replica, fSendActions(authority), *gunner);
    EXPECT_TRUE(turret->fOwnerEntity()->fIsDeletedOrQueued());
}

// Network trees ----------------------------------------------------------------------------------

TEST_F(Turret, ATurretsTreeHasSixChildrenInOrderAndTheTurretANetworkIdOfItsOwner)
{
    tNetObjectRegistry::fInstance().fReset();
    tPlayerActionNodePtr node(new tPlayerActionNode(0, true));
    tTurretLogic* turret = fTurret("GUN", {0.0f, 0.0f, 0.0f}, nullptr, 1);
    Ekr::tEntity& entity = *turret->fOwnerEntity();
    // The player's root numbers its own unit 0 and its build actions 1: the turret's tree is 2.
    tNetTurretSync* tree = tNetTurretSync::fAddTurretTree(*node, entity, 100000);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->fSyncId(), 2);
    EXPECT_TRUE(tree->fIsAuthority());
    EXPECT_EQ(node->fNextChildId(), 3);
    EXPECT_EQ(node->fFindChild(2), tree);
    std::vector<Ekr::u16> ids;
    for (const tNetSyncComponentPtr& child : tree->fChildComponents())
    {
        ids.push_back(child->fSyncId());
        EXPECT_TRUE(child->fIsAuthority());
    }
    EXPECT_EQ(ids, std::vector<Ekr::u16>({0, 1, 2, 3, 4, 5}));
    // Attached, the children are the turret's hit points, state events, use lock and step.
    EXPECT_EQ(turret->fLinkedHitPointComponent(), tree->fDamage());
    EXPECT_EQ(turret->fStateEventQueue(), tree->fWeaponBank());
    EXPECT_EQ(turret->fUseLock(), tree->fUseLock());
    EXPECT_EQ(turret->fRotationStepSync(), tree->fRotation());
    EXPECT_EQ(tree->fFindChild(3), tree->fUseLock());
    // The turret category counts from 3000 on the owner's id.
    EXPECT_EQ(turret->fNetId(), 103000);
    EXPECT_EQ(tNetObjectRegistry::fInstance().fFind(103000), turret);

    // A mobile turret's root has no children; an entity without a turret gets no tree.
    Ekr::tRefCounterPtr<Ekr::tEntity> gun(new Ekr::tEntity());
    tMobileTurretLogic* mobile = new tMobileTurretLogic();
    gun->fAcquireLogic(mobile);
    gun->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mTurrets.push_back(gun);
    tNetTurretSync* mobileTree = tNetTurretSync::fAddTurretTree(*node, *gun, 100000);
    ASSERT_NE(mobileTree, nullptr);
    EXPECT_EQ(mobileTree->fSyncId(), 3);
    EXPECT_TRUE(mobileTree->fChildComponents().empty());
    EXPECT_EQ(mobile->fNetId(), 103001);
    Ekr::tEntity plain;
    EXPECT_EQ(tNetTurretSync::fAddTurretTree(*node, plain, 100000), nullptr);
    EXPECT_EQ(node->fNextChildId(), 4);

    // Once the turret's entity is gone its tree is finished and its parent drops it.
    EXPECT_FALSE(tree->fIsFinished());
    EXPECT_TRUE(tree->fIsReady());
    entity.fDeleteImmediate();
    EXPECT_TRUE(tree->fIsFinished());
    node->fDropFinishedChildren();
    // Left: the own unit (child 0), the build actions (child 1) and, moved into the dropped
    // tree's place, the mobile one.
    ASSERT_EQ(node->fChildComponents().size(), 3u);
    EXPECT_EQ(node->fChildComponents()[0].fGetRawPtr(), node->fOwnUnitChild());
    EXPECT_EQ(node->fChildComponents()[1].fGetRawPtr(), &node->fBuildActions());
    EXPECT_EQ(node->fChildComponents()[2].fGetRawPtr(), mobileTree);
    // Deleting the owned objects deletes the mobile turret's entity.
    node->fDeleteOwnedObjects();
    EXPECT_TRUE(gun->fIsDeletedOrQueued());
    mSceneGraph->fTick(0.0f);
    EXPECT_TRUE(mobileTree->fIsFinished());
    tNetObjectRegistry::fInstance().fReset();
}

// Between two machines' trees of one player: the owner's send reaches the copy's turret, and an
// entry for a replacement's tree that is not made yet waits for it.
// Two machines add the same objects below one player's root in the same order: a vehicle, a
// turret, the hero, a unit given to the player and a breakable unit. Each gets the same child id
// and network id on both, each tree its own children in their fixed order, attached to its unit.
// Child 0 is a spawned unit's tree from the start, kept without a unit; a plain unit given to
// the player joins it and takes the next vehicle id.
TEST_F(Turret, MachinesAddingObjectsInOneOrderAgreeOnTheirChildAndNetworkIds)
{
    struct tMachine
    {
        tNetObjectRegistry mRegistry;
        tPlayerActionNodePtr mRoot;
        std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mUnits;
        std::vector<tNetSyncComponent*> mTrees;
        std::vector<Ekr::s32> mNetIds;
        Ekr::u32 mSpawnedSeed = 0;
    };
    const auto plainUnit = [this]
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fAcquireLogic(new tUnitLogic());
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        return entity;
    };
    tMachine machines[2];
    const tPlayerActionNode::tOwnUnitMaker makerBefore = tPlayerActionNode::fOwnUnitMaker();
    tNetSpawnedUnitSync::fInstallAsOwnUnitMaker();
    for (u32 m = 0; m < 2; ++m)
    {
        tMachine& machine = machines[m];
        tNetObjectRegistry* const before = tNetObjectRegistry::fSwapInstance(&machine.mRegistry);
        machine.mRoot = tPlayerActionNodePtr(new tPlayerActionNode(0, m == 0, 77));
        machine.mRoot->fTick();
        const auto* own = dynamic_cast<const tNetSpawnedUnitSync*>(machine.mRoot->fFindChild(0));
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(own->fIsOwnUnitChild());
        EXPECT_EQ(own->fSeed(), machine.mRoot->fOwnUnitSeed());
        Ekr::tRefCounterPtr<Ekr::tEntity> truck(new Ekr::tEntity());
        truck->fAcquireLogic(new tVehicleLogic());
        truck->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        machine.mUnits = {
            truck,       Ekr::tRefCounterPtr<Ekr::tEntity>(fTurret("GUN", {}, nullptr, 1)->fOwnerEntity()),
            plainUnit(), plainUnit(),
            plainUnit(), plainUnit()};
        tPlayerActionNode& root = *machine.mRoot;
        machine.mTrees.push_back(tNetVehicleSync::fAddVehicleTree(root, *machine.mUnits[0], 100000));
        machine.mTrees.push_back(tNetTurretSync::fAddTurretTree(root, *machine.mUnits[1], 100000));
        machine.mTrees.push_back(tNetHeroSync::fAddHeroTree(root, *machine.mUnits[2], 100000));
        tNetSpawnedUnitSync* const spawned =
            tNetSpawnedUnitSync::fAddSpawnedUnit(root, *machine.mUnits[3], 100000);
        machine.mTrees.push_back(spawned);
        machine.mTrees.push_back(tNetDamageSync::fAddDamageTree(root, *machine.mUnits[4]));
        tNetSpawnedUnitSync* const given =
            tNetSpawnedUnitSync::fAttachOwnUnit(root, *machine.mUnits[5], 100000);
        EXPECT_EQ(given, root.fOwnUnitChild());
        ASSERT_NE(given, nullptr);
        EXPECT_EQ(tUnitLogic::fFromEntity(machine.mUnits[5].fGetRawPtr())->fLinkedHitPointComponent(),
                  given->fDamage());
        // An entity that is no unit gets nothing and takes no id.
        Ekr::tEntity plain;
        EXPECT_EQ(tNetVehicleSync::fAddVehicleTree(root, plain, 100000), nullptr);
        EXPECT_EQ(tNetHeroSync::fAddHeroTree(root, plain, 100000), nullptr);
        EXPECT_EQ(tNetSpawnedUnitSync::fAddSpawnedUnit(root, plain, 100000), nullptr);
        EXPECT_EQ(tNetDamageSync::fAddDamageTree(root, plain), nullptr);
        EXPECT_EQ(tNetSpawnedUnitSync::fAttachOwnUnit(root, plain, 100000), nullptr);
        EXPECT_EQ(root.fNextChildId(), 7u);
        for (const Ekr::tRefCounterPtr<Ekr::tEntity>& unit : machine.mUnits)
        {
            machine.mNetIds.push_back(unit->fLogic()->fNetId());
        }
        machine.mSpawnedSeed = spawned != nullptr ? spawned->fSeed() : 0;
        tNetObjectRegistry::fSwapInstance(before);
    }
    tPlayerActionNode::fSetOwnUnitMaker(makerBefore);
    for (const tMachine& machine : machines)
    {
        ASSERT_EQ(machine.mTrees.size(), 5u);
        for (u32 i = 0; i < 5; ++i)
        {
            ASSERT_NE(machine.mTrees[i], nullptr) << i;
            EXPECT_EQ(machine.mTrees[i]->fSyncId(), 2 + i) << i;
            EXPECT_EQ(machine.mTrees[i]->fIsAuthority(), machine.mRoot->fIsAuthority());
            EXPECT_EQ(machine.mRoot->fFindChild(static_cast<Ekr::u16>(2 + i)), machine.mTrees[i]);
        }
        // Vehicles count from 1000, turrets from 3000, heroes from 2000 and spawned units from
        // 10000 on the player's id; a breakable unit registers nothing; the unit given to the
        // player counts among the vehicles.
        EXPECT_EQ(machine.mNetIds, (std::vector<Ekr::s32>{101000, 103000, 102000, 110000, -1, 101001}));
        const auto childIds = [](const tNetSyncComponent* tree)
        {
            std::vector<Ekr::u16> ids;
            for (const tNetSyncComponentPtr& child : tree->fChildComponents())
            {
                ids.push_back(child->fSyncId());
            }
            return ids;
        };
        EXPECT_EQ(childIds(machine.mTrees[0]), (std::vector<Ekr::u16>{0, 1, 2, 3, 4}));
        EXPECT_EQ(childIds(machine.mTrees[2]), (std::vector<Ekr::u16>{0, 1, 2}));
        EXPECT_EQ(childIds(machine.mTrees[3]), (std::vector<Ekr::u16>{0, 1, 2, 3, 4}));
        EXPECT_TRUE(childIds(machine.mTrees[4]).empty());
        // Attached: each unit's hits and weapon records go through its own tree.
        const auto* vehicle = static_cast<const tNetVehicleSync*>(machine.mTrees[0]);
        const tUnitLogic* truck = tUnitLogic::fFromEntity(machine.mUnits[0].fGetRawPtr());
        EXPECT_EQ(truck->fLinkedHitPointComponent(), vehicle->fDamage());
        EXPECT_EQ(truck->fStateEventQueue(), vehicle->fWeaponBank());
        EXPECT_EQ(truck->fUseLock(), vehicle->fUseLock());
        EXPECT_EQ(tVehicleLogic::fFromEntity(machine.mUnits[0].fGetRawPtr())->fNetSync(), vehicle);
        const auto* hero = static_cast<const tNetHeroSync*>(machine.mTrees[2]);
        EXPECT_EQ(tUnitLogic::fFromEntity(machine.mUnits[2].fGetRawPtr())->fStateEventQueue(),
                  hero->fWeaponBank());
        const auto* spawned = static_cast<const tNetSpawnedUnitSync*>(machine.mTrees[3]);
        EXPECT_EQ(tUnitLogic::fFromEntity(machine.mUnits[3].fGetRawPtr())->fLinkedHitPointComponent(),
                  spawned->fDamage());
        EXPECT_EQ(tUnitLogic::fFromEntity(machine.mUnits[4].fGetRawPtr())->fLinkedHitPointComponent(),
                  machine.mTrees[4]);
    }
    // The spawned unit's seed is the root's draw after its own unit's, alike on both machines.
    EXPECT_EQ(machines[0].mSpawnedSeed, machines[1].mSpawnedSeed);
    EXPECT_NE(machines[0].mSpawnedSeed, machines[0].mRoot->fOwnUnitSeed());

    // The owner left: the copies of what its player brought into play go, the level's
    // breakable unit stays.
    machines[1].mRoot->fDeleteOwnedObjects();
    for (u32 i = 0; i < 6; ++i)
    {
        EXPECT_EQ(machines[1].mUnits[i]->fIsDeletedOrQueued(), i != 4) << i;
    }
}

TEST_F(Turret, ATurretsAimTravelsInItsPlayersEntryTree)
{
    const tTurretPair pair = fTurretPair();
    const auto fCarry = [&](tNetSyncComponent& from, tNetSyncComponent& to)
    {
        tNetSyncEntry entry;
        const bool sent = from.fSerializeTree(&entry);
        Ekr::tBinaryStream out;
        entry.fWrite(out);
        Ekr::tBinaryStream in(out.fBuffer().fBegin(), out.fBuffer().fCount());
        to.fReadEntryTree(in);
        to.fApplyPending();
        return sent;
    };
    pair.mSource->fWeapon0()->fSetForcedAimPoint(tVec3f(1.0f, 2.0f, 3.0f));
    pair.mSource->fWeapon0()->fUpdateAim();
    // Its weapon turned toward the point, seen from the turret at the origin: (1, 3) on the ground.
    pair.mSource->fWeapon0()->fSetYawClamped(std::atan2(1.0f, 3.0f));
    ASSERT_TRUE(fCarry(*pair.mOwner, *pair.mCopy));
    pair.mTarget->fWeapon0()->fUpdateAim();
    EXPECT_EQ(pair.mTarget->fAimPoint(), tVec3f(1.0f, 2.0f, 3.0f));
    // The copy neither targets nor is steered: it faces the way its owner's weapon turned.
    const tVec3f facing = pair.mTarget->fComputeFacing();
    EXPECT_NEAR(facing.x, 1.0f / std::sqrt(10.0f), 1e-4f);
    EXPECT_NEAR(facing.y, 0.0f, 1e-6f);
    EXPECT_NEAR(facing.z, 3.0f / std::sqrt(10.0f), 1e-4f);
    EXPECT_FALSE(fCarry(*pair.mOwner, *pair.mCopy)) << "nothing moved";

    // The owner's replacement turret (tree 0 of its build actions) sends before the copy made
    // its own: the entry waits below the copy's build actions and reaches the tree once made.
    tTurretLogic* replacement = fTurret("GUN", {9.0f, 0.0f, 0.0f}, nullptr, 1);
    tTurretLogic* replacementCopy = fTurret("GUN", {9.0f, 0.0f, 5.0f}, nullptr, 1);
    tNetTurretSync::fAddTurretTree(pair.mOwner->fBuildActions(), *replacement->fOwnerEntity(), 0);
    replacement->fWeapon0()->fSetForcedAimPoint(tVec3f(4.0f, 0.0f, 4.0f));
    replacement->fWeapon0()->fUpdateAim();
    ASSERT_TRUE(fCarry(*pair.mOwner, *pair.mCopy));
    EXPECT_EQ(pair.mCopy->fBuildActions().fOrphanEntryCount(), 1u);
    tNetTurretSync* late =
        tNetTurretSync::fAddTurretTree(pair.mCopy->fBuildActions(), *replacementCopy->fOwnerEntity(), 0);
    pair.mCopy->fApplyPending();
    EXPECT_EQ(pair.mCopy->fBuildActions().fOrphanEntryCount(), 0u);
    EXPECT_EQ(late->fStoredAimPoint(), tVec3f(4.0f, 0.0f, 4.0f));
}

// A copy takes each shot along the aim its owner fired it with, though its tracks have not yet
// turned it there. One that hears its owner's shots before any aim keeps them until the first
// aim is set (its heading is still its unturned +z): sent before the aim, or in the same send
// (whose children's records are read before the root's aim). Once aimed, a shot sent alone
// leaves along the last aim, and one sent with a new aim along the new one.
TEST_F(Turret, ACopysShotsLeaveAlongTheAimTheyWereFiredWith)
{
    for (const bool sameSend : {false, true})
    {
        SCOPED_TRACE(sameSend ? "aim and shot in one send" : "the shot first");
        const tTurretPair pair = fTurretPair();
        const auto fCarry = [&]
        {
            tNetSyncEntry entry;
            pair.mOwner->fSerializeTree(&entry);
            Ekr::tBinaryStream out;
            entry.fWrite(out);
            Ekr::tBinaryStream in(out.fBuffer().fBegin(), out.fBuffer().fCount());
            pair.mCopy->fReadEntryTree(in);
            pair.mCopy->fApplyPending();
        };
        // The heading each shot the copy takes leaves along (its body's, which no move step
        // turns here).
        std::vector<tVec3f> facings;
        mShotHooks.mFire = [&](tWeapon& weapon, tScreenTarget*)
        { facings.push_back(weapon.fTurretHeading()); };
        const auto fShoot = [&]
        {
            tNetWeaponBankRecord fire;
            fire.mFlags = tNetWeaponBankRecord::cFlagFire;
            tNetWeaponBankRecord stop;
            stop.mFlags = tNetWeaponBankRecord::cFlagStop;
            pair.mSent->fWeaponBank()->fQueueBankRecord(fire);
            pair.mSent->fWeaponBank()->fQueueBankRecord(stop);
        };
        // The owner's weapon turned toward a point on the ground, seen from the turret at the
        // origin.
        const auto fAim = [&](f32 x, f32 z)
        {
            pair.mSource->fWeapon0()->fSetForcedAimPoint(tVec3f(x, 0.0f, z));
            pair.mSource->fWeapon0()->fUpdateAim();
            pair.mSource->fWeapon0()->fSetYawClamped(std::atan2(x, z));
        };
        fShoot();
        if (sameSend)
        {
            fAim(1.0f, 3.0f);
        }
        fCarry();
        if (!sameSend)
        {
            EXPECT_TRUE(facings.empty()) << "a shot left before the copy was aimed";
            EXPECT_EQ(pair.mHeard->fWeaponBank()->fHeldCount(), 2u);
            fAim(1.0f, 3.0f);
            fCarry();
        }
        EXPECT_EQ(pair.mHeard->fWeaponBank()->fHeldCount(), 0u);
        // Aimed: the next shot, with no aim of its own, leaves along the last one.
        fShoot();
        fCarry();
        // The owner turned and fired: the shot and its aim travel in one send.
        fAim(-3.0f, 4.0f);
        fShoot();
        fCarry();
        const f32 root10 = std::sqrt(10.0f);
        const std::vector<tVec3f> expected{
            {1.0f / root10, 0.0f, 3.0f / root10}, {1.0f / root10, 0.0f, 3.0f / root10}, {-0.6f, 0.0f, 0.8f}};
        ASSERT_EQ(facings.size(), expected.size());
        for (std::size_t i = 0; i < facings.size(); ++i)
        {
            EXPECT_NEAR(facings[i].x, expected[i].x, 1e-4f) << i;
            EXPECT_NEAR(facings[i].z, expected[i].z, 1e-4f) << i;
        }
    }
}

TEST_F(Turret, AnOnlineTurretJoinsATreeAtItsSpawnUnlessItHasOneOrRidesAVehicle)
{
    tPlayerActionNodePtr node(new tPlayerActionNode(0, true));
    tFakeTurretServices host(tFakeTurretServices::cOverInstalled);
    std::vector<tTurretLogic*> joined;
    host.mJoinOnlineTree = [&](tTurretLogic& turret)
    {
        joined.push_back(&turret);
        tNetTurretSync::fAddTurretTree(*node, *turret.fOwnerEntity(), 0);
    };
    tTurretLogic* standing = fTurret("GUN");
    ASSERT_EQ(joined, std::vector<tTurretLogic*>({standing}));
    EXPECT_EQ(standing->fStateEventQueue(), static_cast<tNetTurretSync*>(node->fFindChild(2))->fWeaponBank());
    // A turret that already has its tree (its state events) and one on a vehicle join none.
    tTurretLogic* prepared = new tTurretLogic();
    prepared->fSetStateEvents(
        Ekr::tRefCounterPtr<tStateEventSyncComponent>(new tStateEventSyncComponent(true)));
    fTurret("GUN", {2.0f, 0.0f, 0.0f}, nullptr, 0, 1, prepared);
    Ekr::tRefCounterPtr<Ekr::tEntity> truck(new Ekr::tEntity());
    truck->fAcquireLogic(new tVehicleLogic());
    truck->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mTurrets.push_back(truck);
    fTurret("GUN", {0.0f, 0.0f, 0.0f}, truck.fGetRawPtr());
    EXPECT_EQ(joined.size(), 1u);
    EXPECT_EQ(node->fNextChildId(), 3);
}

// A heading a peer sends is brought into -pi..pi, a whole turn more or less being the same
// heading; one that is no number leaves the weapon's heading as it was.
TEST_F(Turret, AWeaponTakesAPeersHeadingWithinOneTurn)
{
    const tWeaponPtr weapon(new tWeapon(*mWeaponDesc, {}));
    constexpr f32 cPi = 3.14159265f;
    const struct
    {
        f32 mSent;
        f32 mHeading;
    } cases[] = {
        {0.5f, 0.5f},
        {-2.0f, -2.0f},
        {cPi, cPi},
        {-cPi, -cPi},
        {1.5f * cPi, -0.5f * cPi},
        {-1.5f * cPi, 0.5f * cPi},
        {7.0f, 7.0f - 2.0f * cPi},
        {-20.0f, -20.0f + 6.0f * cPi},
    };
    for (const auto& c : cases)
    {
        weapon->fSetYawClamped(c.mSent);
        EXPECT_NEAR(weapon->fYaw(), c.mHeading, 1e-5f) << c.mSent;
    }
    weapon->fSetYaw(0.25f);
    for (const f32 bad : {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                          -std::numeric_limits<f32>::infinity()})
    {
        weapon->fSetYawClamped(bad);
        EXPECT_EQ(weapon->fYaw(), 0.25f) << bad;
    }
}

TEST_F(Turret, ATurretsAimGoesOutOnlyWhenItMovedBeyondItsTolerance)
{
    const tTurretPair pair = fTurretPair();
    ASSERT_TRUE(pair.mSent != nullptr && pair.mHeard != nullptr);
    EXPECT_FALSE(pair.mHeard->fIsAuthority());
    const auto fAimAt = [](tTurretLogic& turret, const tVec3f& point)
    {
        turret.fWeapon0()->fSetForcedAimPoint(point);
        turret.fWeapon0()->fUpdateAim();
    };
    const auto fSend = [&]() -> bool
    {
        Ekr::tBinaryStream out;
        if (!pair.mSent->fSerialize(out))
        {
            return false;
        }
        EXPECT_EQ(out.fBuffer().fCount(), 20u);
        Ekr::tBinaryStream in(out.fBuffer().fBegin(), out.fBuffer().fCount());
        pair.mHeard->fDeserialize(in);
        return true;
    };
    fAimAt(*pair.mSource, tVec3f(1.0f, 2.0f, 3.0f));
    ASSERT_TRUE(fSend());
    // The copy's weapon takes the sender's heading, not the one from its own place.
    EXPECT_FLOAT_EQ(pair.mTarget->fWeapon0()->fYaw(), pair.mSource->fWeapon0()->fYaw());
    pair.mTarget->fWeapon0()->fUpdateAim();
    EXPECT_EQ(pair.mTarget->fAimPoint(), tVec3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(pair.mHeard->fStoredAimPoint(), tVec3f(1.0f, 2.0f, 3.0f));
    // 0.005 on every axis is within the tolerance, 0.02 on one is not.
    fAimAt(*pair.mSource, tVec3f(1.005f, 2.005f, 3.005f));
    EXPECT_FALSE(fSend());
    fAimAt(*pair.mSource, tVec3f(1.02f, 2.0f, 3.0f));
    EXPECT_TRUE(fSend());
    EXPECT_EQ(pair.mHeard->fStoredAimPoint(), tVec3f(1.02f, 2.0f, 3.0f));
    // A copy nobody steers from its machine sends nothing; a record cut short applies nothing.
    fAimAt(*pair.mTarget, tVec3f(9.0f, 9.0f, 9.0f));
    Ekr::tBinaryStream none;
    EXPECT_FALSE(pair.mHeard->fSerialize(none));
    const Ekr::u8 cut[12] = {};
    Ekr::tBinaryStream in(cut, sizeof(cut));
    pair.mHeard->fDeserialize(in);
    EXPECT_EQ(pair.mHeard->fStoredAimPoint(), tVec3f(1.02f, 2.0f, 3.0f));

    // A mobile turret's aim: the authority sends its seat weapon's point and pitch while the
    // vehicle is driven; a copy never sends.
    Ekr::tRefCounterPtr<Ekr::tEntity> truck(new Ekr::tEntity());
    tVehicleLogic* vehicle = new tVehicleLogic();
    truck->fAcquireLogic(vehicle);
    truck->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    mTurrets.push_back(truck);
    Ekr::tRefCounterPtr<Ekr::tEntity> gun(new Ekr::tEntity());
    gun->fAcquireLogic(new tMobileTurretLogic());
    gun->fAttachAndSpawn(truck.fGetRawPtr());
    const tWeaponPtr seatWeapon(new tWeapon(*mWeaponDesc, {}));
    tVehicleSeat seat;
    seat.mEntity.fReset(gun.fGetRawPtr());
    seat.mWeapons.push_back(seatWeapon);
    vehicle->fSeats().push_back(seat);
    tNetTurretSync* mobile = tNetTurretSync::fAddTurretTree(*pair.mOwner, *gun, 0);
    tNetTurretSync* mobileCopy = tNetTurretSync::fAddTurretTree(*pair.mCopy, *gun, 0);
    seatWeapon->fSetForcedAimPoint(tVec3f(4.0f, 0.0f, 0.0f));
    seatWeapon->fUpdateAim();
    seatWeapon->fSetPitchClamped(20.0f);
    Ekr::tBinaryStream idle;
    EXPECT_FALSE(mobile->fSerialize(idle)) << "nobody drives and the weapon has no target";
    vehicle->fSetControllingPlayer(0);
    Ekr::tBinaryStream out;
    ASSERT_TRUE(mobile->fSerialize(out));
    EXPECT_EQ(mobile->fStoredPitch(), 20.0f);
    EXPECT_FALSE(mobileCopy->fSerialize(none));
    // Applied, the seat weapon takes the pitch (clamped to its 30 degrees).
    seatWeapon->fSetPitchClamped(0.0f);
    Ekr::tBinaryStream back(out.fBuffer().fBegin(), out.fBuffer().fCount());
    const f32 sentYaw = seatWeapon->fYaw();
    seatWeapon->fSetYaw(1.0f);
    mobileCopy->fDeserialize(back);
    EXPECT_EQ(seatWeapon->fPitch(), 20.0f);
    EXPECT_FLOAT_EQ(seatWeapon->fYaw(), sentYaw);
    EXPECT_EQ(mobileCopy->fStoredAimPoint(), tVec3f(4.0f, 0.0f, 0.0f));
}
} // namespace
} // namespace Gav
