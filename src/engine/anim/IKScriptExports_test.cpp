// The IK and rag-doll script classes, driven from script over a three-bone chain.

#include "engine/anim/AnimScriptExports.hpp"
#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/ik/tCharacterLegTargets.hpp"
#include "engine/anim/ik/tIKTrack.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/anim/skeleton/tRagDollAnimTrack.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/scene/files/SceneScriptExports.hpp"
#include "engine/scene/shapes/ShapeScriptExports.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

#include <gtest/gtest.h>

namespace Ekr::Anim
{
namespace
{
// Joins a script virtual machine with a depot over a temporary folder, so that script statements
// act on engine objects the tests can also inspect from C++. SetUp compiles and loads the skeleton
// and the pack, builds the objects around them and publishes them as root table slots; each test
// runs statements on those slots and checks the outcome through the members.
class IKScript : public tScriptTestVm, public AnimTest::tAnimDepot
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        // The exporters are registered before the machine is reset and its engine classes
        // registered, so that the scene, shape and animation classes are known by the time the
        // tests run statements.
        fRegisterSceneScriptExporters();
        fRegisterShapeScriptExporters();
        fRegisterAnimation();
        fVm().fReset();
        fVm().fRegisterEngineClasses();
        // fWriteSource stores the compiled image below data/, the root of the provider, so one
        // relative path serves for writing and for loading. Both files must be written before the
        // loads that follow.
        fWriteSource("units/chain.sklb", AnimTest::cChainSkeleton);
        // The spine and head form the chain; the head may turn about Z only.
        fWriteSource("units/reach.anib", "pack\nskeleton units/chain.sklml\nanim reach length 1\n"
                                         "bone 1 parent 0 limits 0 -9 -9 -9 9 9 9\n"
                                         "bone 2 parent 1 limits 0 0 0 -3 0 0 3\n");
        mChain = fLoad("units/chain.sklb");
        mPack = fLoad("units/reach.anib");
        ASSERT_TRUE(mChain->fIsLoaded() && mPack->fIsLoaded());
        mSkeleton = new tAnimatedSkeleton(mChain, nullptr);
        // Built on an empty resource: the case of a skeleton without a loaded file, which a push
        // must refuse.
        mUnloaded = new tAnimatedSkeleton(tResourcePtr(), nullptr);
        mLegs = new IK::tCharacterLegTargets(mOwner.fGetRawPtr(), 4, 1, false);
        tRagDollBodySet bodies;
        // The doll gets a single body, tied to skeleton index 0, the chain's "root" bone.
        tRagDollBone body;
        body.mBody = new tRigidBody();
        body.mSkeletonIndex = 0;
        bodies.mBones.fPushBack(body);
        mDoll->fSetBodies(bodies);
        tScriptRootTable& root = fVm().fRootTable();
        root.fSetInstance("skeleton", mSkeleton.fGetRawPtr());
        root.fSetInstance("unloaded", mUnloaded.fGetRawPtr());
        root.fSetInstance("owner", mOwner.fGetRawPtr());
        root.fSetInstance("legs", mLegs.fGetRawPtr());
        root.fSetInstance("doll", mDoll.fGetRawPtr());
        root.fSetInstance("entity", mEntity.fGetRawPtr());
        // The loaded file comes back as const and the cast drops that for the slot. The instance
        // points into the image that mPack keeps loaded.
        root.fSetInstance("pack", const_cast<lip::tAnimPackFile*>(fLoadedAnimPackFile(mPack.fGetRawPtr())));
        ASSERT_TRUE(fRun("reach <- pack.Find(\"reach\");"));
    }
    void TearDown() override
    {
        // The skeleton shuts down first, while the script machine and the objects its tracks were
        // made from still exist.
        mSkeleton->fShutdown();
        tScriptTestVm::TearDown();
    }

    // Returned by reference, so each call sees the list as the last push or removal left it.
    const tAnimTrackList& fPostTracks() const { return mSkeleton->fPostTracks(); }
    // Runs a statement that must fail and returns its error line. The log is cleared first, so an
    // earlier error can't be taken for this one. The text is cut from the marker up to the line's
    // end; without a marker the whole log comes back, so a failed comparison shows what was logged
    // instead.
    std::string fErrorOf(const std::string& statement)
    {
        mLog.fClear();
        EXPECT_FALSE(fRun(statement)) << statement;
        const std::string text = mLog.fText();
        const std::size_t at = text.find("Squirrel Error?: ");
        return at == std::string::npos ? text : text.substr(at, text.find('\n', at) - at);
    }

    tResourcePtr mChain;
    tResourcePtr mPack;
    tRefCounterPtr<tAnimatedSkeleton> mSkeleton;
    tRefCounterPtr<tAnimatedSkeleton> mUnloaded;
    // Declared ahead of mLegs, which is built with its raw pointer: members are destroyed in
    // reverse order, so this reference is dropped after the one to the legs.
    tRefCounterPtr<tLogic> mOwner{new tLogic()};
    tRefCounterPtr<IK::tCharacterLegTargets> mLegs;
    tRefCounterPtr<tRagDoll> mDoll{new tRagDoll()};
    tRefCounterPtr<tEntity> mEntity{new tEntity()};
};

TEST_F(IKScript, LegTargetsAndDescriptorsReadTheirDefaultsAndSettings)
{
    // One number checks both constants: left 0 and right 1 give 0 * 10 + 1 = 1.
    EXPECT_EQ(fEval<s32>("IK_CHANNEL_LEFT_FOOT * 10 + IK_CHANNEL_RIGHT_FOOT"), 1);
    EXPECT_EQ(fEval<f32>("legs.RayLength + legs.ExtraRay + legs.FootHeight"), 0.0f);
    ASSERT_TRUE(fRun("legs.RayLength = 1.5; legs.ExtraRay = 0.25; legs.FootHeight = 0.125;"));
    EXPECT_EQ(mLegs->mRayLength, 1.5f);
    EXPECT_EQ(mLegs->mExtraRay, 0.25f);
    EXPECT_EQ(mLegs->mFootHeight, 0.125f);
    EXPECT_TRUE(fEval<bool>("legs instanceof IK.IKCallback"));
    // Script cannot make callbacks or argument blocks: their instances carry nothing.
    EXPECT_FALSE(fRun("IK.CharacterLegTargets().RayLength = 1.0;"));

    ASSERT_TRUE(fRun("d <- Anim.IKLimbTrack();"));
    EXPECT_EQ(fEval<s32>("d.Flags"), 10);
    // Both default to -1: -1 * 10 + -1 = -11.
    EXPECT_EQ(fEval<s32>("d.TargetChannel * 10 + d.TargetGroup"), -11);
    EXPECT_EQ(fEval<f32>("d.IKBlendIn"), 0.2f);
    EXPECT_EQ(fEval<f32>("d.IKBlendOut"), 0.2f);
    EXPECT_EQ(fEval<f32>("d.IKBlendInCoolDown"), -1.0f);
    EXPECT_TRUE(fEval<bool>("d.Reuse"));
    // Unset references read as instances that wrap nothing.
    EXPECT_FALSE(fRun("d.Anim.Length;"));
    EXPECT_FALSE(fRun("d.TargetCallback.RayLength;"));
    EXPECT_TRUE(
        fEval<bool>("d instanceof Anim.IKAnimTrack && Anim.IKCCDTrack() instanceof Anim.AnimTrackDesc"));
    ASSERT_TRUE(fRun("d.Anim = reach; d.Owner = owner; d.TargetCallback = legs; d.Reuse = false;"));
    EXPECT_EQ(fEval<f32>("d.Anim.Length"), 1.0f);
    EXPECT_TRUE(fEval<bool>("d.TargetCallback instanceof IK.IKCallback && !d.Reuse"));
    // An object of another class is no owner.
    const tIKAnimTrackDesc* desc = fScriptInstancePointer<tIKAnimTrackDesc>(fVm().fRootTable().fGetSlot("d"));
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->mOwner, mOwner.fGetRawPtr());
    // The assignment itself raises no error; a wrong class shows only in the owner becoming null.
    // desc stays valid across the statements because slot d still holds the instance.
    ASSERT_TRUE(fRun("d.Owner = skeleton;"));
    EXPECT_EQ(desc->mOwner, nullptr);
}

// A track is identified by its channel and group together. The count of post tracks follows the
// steps: 1 after the first push, 2 with the CCD track, still 2 after the replacement, 1 after the
// removal.
TEST_F(IKScript, PushesReplaceOrReuseByChannelAndGroupAndRemoveHandsTheTrackBack)
{
    ASSERT_TRUE(fRun("d <- Anim.IKLimbTrack(); d.Anim = reach; d.Owner = owner; d.TargetCallback = legs;"
                     "d.TargetChannel = IK_CHANNEL_RIGHT_FOOT; d.TargetGroup = 3; d.Push(skeleton);"));
    ASSERT_EQ(fPostTracks().fCount(), 1u);
    tIKLimbTrack* limb = fTrackCast<tIKLimbTrack>(fPostTracks()[0].fGetRawPtr());
    ASSERT_NE(limb, nullptr);
    EXPECT_EQ(limb->fChannel(), 1);
    EXPECT_EQ(limb->fGroup(), 3);
    // Reuse: the same track again; a CCD track on another channel adds one.
    ASSERT_TRUE(fRun("d.Push(skeleton); c <- Anim.IKCCDTrack(); c.Anim = reach; c.Owner = owner;"
                     "c.TargetCallback = legs; c.TargetGroup = 3; c.Push(skeleton);"));
    ASSERT_EQ(fPostTracks().fCount(), 2u);
    EXPECT_EQ(fPostTracks()[0].fGetRawPtr(), limb);
    EXPECT_NE(fTrackCast<tIKCCDTrack>(fPostTracks()[1].fGetRawPtr()), nullptr);

    // Without Reuse a new track replaces the old one.
    ASSERT_TRUE(fRun("d.Reuse = false; d.Push(skeleton);"));
    ASSERT_EQ(fPostTracks().fCount(), 2u);
    // The old limb track left index 0, so the CCD track moved down and the replacement stands at
    // index 1.
    EXPECT_NE(fPostTracks()[1].fGetRawPtr(), limb);
    EXPECT_NE(fTrackCast<tIKLimbTrack>(fPostTracks()[1].fGetRawPtr()), nullptr);

    // "Remove" hands back the track it took off, and keeps it alive while script holds it.
    const tAnimTrack* replacement = fPostTracks()[1].fGetRawPtr();
    ASSERT_TRUE(fRun("removed <- Anim.IKTrack.Remove(skeleton, IK_CHANNEL_RIGHT_FOOT, 3);"));
    ASSERT_EQ(fPostTracks().fCount(), 1u);
    EXPECT_EQ(fScriptInstancePointer<tIKTrack>(fVm().fRootTable().fGetSlot("removed")), replacement);
    // The one reference left is that of the script slot "removed"; the skeleton holds none.
    EXPECT_EQ(replacement->fRefCount(), 1);
    // No track is on channel 5: removing nothing gives null and raises no error.
    EXPECT_TRUE(fEval<bool>("Anim.IKTrack.Remove(skeleton, 5, 3) == null"));
    // Clearing the slot drops the last reference, so the track goes while the skeleton and the
    // machine are still there.
    ASSERT_TRUE(fRun("removed = null;"));
}

TEST_F(IKScript, PushesMissingWhatTheyNeedRaiseAndPushNothing)
{
    // d and r are complete, so a statement using them fails only for the skeleton or the 'this' it
    // is given. The cases that lack a field build their own local description.
    ASSERT_TRUE(fRun("d <- Anim.IKLimbTrack(); d.Anim = reach; d.Owner = owner; d.TargetCallback = legs;"
                     "r <- Anim.RagDollAnimTrack(); r.Doll = doll; r.Entity = entity;"));
    struct tCase
    {
        const char* mStatement;
        const char* mError;
    };
    // Setting Entity to the doll behaves like leaving it unset: the wrong class is dropped on
    // assignment and the push reports the missing entity. The two calls through Push.call replace
    // 'this' by a limb description and by null.
    const tCase cases[] = {
        {"d.Push(null);", "Squirrel Error?: IKLimbTrack push: no skeleton given"},
        {"d.Push(owner);", "Squirrel Error?: IKLimbTrack push: no skeleton given"},
        {"d.Push(unloaded);", "Squirrel Error?: IKLimbTrack push: the skeleton has no loaded skeleton file"},
        {"local c = Anim.IKCCDTrack(); c.Owner = owner; c.Push(skeleton);",
         "Squirrel Error?: IKCCDTrack push: the description has no animation"},
        {"local c = Anim.IKCCDTrack(); c.Anim = reach; c.Push(skeleton);",
         "Squirrel Error?: IKCCDTrack push: the description has no owner"},
        {"Anim.IKCCDTrack.Push.call(d, skeleton);",
         "Squirrel Error?: 'this' is an instance of another class!"},
        {"Anim.IKCCDTrack.Push.call(null, skeleton);", "Squirrel Error?: 'this' pointer is NULL!"},
        {"local e = Anim.RagDollAnimTrack(); e.Entity = entity; e.Push(skeleton);",
         "Squirrel Error?: RagDollAnimTrack push: the description has no doll"},
        {"local e = Anim.RagDollAnimTrack(); e.Doll = doll; e.Entity = doll; e.Push(skeleton);",
         "Squirrel Error?: RagDollAnimTrack push: the description has no entity"},
        {"r.Push(unloaded);",
         "Squirrel Error?: RagDollAnimTrack push: the skeleton has no loaded skeleton file"},
        {"Anim.IKTrack.Remove(null, 0, 0);", "Squirrel Error?: IKTrack.Remove: no skeleton given"},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(fErrorOf(c.mStatement), c.mError) << c.mStatement;
    }
    // Checked once after all the cases: nothing here removes tracks, so a push that had slipped
    // through would still be counted.
    EXPECT_EQ(fPostTracks().fCount(), 0u);
}

TEST_F(IKScript, ARagDollPushReplacesTheEarlierOne)
{
    ASSERT_TRUE(fRun("r <- Anim.RagDollAnimTrack(); r.Doll = doll; r.Entity = entity; r.Tag = \"fall\";"));
    EXPECT_TRUE(fEval<bool>("r.Doll != null && r.Entity != null && r.Tag == \"fall\""));
    ASSERT_TRUE(fRun("r.Push(skeleton);"));
    ASSERT_EQ(fPostTracks().fCount(), 1u);
    // A counted reference, so the first track outlives its replacement and its count can be read
    // afterwards.
    tAnimTrackPtr first = fPostTracks()[0];
    EXPECT_NE(fTrackCast<tRagDollAnimTrack>(first.fGetRawPtr()), nullptr);
    // As once the doll runs.
    mDoll->fSetPosedByTrack(true);
    ASSERT_TRUE(fRun("r.Push(skeleton);"));
    ASSERT_EQ(fPostTracks().fCount(), 1u);
    EXPECT_NE(fPostTracks()[0].fGetRawPtr(), first.fGetRawPtr());
    EXPECT_EQ(first->fRefCount(), 1) << "the skeleton let the first one go";
    // The first track gives the doll up when it goes.
    first = tAnimTrackPtr();
    EXPECT_FALSE(mDoll->fPosedByTrack());
}
} // namespace
} // namespace Ekr::Anim
