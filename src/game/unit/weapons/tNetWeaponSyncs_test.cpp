#include "game/unit/net/tNetWeaponAimSync.hpp"
#include "game/unit/net/tNetWeaponTargetSync.hpp"

#include "game/level/net/tNetSyncBytes_test.hpp"

#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/base/files/tBinaryStream.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using Ekr::u32;
using Ekr::Math::tVec3f;
using NetSyncBytes::tBytes;



// A unit on the owner's machine and its copy, each with two weapons in bank 1 of station 0
// (bank 0 empty), and the object-id registry each machine has.
class NetWeaponSyncs : public tLevelLogicTestVm
{
protected:
    struct tSide
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> mEntity;
        tUnitLogic* mUnit = nullptr;
        tNetObjectRegistry mRegistry;
    };
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        mDesc = tWeaponDesc::fCreate();
        for (tSide& side : mSides)
        {
            side.mEntity = fUnit(side.mUnit);
            side.mUnit->fWeaponStation(0)->fEnsureBank(0);
            for (int i = 0; i < 2; ++i)
            {
                ASSERT_NE(side.mUnit->fWeaponStation(0)->fEnsureBank(1)->fAddWeapon(*mDesc, Ekr::tStringPtr(), true),
                          nullptr);
            }
        }
    }
    void TearDown() override
    {
        for (tSide& side : mSides)
        {
            side.mEntity.fRelease();
        }
        mKept.clear();
        tLevelLogicTestVm::TearDown();
    }
    Ekr::tRefCounterPtr<Ekr::tEntity> fUnit(tUnitLogic*& logic)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        logic = new tUnitLogic();
        entity->fAcquireLogic(logic);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        return entity;
    }
    tWeapon& fWeapon(int side, u32 index) { return mSides[side].mUnit->fWeaponStation(0)->fBankPtr(1)->fWeapon(index); }
    // Runs the work with the side's registry as the process's.
    template <typename tWork>
    void fOn(int side, tWork&& work)
    {
        tNetObjectRegistry* before = tNetObjectRegistry::fSwapInstance(&mSides[side].mRegistry);
        work();
        tNetObjectRegistry::fSwapInstance(before);
    }
    tWeaponDescPtr mDesc;
    tSide mSides[2];
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mKept;
};

TEST_F(NetWeaponSyncs, TargetsTravelByNetworkIdAndADeadOrUnknownOneClearsTheCopysOverride)
{
    Ekr::tRefCounterPtr<tNetWeaponTargetSync> owner(new tNetWeaponTargetSync(true, 2));
    Ekr::tRefCounterPtr<tNetWeaponTargetSync> copy(new tNetWeaponTargetSync(false, 2));
    owner->fAttach(*mSides[0].mUnit);
    copy->fAttach(*mSides[1].mUnit);
    // The same enemy on both machines, with the same id; a second known only to the owner.
    tUnitLogic* enemyHere = nullptr;
    tUnitLogic* enemyThere = nullptr;
    tUnitLogic* stranger = nullptr;
    mKept = {fUnit(enemyThere), fUnit(stranger)};
    // Outside the scene, so that letting it go ends it.
    Ekr::tRefCounterPtr<Ekr::tEntity> doomed(new Ekr::tEntity());
    enemyHere = new tUnitLogic();
    doomed->fAcquireLogic(enemyHere);
    fOn(0, [&] { tNetObjectRegistry::fInstance().fRegister(tNetObjectRegistry::cCategorySpawnedUnit, 0, enemyHere); });
    fOn(1, [&] { tNetObjectRegistry::fInstance().fRegister(tNetObjectRegistry::cCategorySpawnedUnit, 0, enemyThere); });
    stranger->fSetNetId(77);

    tWeaponBank& copyBank = *mSides[1].mUnit->fWeaponStation(0)->fBankPtr(1);
    copyBank.fSetTriggerHeld(true);
    EXPECT_TRUE(NetSyncBytes::fSent(*copy).empty());
    EXPECT_FALSE(copyBank.fTriggerHeld()) << "a copy lets go of its triggers at its first send";
    EXPECT_TRUE(NetSyncBytes::fSent(*owner).empty()) << "no target yet";

    fWeapon(0, 1).fSetCurrentTarget(enemyHere);
    // One record: bank 1, weapon 1, id 10000.
    const tBytes aimed = NetSyncBytes::fSent(*owner);
    EXPECT_EQ(aimed, (tBytes{1, 1, 1, 0x10, 0x27, 0, 0}));
    EXPECT_TRUE(NetSyncBytes::fSent(*owner).empty()) << "unchanged";
    fOn(1, [&] { NetSyncBytes::fGive(*copy, aimed); });
    EXPECT_EQ(fWeapon(1, 1).fAITargetOverride(), enemyThere);

    // The target dies: one record of no target, and the copy's override clears.
    doomed.fRelease();
    ASSERT_EQ(fWeapon(0, 1).fCurrentTarget(), nullptr);
    const tBytes dead = NetSyncBytes::fSent(*owner);
    EXPECT_EQ(dead, (tBytes{1, 1, 1, 0xff, 0xff, 0xff, 0xff}));
    EXPECT_TRUE(NetSyncBytes::fSent(*owner).empty());
    fOn(1, [&] { NetSyncBytes::fGive(*copy, dead); });
    EXPECT_EQ(fWeapon(1, 1).fAITargetOverride(), nullptr);

    // An id the copy does not know clears its override rather than keeping the old one.
    fWeapon(1, 0).fSetAITargetOverride(enemyThere);
    fWeapon(0, 0).fSetCurrentTarget(stranger);
    fOn(1, [&] { NetSyncBytes::fGive(*copy, NetSyncBytes::fSent(*owner)); });
    EXPECT_EQ(fWeapon(1, 0).fAITargetOverride(), nullptr);

    // Records naming a bank or weapon the copy lacks, or a list cut short, change nothing.
    fWeapon(1, 1).fSetAITargetOverride(enemyThere);
    fOn(1, [&] {
        NetSyncBytes::fGive(*copy, tBytes{2, 1, 5, 0xff, 0xff, 0xff, 0xff, 9, 1, 0xff, 0xff, 0xff, 0xff});
        NetSyncBytes::fGive(*copy, tBytes{1, 1, 1, 0xff, 0xff});
    });
    EXPECT_EQ(fWeapon(1, 1).fAITargetOverride(), enemyThere);
}

TEST_F(NetWeaponSyncs, AnAimPointGoesWhenItMovedPastATenthAndIsNotSentBack)
{
    Ekr::tRefCounterPtr<tNetWeaponAimSync> owner(new tNetWeaponAimSync(true, 2));
    Ekr::tRefCounterPtr<tNetWeaponAimSync> copy(new tNetWeaponAimSync(false, 2));
    owner->fAttach(*mSides[0].mUnit);
    copy->fAttach(*mSides[1].mUnit);
    EXPECT_TRUE(NetSyncBytes::fSent(*owner).empty()) << "no weapon aims at a point";

    fWeapon(0, 0).fSetForcedAimPoint(tVec3f(10.0f, 0.0f, 5.0f));
    const tBytes first = NetSyncBytes::fSent(*owner);
    ASSERT_EQ(first.size(), 15u) << "one record";
    EXPECT_EQ(first[1], 1);
    EXPECT_EQ(first[2], 0);
    fWeapon(0, 0).fSetForcedAimPoint(tVec3f(10.05f, 0.05f, 4.95f));
    EXPECT_TRUE(NetSyncBytes::fSent(*owner).empty()) << "0.05 on every axis";
    fWeapon(0, 0).fSetForcedAimPoint(tVec3f(10.2f, 0.0f, 5.0f));
    const tBytes moved = NetSyncBytes::fSent(*owner);
    ASSERT_EQ(moved.size(), 15u);

    NetSyncBytes::fGive(*copy, moved);
    EXPECT_TRUE(fWeapon(1, 0).fForcedAimPointSet());
    EXPECT_FLOAT_EQ(fWeapon(1, 0).fForcedAimPoint().x, 10.2f);
    EXPECT_TRUE(NetSyncBytes::fSent(*copy).empty()) << "the received point counts as sent";
    // A point that is not finite fails the read: nothing is applied.
    tBytes infinite = moved;
    infinite[3] = 0x00;
    infinite[4] = 0x00;
    infinite[5] = 0x80;
    infinite[6] = 0x7f;
    NetSyncBytes::fGive(*copy, infinite);
    EXPECT_FLOAT_EQ(fWeapon(1, 0).fForcedAimPoint().x, 10.2f);
}
} // namespace
} // namespace Gav
