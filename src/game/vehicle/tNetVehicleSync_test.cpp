/*
 * Tests a vehicle's transform, event and steering records between two sync trees in one process,
 * side 0 being the authority and side 1 the copy. Each side has its own entity, vehicle and player
 * object, and the player is local on side 1 only. fSent collects what a component sends and fGive
 * feeds bytes to its counterpart, so every exchange is explicit. The order of sends matters, since
 * each one empties the queue and updates the state that the next is compared with.
 */
#include "game/vehicle/tNetVehicleSync.hpp"

#include "game/level/net/tNetSyncBytes_test.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"
#include "game/vehicle/tNetVehicleControlSync.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/world/path/tRoadTestLevel_test.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tVec3f;
using NetSyncBytes::tBytes;

// Reports no velocity, so the movements the tests measure come from fMoveTo or from the glide.
class tStillVehicle : public tVehicleLogic
{
public:
    tVec3f fVelocity() const override { return tVec3f(0.0f, 0.0f, 0.0f); }
    tVec3f fVelocityAtPoint(const tVec3f&) const override { return tVec3f(0.0f, 0.0f, 0.0f); }
    f32 fTopSpeed() const override { return 10.0f; }
};

// The driver's input as a test sets it, and what the network handed the controller.
struct tFakeController final : tNetVehicleInputController
{
    tNetVehicleInput fCurrentNetInput() const override { return mInput; }
    void fApplyNetInput(const tNetVehicleInput& input) override { mApplied.push_back(input); }
    tNetVehicleInput mInput;
    // One entry for each input handed over, so an unchanged size proves that a record was refused.
    std::vector<tNetVehicleInput> mApplied;
};



// One vehicle on the owner's machine and its copy; the driver plays on the copy's machine, so
// each machine has its own player object for him.
class NetVehicleSync : public tRoadTestLevel
{
protected:
    struct tSide
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> mEntity;
        tStillVehicle* mVehicle = nullptr;
        // No parent tree exists in these tests, so the fixture itself holds the root.
        Ekr::tRefCounterPtr<tNetVehicleSync> mSync;
        tPlayerPtr mDriver;
    };
    void SetUp() override
    {
        tRoadTestLevel::SetUp();
        for (int i = 0; i < 2; ++i)
        {
            tSide& side = mSides[i];
            side.mEntity = new Ekr::tEntity();
            side.mEntity->fMoveTo(tVec3f(1.0f, 0.0f, 0.0f));
            side.mVehicle = new tStillVehicle();
            // Acquired before fAttachAndSpawn, so that the vehicle logic is in place when the
            // entity spawns.
            side.mEntity->fAcquireLogic(side.mVehicle);
            side.mEntity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
            side.mVehicle->fSetHitPoints(10.0f);
            // Only side 0 is the authority; both take sync id 2, as counterparts of one another.
            side.mSync = new tNetVehicleSync(i == 0, 2);
            side.mSync->fAttach(*side.mVehicle);
            Ekr::tUserInfo info;
            info.mIsLocal = i == 1 ? 1 : 0;
            side.mDriver = new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info)));
            // The same slot on both sides marks the two player objects as the same driver.
            side.mDriver->mNetSlotIndex = 1;
        }
    }
    void TearDown() override
    {
        for (tSide& side : mSides)
        {
            // Trees and entities are let go while the level still stands; the base takes it down
            // afterwards.
            side.mSync.fRelease();
            side.mEntity.fRelease();
        }
        tRoadTestLevel::TearDown();
    }
    tSide& fOwner() { return mSides[0]; }
    tSide& fCopy() { return mSides[1]; }
    tSide mSides[2];
    tFakeUnitServices mUnitHost;
};

TEST_F(NetVehicleSync, ACopysDriverSendsTheTransformAndTheOwnerGlidesToIt)
{
    // Undriven, the owner sends its first transform; then neither says anything.
    EXPECT_FALSE(NetSyncBytes::fSent(*fOwner().mSync).empty());
    EXPECT_TRUE(NetSyncBytes::fSent(*fCopy().mSync).empty()) << "an undriven copy sends no transform";
    EXPECT_TRUE(NetSyncBytes::fSent(*fOwner().mSync).empty());

    // Seating the driver on both sides turns the direction round: on side 0 he is remote, so the
    // authority falls silent, and on side 1 he is local, so the copy sends.
    ASSERT_TRUE(fOwner().mVehicle->fTryToUse(fOwner().mDriver.fGetRawPtr()));
    ASSERT_TRUE(fCopy().mVehicle->fTryToUse(fCopy().mDriver.fGetRawPtr()));
    // These two sends are discarded; they clear out what taking control queued, so that the next
    // record holds the move alone.
    NetSyncBytes::fSent(*fOwner().mSync);
    NetSyncBytes::fSent(*fCopy().mSync);

    // The glide runs from x = 1 to x = 5 in 0.2 s, so a think step of 0.1 s should reach 1 + 4 x
    // 0.5 = 3.
    tNetTransformInterpolator::fSetGlideTime(0.2f);
    fCopy().mEntity->fMoveTo(tVec3f(5.0f, 0.0f, 0.0f));
    const tBytes moved = NetSyncBytes::fSent(*fCopy().mSync);
    // Three floats of position and four of orientation make 28 bytes, and the event count adds
    // one.
    ASSERT_EQ(moved.size(), 29u) << "the transform and no event";
    NetSyncBytes::fGive(*fOwner().mSync, moved);
    fOwner().mVehicle->fThinkST(0.1f);
    EXPECT_NEAR(fOwner().mEntity->fGetPosition().x, 3.0f, 1e-4f) << "half the glide";
    // Only 0.1 s of the glide is left, so this longer step also checks that it stops at the
    // target.
    fOwner().mVehicle->fThinkST(0.2f);
    EXPECT_NEAR(fOwner().mEntity->fGetPosition().x, 5.0f, 1e-4f);
    // The owner's copy moved by the glide, yet it sends no transform of its own.
    fOwner().mEntity->fMoveTo(tVec3f(9.0f, 0.0f, 0.0f));
    // A jump from 5 to 9 is far past the 0.1 tolerance, so it is the remote driver that keeps the
    // owner silent.
    EXPECT_TRUE(NetSyncBytes::fSent(*fOwner().mSync).empty());
    // The copy's own vehicle is not glided: its driver is here.
    fCopy().mVehicle->fThinkST(0.1f);
    EXPECT_FLOAT_EQ(fCopy().mEntity->fGetPosition().x, 5.0f);
}

TEST_F(NetVehicleSync, AReplayedEndOfControlIsNotSentBack)
{
    ASSERT_TRUE(fOwner().mVehicle->fTryToUse(fOwner().mDriver.fGetRawPtr()));
    ASSERT_TRUE(fCopy().mVehicle->fTryToUse(fCopy().mDriver.fGetRawPtr()));
    NetSyncBytes::fSent(*fOwner().mSync);
    NetSyncBytes::fSent(*fCopy().mSync);
    // The owner ends the driver's control; the goal box is the owner's to report.
    fOwner().mSync->fRecordEvent(tNetVehicleSync::cEventControlEnd);
    fOwner().mSync->fRecordEvent(tNetVehicleSync::cEventReachedGoalBox);
    fOwner().mSync->fRecordEvent(11);
    fCopy().mSync->fRecordEvent(tNetVehicleSync::cEventReachedGoalBox);
    // Two of the three calls count: event 11 is not one that travels. The copy's goal box is
    // refused because that side is not the authority.
    EXPECT_EQ(fOwner().mSync->fQueuedEvents().size(), 2u);
    EXPECT_TRUE(fCopy().mSync->fQueuedEvents().empty());
    NetSyncBytes::fGive(*fCopy().mSync, NetSyncBytes::fSent(*fOwner().mSync));
    EXPECT_EQ(fCopy().mVehicle->fControllingSeatPlayer(), nullptr) << "the copy's driver left";
    // Ending control during the replay matches mApplying, which keeps the event out of the copy's
    // queue.
    EXPECT_TRUE(fCopy().mSync->fQueuedEvents().empty()) << "its own end of control is not sent back";
    // Taking control travels only when the lock's holder plays on this machine.
    fOwner().mSync->fRecordEvent(tNetVehicleSync::cEventControlBegin);
    // The driver's player object on the owner's side is not local, so he cannot make the event
    // travel from here.
    EXPECT_TRUE(fOwner().mSync->fQueuedEvents().empty());
}

TEST_F(NetVehicleSync, TheSteeringGoesWhenAByteChangesOrTheValueMovesPastAHundredth)
{
    tFakeController owner;
    tFakeController copy;
    // Puts the fakes in place of whatever controller the set-up attached.
    fOwner().mSync->fControl()->fAttach(*fOwner().mVehicle, &owner);
    fCopy().mSync->fControl()->fAttach(*fCopy().mVehicle, &copy);
    owner.mInput.mValue = 0.5f;
    owner.mInput.mBytes[1] = 3;
    const tBytes first = NetSyncBytes::fSent(*fOwner().mSync->fControl());
    // 0.5 is 0x3f000000 as a float, written low byte first; with the three input bytes the record
    // is 7 long.
    ASSERT_EQ(first, (tBytes{0x00, 0x00, 0x00, 0x3f, 0, 3, 0}));
    owner.mInput.mValue = 0.505f;
    // 0.505 lies within 0.01 of the 0.5 last sent. The 0.52 that follows is measured against 0.5
    // too, as the held-back value was not stored.
    EXPECT_TRUE(NetSyncBytes::fSent(*fOwner().mSync->fControl()).empty());
    owner.mInput.mValue = 0.52f;
    const tBytes moved = NetSyncBytes::fSent(*fOwner().mSync->fControl());
    EXPECT_EQ(moved.size(), 7u);
    owner.mInput.mBytes[2] = 1;
    // The value is still 0.52, so the changed byte alone causes this send.
    EXPECT_EQ(NetSyncBytes::fSent(*fOwner().mSync->fControl()).size(), 7u);
    EXPECT_TRUE(NetSyncBytes::fSent(*fCopy().mSync->fControl()).empty()) << "nobody drives the copy";

    NetSyncBytes::fGive(*fCopy().mSync->fControl(), moved);
    ASSERT_EQ(copy.mApplied.size(), 1u);
    EXPECT_FLOAT_EQ(copy.mApplied[0].mValue, 0.52f);
    EXPECT_EQ(copy.mApplied[0].mBytes[1], 3);
    EXPECT_EQ(copy.mApplied[0].mFromNetwork, 1);
    // Cut, or not a number: nothing reaches the controller.
    NetSyncBytes::fGive(*fCopy().mSync->fControl(), tBytes(moved.begin(), moved.end() - 1));
    // The first four bytes are 0x7fc00000, a NaN. The record has its full length, so the check for
    // a finite value is what refuses it.
    NetSyncBytes::fGive(*fCopy().mSync->fControl(), tBytes{0x00, 0x00, 0xc0, 0x7f, 0, 0, 0});
    EXPECT_EQ(copy.mApplied.size(), 1u);
    // The fakes are locals that die before TearDown, so the components must drop their pointers
    // here.
    fOwner().mSync->fControl()->fAttach(*fOwner().mVehicle, nullptr);
    fCopy().mSync->fControl()->fAttach(*fCopy().mVehicle, nullptr);
}
} // namespace
} // namespace Gav
