// A turret with a skeleton: the build site turret of the sample tree, its skeleton and
// animations compiled from their sources and its motion states run from its script, rests its
// barrel where the skeleton binds it and kicks it back when its rifle fires; and a turret whose
// skeleton carries a turret orient track turns to its aim through its move step.

#include "game/anim/tTurretOrientTrack.hpp"
#include "game/player/tPlayer.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/anim/AnimScriptExports.hpp"
#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/files/SceneScriptExports.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace Gav
{
namespace
{
using namespace Ekr;
using Math::tVec3f;

std::string fSampleSource(const std::string& name)
{
    std::ifstream in(std::string(GAV_SAMPLE_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The turret's motion-map class as its script declares it, from its line to the first line
// that closes a class; empty when the script is not as expected.
std::string fSampleMotionMapClass()
{
    const std::string script = fSampleSource("levels/dev/dev_site_turret.nut");
    const std::size_t from = script.find("class DevSiteTurretMotionMap extends Anim.MotionMap\n");
    const std::size_t to = from == std::string::npos ? from : script.find("\n}\n", from);
    return to == std::string::npos ? std::string() : script.substr(from, to + 3 - from);
}

class TurretAnimation : public tScriptTestVm, public AnimTest::tAnimDepot
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        fRegisterSceneScriptExporters();
        Anim::fRegisterAnimation();
        fVm().fReset();
        fVm().fRegisterEngineClasses();
        fSetSceneDepot(&mDepot);
        fWriteSource("levels/dev/dev_site_turret.sklb", fSampleSource("levels/dev/dev_site_turret.sklml"));
        fWriteSource("levels/dev/dev_site_turret.anib", fSampleSource("levels/dev/dev_site_turret.anipk"));
        mRig = fLoad("levels/dev/dev_site_turret.sklb");
        mMoves = fLoad("levels/dev/dev_site_turret.anib");
        ASSERT_TRUE(mRig->fIsLoaded() && mMoves->fIsLoaded());

        mEntity = tRefCounterPtr<tEntity>(new tEntity());
        mTurret = new tTurretLogic();
        mEntity->fAcquireLogic(mTurret);
        mSkeleton = new Anim::tAnimatedSkeleton(mRig, mEntity.fGetRawPtr());
        mTurret->fAnimatable()->fSetSkeleton(mSkeleton.fGetRawPtr());
    }
    void TearDown() override
    {
        mSkeleton->fShutdown();
        mEntity->fAcquireLogic(static_cast<tLogic*>(nullptr));
        fSetSceneDepot(nullptr);
        tScriptTestVm::TearDown();
    }

    // The barrel bone's offset from where the skeleton binds it, after a step of the skeleton.
    tVec3f fBarrelAfter(f32 dt)
    {
        mSkeleton->fAnimate(dt);
        mSkeleton->fPostAnimate(dt);
        return mSkeleton->fBoneMatrices()[1].fTranslation();
    }

    // An idle target off the turret's right (+x), and a turret orient track turning the turret
    // toward it at `turnRate`.
    void fAimAtTheRight(f32 turnRate)
    {
        mIdle = tRefCounterPtr<tEntity>(new tEntity());
        mIdle->fMoveTo(tVec3f(10.0f, 0.0f, 0.0f));
        mTurret->fSetIdleTarget(mIdle.fGetRawPtr());
        mTurret->fSetTableTurnRate(turnRate);
        tTurretOrientTrackDesc desc;
        desc.mTurret = mTurret;
        desc.mBlendIn = 0.0f;
        ASSERT_NE(tTurretOrientTrack::fPush(desc, *mSkeleton), nullptr);
    }
    // A frame: the turret's skeleton steps, then the turret's move step.
    void fStep(f32 dt)
    {
        mTurret->fAnimatable()->fAnimate(dt);
        mTurret->fMoveST(dt);
    }

    tResourcePtr mRig;
    tResourcePtr mMoves;
    tRefCounterPtr<tEntity> mIdle;
    tRefCounterPtr<tEntity> mEntity;
    tTurretLogic* mTurret = nullptr;
    tRefCounterPtr<Anim::tAnimatedSkeleton> mSkeleton;
};

// The skeleton has the post and the barrel a metre above it. Resting, the barrel stays where
// it is bound; each shot of the rifle (whose animated entity is the turret) runs the turret's
// "Recoil" state, which kicks the barrel 0.2 back along -z by its second key (a thirtieth of a
// second in) and brings it home by its last (0.2 s in), as the animation's source gives.
TEST_F(TurretAnimation, TheSiteTurretRestsItsBarrelAndKicksItBackAtEachShot)
{
    const lip::tSkeletonFile* file = mSkeleton->fSkeletonFile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->fBoneCount(), 2u);
    const lip::tAnimPackFile* pack = fLoadedAnimPackFile(mMoves.fGetRawPtr());
    ASSERT_NE(pack, nullptr);
    ASSERT_NE(pack->fFind(tStringPtr("rest")), nullptr);
    ASSERT_NE(pack->fFind(tStringPtr("fire")), nullptr);
    EXPECT_FLOAT_EQ(pack->fFind(tStringPtr("fire"))->mLengthLooping, 0.2f);

    const std::string motionMap = fSampleMotionMapClass();
    ASSERT_FALSE(motionMap.empty());
    ASSERT_TRUE(fRun(motionMap + "map <- DevSiteTurretMotionMap();"));
    mTurret->fAnimatable()->fSetMotionMap(fVm().fRootTable().fGetSlot("map"));
    ASSERT_TRUE(mTurret->fAnimatable()->fExecuteMotionState(tStringPtr("Rest")));

    tWeaponDescPtr desc = tWeaponDesc::fCreate();
    tWeaponCreateParams params;
    params.mAnimatedEntity.fReset(mEntity.fGetRawPtr());
    const tWeaponPtr rifle(new tWeapon(*desc, params));
    rifle->fOnSpawn();
    ASSERT_TRUE(rifle->fRecoilTrack().fValid()) << "the turret's map has the state";

    const f32 dt = 1.0f / 30.0f;
    const f32 tolerance = 1e-3f;
    for (int frame = 0; frame < 3; ++frame)
    {
        const tVec3f rest = fBarrelAfter(dt);
        EXPECT_NEAR(rest.fLength(), 0.0f, tolerance) << "resting, frame " << frame;
    }
    for (int shot = 0; shot < 3; ++shot)
    {
        rifle->fOnShotFired(0, Math::tMat3f::cIdentity);
        const tVec3f kicked = fBarrelAfter(dt);
        EXPECT_NEAR(kicked.x, 0.0f, tolerance) << shot;
        EXPECT_NEAR(kicked.y, 0.0f, tolerance) << shot;
        if (shot == 0)
        {
            // The skeleton eases a bone into the first partial track that ever drives it.
            EXPECT_LT(kicked.z, -0.1f);
            EXPECT_GT(kicked.z, -0.2f - tolerance);
        }
        else
        {
            EXPECT_NEAR(kicked.z, -0.2f, tolerance) << shot;
        }
        tVec3f back;
        for (int frame = 0; frame < 6; ++frame)
        {
            back = fBarrelAfter(dt);
        }
        EXPECT_NEAR(back.fLength(), 0.0f, tolerance) << "home again after shot " << shot;
    }
    rifle->fOnDelete();
}

// With a skeleton the turret no longer turns itself to its aim: its orient track turns it, and
// its move step adds the track's turn to its pose. A turret facing +z whose idle target stands
// off its right (+x) turns there, upright, and stays.
TEST_F(TurretAnimation, ATurretWithASkeletonTurnsToItsAimByItsOrientTrack)
{
    ASSERT_NO_FATAL_FAILURE(fAimAtTheRight(60.0f));
    const f32 dt = 1.0f / 60.0f;
    EXPECT_NEAR(mEntity->fGetMatrix().fZAxis().z, 1.0f, 1e-6f);
    fStep(dt);
    EXPECT_GT(mEntity->fGetMatrix().fZAxis().x, 0.05f) << "it starts turning at once";
    for (int frame = 0; frame < 120; ++frame)
    {
        fStep(dt);
    }
    const tVec3f heading = mEntity->fGetMatrix().fZAxis();
    EXPECT_NEAR(heading.x, 1.0f, 1e-3f);
    EXPECT_NEAR(heading.z, 0.0f, 1e-2f);
    EXPECT_NEAR(mEntity->fGetMatrix().fYAxis().y, 1.0f, 1e-4f) << "upright";
}

// A motion state the turret runs on its crew "and itself" reaches what its equipment carries:
// each spawned item whose logic animates with a motion map runs it with the turret as its
// "OwnerLogic"; an item without a map and one not spawned are passed over, and a state for the
// crew alone leaves the items still.
TEST_F(TurretAnimation, ATurretsOwnMotionStateReachesWhatItsEquipmentCarries)
{
    tUnitLogic::fExportScriptInterface(fVm());
    tTurretLogic::fExportScriptInterface(fVm());
    ASSERT_TRUE(fRun(
        "heard <- [];"
        "class CarriedMap extends Anim.MotionMap {"
        "  function Wave(params) { ::heard.append(params.OwnerLogic == ::owner ? \"owner\" : \"other\"); }"
        "}"
        "function Heard() { local t = \"\"; foreach (i, h in ::heard) t += (i > 0 ? \",\" : \"\") + h; "
        "return t; }"));
    HSQUIRRELVM vm = fVm().fVm();
    sq_pushroottable(vm);
    sq_pushstring(vm, "owner", -1);
    mTurret->fPushScriptInstance(vm);
    sq_newslot(vm, -3, SQFalse);
    sq_pop(vm, 1);

    EquipmentManager& equipment = mTurret->fEquipment();
    std::vector<tRefCounterPtr<tEntity>> carried;
    for (const bool withMap : {true, false, true})
    {
        EquipmentManagerItem item;
        item.mAnchorName = tStringPtr("prop");
        equipment.fAddItem(item);
        tRefCounterPtr<tEntity> spawned(new tEntity());
        tTurretLogic* const logic = new tTurretLogic();
        spawned->fAcquireLogic(logic);
        if (withMap)
        {
            ASSERT_TRUE(fRun("made <- CarriedMap();"));
            logic->fAnimatable()->fSetMotionMap(fVm().fRootTable().fGetSlot("made"));
        }
        equipment.fItem(equipment.fItemCount() - 1)->mSpawned = spawned;
        carried.push_back(spawned);
    }
    EquipmentManagerItem unspawned;
    unspawned.mAnchorName = tStringPtr("prop");
    equipment.fAddItem(unspawned);

    mTurret->fApplyMotionStateToSoldiers(tStringPtr("Wave"), false);
    EXPECT_EQ(fEval<std::string>("Heard()"), "") << "the crew's alone";
    mTurret->fApplyMotionStateToSoldiers(tStringPtr("Wave"), true);
    EXPECT_EQ(fEval<std::string>("Heard()"), "owner,owner");
    for (const tRefCounterPtr<tEntity>& item : carried)
    {
        item->fAcquireLogic(static_cast<tLogic*>(nullptr));
    }
}

// A local player takes the turret over while its orient track is still turning it toward its
// idle target. The track then no longer steps and keeps its last turn, but the player alone
// turns the turret from then on: without his input it stays where it was taken over, frame
// after frame (the track's last turn added at every move step spun it at the track's rate). Once
// he leaves, the track turns it on to its aim.
TEST_F(TurretAnimation, ATurretTakenOverMidTurnStaysWhereThePlayerLeavesIt)
{
    ASSERT_NO_FATAL_FAILURE(fAimAtTheRight(2.0f));
    const f32 dt = 1.0f / 60.0f;
    const auto fYaw = [&]
    {
        const tVec3f heading = mEntity->fGetMatrix().fZAxis();
        return std::atan2(heading.x, heading.z);
    };
    for (int frame = 0; frame < 10; ++frame)
    {
        fStep(dt);
    }
    const f32 taken = fYaw();
    ASSERT_GT(taken, 0.05f) << "turning toward +x";
    ASSERT_LT(taken, 1.0f) << "not there yet";

    const tRefCounterPtr<tUser> user(new tUser(false));
    const tPlayerPtr player(new tPlayer(user));
    ASSERT_TRUE(player->fIsLocalUser());
    mTurret->fControlState().mUsers.push_back(tTurretUser{player});
    ASSERT_TRUE(mTurret->fLocallyControlled());
    for (int frame = 0; frame < 120; ++frame)
    {
        fStep(dt);
    }
    EXPECT_NEAR(fYaw(), taken, 1e-4f) << "two seconds under the player's control";

    mTurret->fControlState().mUsers.clear();
    for (int frame = 0; frame < 600; ++frame)
    {
        fStep(dt);
    }
    EXPECT_NEAR(fYaw(), 1.5707964f, 1e-2f) << "on its aim again";
}
} // namespace
} // namespace Gav
