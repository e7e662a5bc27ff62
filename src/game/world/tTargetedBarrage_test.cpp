/*
 * Checks that table rows build the right barrage kind, and that an aim ends properly by timeout,
 * toggle or confirmation. The first fixture exports the script classes and builds barrages from a
 * small table written inline. The second spawns a level and a local player, then drives fBegin,
 * fSetTargeting and fUpdate by hand in whole-second steps while watching the camera stack, the
 * tutorial suspension and the flags. Confirmation goes through a subclass that overrides the
 * camera and button queries, so it needs no real input and no finished blend.
 */
#include "game/world/tTargetedBarrage.hpp"

#include "game/camera/tCameraControllerStack.hpp"
#include "game/camera/tRTSCamera.hpp"
#include "game/level/net/tNetActionRecord.hpp"
#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/player/tPlayer.hpp"

#include "LoadedTable.hpp"

#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

// The table's kinds: the effect row picks the class, aimed or not, and its fields; an effect
// that is targeted but no strike or wave stays the plain barrage.
class BarrageDefinitions : public tLevelLogicTestVm
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        // The untargeted kinds are exported before the targeted ones, whose script classes name
        // them as bases.
        tBarrage::fExportScriptInterface(fVm());
        tArtilleryBarrage::fExportScriptInterface(fVm());
        tWaveLaunchBarrage::fExportScriptInterface(fVm());
        fExportTargetedBarrages(fVm());
    }
};

// A Barrages row names its effect row in BarrageEffect, and that row's BarrageEffectType and
// Targeted columns decide the class. AIMED leads to AimedFx, which is ARTILLERY and true, so a
// tTargetedArtilleryBarrage comes out.
TEST_F(BarrageDefinitions, TheEffectRowPicksTheKindAimedOrNot)
{
    // No "WalkingDistance" column: the walk reads 0.
    const Ekr::Testing::tLoadedTable file(
        "[table Barrages]\n"
        "row | Name:s | BarrageEffect:s | AudioEventTargetSet:s\n"
        "AIMED | Aimed | AimedFx | Play_Target\n"
        "PLAIN | Plain | PlainFx |\n"
        "GLOW | Glow | GlowFx |\n"
        "DROP | Drop | DropFx |\n"
        "[table BarrageEffects]\n"
        "row | BarrageEffectType:s | Targeted:b | Duration:n | TargettingDuration:n | NumExplosions:n"
        " | DelayMin:n | WeaponID:s | SpawnPointName:s | WaveListName:s | PerkEffectsForeignKeys:s\n"
        "AimedFx | ARTILLERY | true | 8 | 12 | 6 | 0.25 | DEV_RIFLE | Guns | | \n"
        "PlainFx | ARTILLERY | false | 8 | 12 | 3 | 0.5 | DEV_RIFLE | Guns | | \n"
        "GlowFx | EFFECT | true | 4 | 12 | 0 | 0 | | | |  TOUGH ,FAST  \n"
        "DropFx | LAUNCHABLE_WAVE | true | 9 | 7 | 0 | 0 | | Drop | Paratroopers | \n");
    ASSERT_TRUE(file.fOk()) << file.fError();

    const tBarrageRef aimed = tBarrage::fMakeFromTable(tStringPtr("AIMED"), file.fFile());
    const auto* artillery = dynamic_cast<const tTargetedArtilleryBarrage*>(aimed.fNative());
    ASSERT_NE(artillery, nullptr);
    EXPECT_FLOAT_EQ(artillery->mTargetingDuration, 12.0f);
    EXPECT_EQ(artillery->mNumExplosions, 6);
    EXPECT_FLOAT_EQ(artillery->mDelayMin, 0.25f);
    EXPECT_FLOAT_EQ(artillery->mWalkingDistance, 0.0f);
    EXPECT_EQ(artillery->mSpawnPointName, tStringPtr("Guns"));
    // This value comes from the Barrages row itself, while the duration and explosion count come
    // from AimedFx.
    EXPECT_EQ(artillery->mAudioEventTargetSet, tStringPtr("Play_Target"));
    EXPECT_FLOAT_EQ(artillery->mDuration, 8.0f);

    const tBarrageRef plain = tBarrage::fMakeFromTable(tStringPtr("PLAIN"), file.fFile());
    ASSERT_NE(plain.fNative(), nullptr);
    // Both casts are needed: the aimed class derives from tArtilleryBarrage, so the second one
    // alone would accept either kind.
    EXPECT_EQ(dynamic_cast<const tTargetedArtilleryBarrage*>(plain.fNative()), nullptr);
    EXPECT_NE(dynamic_cast<const tArtilleryBarrage*>(plain.fNative()), nullptr);

    const tBarrageRef glow = tBarrage::fMakeFromTable(tStringPtr("GLOW"), file.fFile());
    ASSERT_NE(glow.fNative(), nullptr);
    const tBarrage& glowNative = *glow.fNative();
    // typeid asks for the exact class, where a cast to tBarrage would also accept the derived
    // kinds. The row has Targeted set to true, so only its EFFECT type keeps it plain.
    EXPECT_EQ(typeid(glowNative), typeid(tBarrage)) << "an effect is never aimed";
    // The cell has blanks around both names, so this also checks that the list is split at the
    // comma, trimmed and kept in order.
    EXPECT_EQ(glow.fNative()->mPerkEffects, (std::vector<tStringPtr>{tStringPtr("TOUGH"), tStringPtr("FAST")}));

    const tBarrageRef drop = tBarrage::fMakeFromTable(tStringPtr("DROP"), file.fFile());
    const auto* wave = dynamic_cast<const tTargetedWaveLaunchBarrage*>(drop.fNative());
    ASSERT_NE(wave, nullptr);
    // The row's Duration is 9 and its TargettingDuration 7, so reading the wrong column would
    // show.
    EXPECT_FLOAT_EQ(wave->mTargetingDuration, 7.0f);
    EXPECT_EQ(wave->mWaveListName, tStringPtr("Paratroopers"));

    const tBarrageRef again = tBarrage::fMakeFromTable(tStringPtr("AIMED"), file.fFile());
    EXPECT_NE(again.fNative(), aimed.fNative()) << "each call makes its own barrage";

    // The script classes derive from the untargeted kinds.
    ASSERT_TRUE(fRun("::aimedIsArtillery <- TargetedArtilleryBarrage() instanceof ArtilleryBarrage;"
                     "::aimedWaveIsWave <- TargetedWaveLaunchBarrage() instanceof UsableWaveLaunchBarrage;"));
    EXPECT_TRUE(fEval<bool>("aimedIsArtillery"));
    EXPECT_TRUE(fEval<bool>("aimedWaveIsWave"));
}

// A local player aims an artillery barrage with an overview camera on its stack.
class TargetedBarrage : public tLevelLogicTestVm
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        // Aiming suspends the tutorial through the current level, so a level has to exist before
        // that flag can be checked.
        mLevel = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(mLevel, nullptr);
    }
    // A barrage without a camera counts as not stacked, so a null pointer can never match a stack
    // entry.
    bool fCameraStacked(const tTargetedArtilleryBarrage& barrage) const
    {
        const tCameraControllerStack& stack = mPlayer->fCameraStack();
        for (Ekr::u32 i = 0; i < stack.fCount(); ++i)
        {
            if (barrage.fCamera() != nullptr && stack[i] == barrage.fCamera())
            {
                return true;
            }
        }
        return false;
    }

    tLevelLogic* mLevel = nullptr;
    tPlayerPtr mPlayer{new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)))};
};

TEST_F(TargetedBarrage, AimingRunsOutWithoutATargetAndLeavesItUsable)
{
    // A player who is not local would take fUpdate's early return and get 0, so the timeout
    // checked below depends on this.
    ASSERT_TRUE(mPlayer->fIsLocalUser());
    tTargetedArtilleryBarrage barrage;
    EXPECT_TRUE(barrage.fIsUsable());
    barrage.fBegin(mPlayer.fGetRawPtr());
    ASSERT_TRUE(barrage.fIsTargeting());
    EXPECT_TRUE(fCameraStacked(barrage));
    EXPECT_TRUE(mLevel->fTutorialSuspended());
    EXPECT_FALSE(barrage.fIsUsable()) << "not while aiming";

    Ekr::f32 progress = 0.0f;
    // These 29 steps of 1 s reach 29/30 of the default 30 s. The step after the loop makes the
    // ratio exactly 1, since whole seconds this small add up without rounding.
    for (int second = 1; second < 30; ++second)
    {
        progress = barrage.fUpdate(mPlayer.fGetRawPtr(), 1.0f);
    }
    EXPECT_TRUE(barrage.fIsTargeting());
    EXPECT_LT(progress, 1.0f);
    progress = barrage.fUpdate(mPlayer.fGetRawPtr(), 1.0f);
    EXPECT_GE(progress, 1.0f) << "the frame the time runs out";
    EXPECT_FALSE(barrage.fIsTargeting());
    EXPECT_FALSE(barrage.fHasTarget());
    // mHasTarget is the parent's flag, while fHasTarget reads the aimed class's mTargetSet; a
    // timeout must leave both clear.
    EXPECT_FALSE(barrage.mHasTarget);
    EXPECT_EQ(barrage.fCamera(), nullptr);
    // The barrage's camera was the only one pushed, so an empty stack shows that it was removed.
    EXPECT_EQ(mPlayer->fCameraStack().fCount(), 0u);
    EXPECT_FALSE(mLevel->fTutorialSuspended());
    EXPECT_TRUE(barrage.fIsUsable()) << "neither aiming nor a target is left";
}

TEST_F(TargetedBarrage, SetTargetingIsAToggleThatATargetStops)
{
    tTargetedArtilleryBarrage barrage;
    // fBegin is not called here, so the player is set by hand; without one, fStartTargeting would
    // push no camera.
    barrage.mPlayer = mPlayer.fGetRawPtr();
    barrage.fSetTargeting(false);
    EXPECT_FALSE(barrage.fIsTargeting()) << "off while not aiming: nothing";
    barrage.fSetTargeting(true);
    EXPECT_TRUE(barrage.fIsTargeting());
    barrage.fSetTargeting(true);
    EXPECT_FALSE(barrage.fIsTargeting()) << "on while aiming stops it";
    EXPECT_EQ(mPlayer->fCameraStack().fCount(), 0u);

    // A target: the artillery aims along the transform's third axis, (0, 0, 1) for none.
    Ekr::Math::tMat3f at = Ekr::Math::tMat3f::cIdentity;
    at.fSetZAxis(Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f));
    at.fSetTranslation(Ekr::Math::tVec3f(4.0f, 0.0f, -2.0f));
    barrage.fSetTarget(at);
    EXPECT_TRUE(barrage.fHasTarget());
    EXPECT_EQ(barrage.mHasTarget, 1u);
    EXPECT_FLOAT_EQ(barrage.mTargetDirection.z, 1.0f);
    EXPECT_FLOAT_EQ(barrage.mTargetPosition.x, 4.0f);
    // With a target set and no aim running, neither branch of fSetTargeting applies.
    barrage.fSetTargeting(true);
    EXPECT_FALSE(barrage.fIsTargeting()) << "a target set: no aiming";
    barrage.fReset(mPlayer.fGetRawPtr());
    EXPECT_FALSE(barrage.fHasTarget());
}

// An aimed artillery whose camera has taken over and whose player confirms on the frame told.
class tConfirmingArtillery final : public tTargetedBarrageOf<tArtilleryBarrage>
{
public:
    // Switched between updates to choose which frame counts as the confirmation.
    bool mConfirm = false;

protected:
    // The base version asks the camera whether its input is enabled, which depends on the
    // blend-in. Answering true leaves mConfirm as the only condition besides a running aim and
    // time left.
    bool fCameraTookOver() const override { return true; }
    bool fConfirmed(tPlayer&) const override { return mConfirm; }
};

// Confirming sets the target where the camera looks, launches, ends the aiming and sends the
// target on the player's action node; that frame already reports the strike's progress (with no
// launcher in the level, nothing flies).
TEST_F(TargetedBarrage, ConfirmingSetsTheTargetAndSendsIt)
{
    // fUpdate queues the action only on a node whose fIsLocal answers true, so the test needs a
    // local one.
    Ekr::tRefCounterPtr<tPlayerActionNode> node(new tPlayerActionNode(0, true));
    mPlayer->fSetActionNode(node);
    tConfirmingArtillery barrage;
    // Ten seconds for the strike against 30 for the aim keeps the two kinds of progress apart.
    barrage.mDuration = 10.0f;
    barrage.fBegin(mPlayer.fGetRawPtr());
    ASSERT_TRUE(barrage.fIsTargeting());
    EXPECT_FLOAT_EQ(barrage.fUpdate(mPlayer.fGetRawPtr(), 3.0f), 0.1f) << "3 of 30 s aimed";
    barrage.mConfirm = true;
    const Ekr::f32 progress = barrage.fUpdate(mPlayer.fGetRawPtr(), 1.0f);
    EXPECT_TRUE(barrage.fHasTarget());
    EXPECT_FALSE(barrage.fIsTargeting());
    EXPECT_EQ(mPlayer->fCameraStack().fCount(), 0u);
    // After 3 s and 1 s the aim alone would report 4/30, about 0.133. The target is set within the
    // same call, so fUpdate returns the parent's value instead.
    EXPECT_NE(progress, 4.0f / 30.0f) << "the strike's own progress, not the aim's";
    ASSERT_EQ(node->fOutgoing().size(), 1u);
    // The literal 9 is compared instead of cActionKind, so a change to that constant fails here.
    EXPECT_EQ(node->fOutgoing()[0].mKind, 9u);
    EXPECT_NE(dynamic_cast<const tBarrageTargetAction*>(node->fOutgoing()[0].mRecord.fGetRawPtr()), nullptr);
    mPlayer->fSetActionNode({});
}

// Another machine's barrage never aims here: nothing shows until its target arrives.
TEST_F(TargetedBarrage, ARemotePlayersBarrageWaitsForItsTarget)
{
    Ekr::tUserInfo info;
    info.mIsLocal = 0;
    tPlayerPtr remote(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info))));
    ASSERT_FALSE(remote->fIsLocalUser());
    tTargetedArtilleryBarrage barrage;
    barrage.mTargetingDuration = 2.0f;
    // The aiming clock reaches its 2 s on the second frame, yet the answer stays 0 through all
    // four: the branch for players who are not local returns before the timeout is looked at.
    // fBegin is not called, so no aim is running either.
    for (int frame = 0; frame < 4; ++frame)
    {
        EXPECT_FLOAT_EQ(barrage.fUpdate(remote.fGetRawPtr(), 1.0f), 0.0f) << frame;
    }
}
} // namespace
} // namespace Gav
