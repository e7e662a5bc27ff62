// The game's track classes and the objects they drive, used from script.

#include "game/anim/GameAnimScriptExports.hpp"

#include "engine/anim/AnimScriptExports.hpp"
#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/files/tAnimPackFile.hpp"
#include "engine/anim/keyframe/tKeyFrameTrack.hpp"
#include "engine/scene/files/SceneScriptExports.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "game/anim/tAirborneAnimTrack.hpp"
#include "game/anim/tCharacterMoveTrackFPS.hpp"
#include "game/anim/tPitchBlendTrack.hpp"
#include "game/anim/tTankTreadAnimTrack.hpp"
#include "game/anim/tTurretOrientTrack.hpp"
#include "game/anim/tUnitPathTrack.hpp"
#include "game/anim/tVehiclePassengerTrack.hpp"
#include "game/character/tCharacterLogic.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/vehicle/air/tAirborneLogic.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/world/path/tUnitPath.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/vehicle/tVehiclePassengerLogic.hpp"
#include "game/vehicle/tWheeledVehicleLogic.hpp"
#include "game/weapon/WeaponScriptExports.hpp"
#include "game/weapon/tWeapon.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
using namespace Ekr;

// Gives each test a script VM with the engine's and the game's classes, a loaded skeleton and one
// object of each kind under a global script name. The tests build descriptions in script and then
// look at the native track list. GoogleTest makes a new fixture per test, so tracks and objects do
// not carry over from one to the next.
class GameAnimScript : public tScriptTestVm, public AnimTest::tAnimDepot
{
protected:
    void SetUp() override
    {
        // The base comes first, since everything below works on its VM.
        tScriptTestVm::SetUp();
        // The engine's exporters are registered before fRegisterEngineClasses is called, and the
        // engine's classes are in place before the game's rows, which derive from descriptions
        // such as "AnimTrackDesc".
        fRegisterSceneScriptExporters();
        Anim::fRegisterAnimation();
        fVm().fReset();
        fVm().fRegisterEngineClasses();
        // The game's rows, in their order.
        for (void (*exporter)(tScriptVm&) : {&tUnitLogic::fExportScriptInterface,
                                             &tTurretLogic::fExportScriptInterface,
                                             &tCharacterLogic::fExportScriptInterface,
                                             &tUserControllableCharacterLogic::fExportScriptInterface,
                                             &tVehicleLogic::fExportScriptInterface,
                                             &tWheeledVehicleLogic::fExportScriptInterface,
                                             &tAirborneLogic::fExportScriptInterface,
                                             &tVehiclePassengerLogic::fExportScriptInterface,
                                             &tUnitPath::fExportScriptInterface,
                                             &WeaponScriptExports::fExportWeapon,
                                             &GameAnimScriptExports::fExportUnitPathTrack,
                                             &GameAnimScriptExports::fExportUnitInterpolatePathTrack,
                                             &GameAnimScriptExports::fExportUnitContextAlignTrack,
                                             &GameAnimScriptExports::fExportTurretOrientTrack,
                                             &GameAnimScriptExports::fExportPitchBlendTrack,
                                             &GameAnimScriptExports::fExportPitchBlendMuzzleTrack,
                                             &GameAnimScriptExports::fExportCharacterMoveTrackFPS,
                                             &GameAnimScriptExports::fExportCharacterAimTrack,
                                             &GameAnimScriptExports::fExportVelocityBlendTrack,
                                             &GameAnimScriptExports::fExportAirborneAnimTrack,
                                             &GameAnimScriptExports::fExportTankTreadAnimTrack,
                                             &GameAnimScriptExports::fExportVehiclePassengerTrack})
        {
            // The order of the list counts. A base goes before what derives from it: the unit
            // logic first, the character logic before the user controllable one, and the unit path
            // track before the context align track. The game objects precede the tracks that have
            // properties of their classes.
            exporter(fVm());
        }
        // A rig of two bones and a pack with a single animation, "a". One animation is enough
        // because the tests assign it to every slot and check which tracks appear, not what pose
        // results.
        fWriteSource("units/rig.sklb", "skeleton\nbone root -\nbone arm root pos 0 1 0\n");
        fWriteSource("units/moves.anib", "pack\nskeleton units/rig.sklml\nanim a length 1\nbone 1\n");
        mRig = fLoad("units/rig.sklb");
        mMoves = fLoad("units/moves.anib");
        // Stops the test at once if either resource failed. Otherwise the pushes would be refused
        // for want of a skeleton file and hide the real cause.
        ASSERT_TRUE(mRig->fIsLoaded() && mMoves->fIsLoaded());
        mSkeleton = new Anim::tAnimatedSkeleton(mRig, nullptr);
        // Built on an empty resource pointer, so it has no skeleton file and serves the refusal
        // that depends on that.
        mUnloaded = new Anim::tAnimatedSkeleton(tResourcePtr(), nullptr);
        // Only mPath gets an owner. mLostPath stays without one and stands for a path whose unit
        // is gone.
        mPath.fSetOwnerEntity(mUnit.fGetRawPtr());
        tScriptRootTable& root = fVm().fRootTable();
        // These names are what the script snippets use, and cClasses repeats some of them as text,
        // so a rename has to be made in both places.
        root.fSetInstance("skeleton", mSkeleton.fGetRawPtr());
        root.fSetInstance("unloaded", mUnloaded.fGetRawPtr());
        root.fSetInstance("aircraft", mAircraft.fGetRawPtr());
        root.fSetInstance("soldier", mSoldier.fGetRawPtr());
        root.fSetInstance("turret", mTurret.fGetRawPtr());
        root.fSetInstance("tank", mTank.fGetRawPtr());
        root.fSetInstance("weapon", mWeapon.fGetRawPtr());
        root.fSetInstance("path", &mPath);
        root.fSetInstance("lostPath", &mLostPath);
        // The loaded pack is handed out as const, hence the cast. The scripts here only look an
        // animation up in it.
        root.fSetInstance("pack", const_cast<lip::tAnimPackFile*>(fLoadedAnimPackFile(mMoves.fGetRawPtr())));
        // The "<-" operator makes a slot in the root table, so "a" is visible to each later fRun.
        // A local would be gone when this one chunk ends.
        ASSERT_TRUE(fRun("a <- pack.Find(\"a\");"));
    }
    void TearDown() override
    {
        // The skeleton is shut down while the VM still exists; the base then takes the VM away.
        mSkeleton->fShutdown();
        tScriptTestVm::TearDown();
    }

    // Index 0 is the lowest track and the last index the one pushed latest, as the tests that push
    // before a tag rely on.
    const Anim::tAnimTrackList& fTracks() const { return mSkeleton->fRootTrack().fChildren(); }
    Anim::tAnimTrack* fTop() const
    {
        // The empty case is split off because the index is the count minus one, which for zero
        // tracks would lie outside the list.
        return fTracks().fCount() == 0 ? nullptr : fTracks()[fTracks().fCount() - 1].fGetRawPtr();
    }
    // Runs a statement that has to fail and returns its error line alone, without the rest of the
    // log. A statement that succeeds is itself reported as a test failure.
    std::string fErrorOf(const std::string& statement)
    {
        // Without this the search below would find the error of an earlier statement.
        mLog.fClear();
        EXPECT_FALSE(fRun(statement)) << statement;
        const std::string text = mLog.fText();
        const std::size_t at = text.find("Squirrel Error?: ");
        // Cuts from the marker up to the end of that line. If no newline follows, the length
        // becomes larger than what is left and substr stops at the end of the text. If the marker
        // is absent the whole log is returned, so that a failed comparison shows what was logged.
        return at == std::string::npos ? text : text.substr(at, text.find('\n', at) - at);
    }

    tResourcePtr mRig;
    tResourcePtr mMoves;
    tRefCounterPtr<Anim::tAnimatedSkeleton> mSkeleton;
    tRefCounterPtr<Anim::tAnimatedSkeleton> mUnloaded;
    tRefCounterPtr<tAirborneLogic> mAircraft{new tAirborneLogic()};
    tRefCounterPtr<tUserControllableCharacterLogic> mSoldier{new tUserControllableCharacterLogic()};
    tRefCounterPtr<tTurretLogic> mTurret{new tTurretLogic()};
    tRefCounterPtr<tWheeledVehicleLogic> mTank{new tWheeledVehicleLogic()};
    tRefCounterPtr<tEntity> mUnit{new tEntity()};
    // Declared before mWeapon, which is built from it: members are initialised in the order of
    // their declaration.
    tRefCounterPtr<tWeaponDesc> mWeaponDesc = tWeaponDesc::fCreate();
    tWeaponPtr mWeapon{new tWeapon(*mWeaponDesc, {})};
    tUnitPath mPath;
    tUnitPath mLostPath;
};

// Per class: its game-object property with a fitting object, the animation properties, and
// whether the pushed track is of the class.
struct tClassCase
{
    const char* mClass;
    const char* mObjectProperty;
    // The name of a global set in SetUp, pasted into the script as it stands.
    const char* mObject;
    // The script class that the property must be an instance of once set. It also decides what an
    // unset property is expected to read as.
    const char* mObjectClass;
    std::vector<const char*> mAnims;
    // A function pointer, since a row cannot hold a type; each row takes the fIs instance of its
    // own track class.
    bool (*mIsTrack)(Anim::tAnimTrack*);
    // Whether its push needs a skeleton with its file.
    bool mNeedsFile;
};

template <class tTrack>
bool fIs(Anim::tAnimTrack* track)
{
    return Anim::fTrackCast<tTrack>(track) != nullptr;
}

// The passenger track has no row, because the loop below expects each class to refuse a push for
// want of its game object and that track requires none. It is covered by the rider's test.
const tClassCase cClasses[] = {
    {"AirborneAnimTrack",
     "Airborne",
     "aircraft",
     "AirborneLogic",
     {"FastLeftAnim", "FastRightAnim", "SlowLeftAnim", "SlowRightAnim"},
     &fIs<tAirborneAnimTrack>,
     true},
    {"CharacterAimTrack",
     "Character",
     "soldier",
     "UserControllableCharacterLogic",
     {"HighAnim", "LowAnim"},
     &fIs<tCharacterAimTrack>,
     true},
    {"PitchBlendTrack",
     "Turret",
     "turret",
     "TurretLogic",
     {"LowAnim", "HighAnim"},
     &fIs<tPitchBlendTrack>,
     true},
    {"PitchBlendMuzzleTrack",
     "Weapon",
     "weapon",
     "Weapon",
     {"LowAnim", "HighAnim"},
     &fIs<tPitchBlendMuzzleTrack>,
     true},
    {"CharacterMoveTrackFPS",
     "Character",
     "soldier",
     "UserControllableCharacterLogic",
     {"RunForwardAnim", "RunBackwardAnim", "RunLeftAnim", "RunRightAnim", "RunLeftBackAnim",
      "RunRightBackAnim", "IdleAimUpAnim", "IdleAimDownAnim", "RunAimUpAnim", "RunAimDownAnim", "IdleAnim",
      "SprintAnim"},
     &fIs<tCharacterMoveTrackFPS>,
     true},
    {"TankTreadAnimTrack",
     "Vehicle",
     "tank",
     "WheeledVehicleLogic",
     {"LeftAnim", "RightAnim"},
     &fIs<tTankTreadAnimTrack>,
     true},
    {"VelocityBlendTrack",
     "Turret",
     "turret",
     "TurretLogic",
     {"LowAnim", "HighAnim"},
     &fIs<tVelocityBlendTrack>,
     true},
    {"TurretOrientTrack", "Turret", "turret", "TurretLogic", {}, &fIs<tTurretOrientTrack>, false},
    {"UnitPathTrack", "UnitPath", "path", "UnitPath", {}, &fIs<tUnitPathTrack>, false},
    {"UnitContextAlignTrack", "UnitPath", "path", "UnitPath", {}, &fIs<tUnitContextAlignTrack>, false},
    {"UnitInterpolatePathTrack", "UnitPath", "path", "UnitPath", {}, &fIs<tUnitInterpolatePathTrack>, false},
};

// Takes each description from incomplete to complete, leaving one thing wrong at a time, so that
// each expected text can come from one check only. The good push comes last and shows that the
// refusals left the description usable.
TEST_F(GameAnimScript, EveryClassPushesItsTrackAndRefusesWhatItLacks)
{
    for (const tClassCase& c : cClasses)
    {
        SCOPED_TRACE(c.mClass);
        const std::string name = c.mClass;
        std::string anims;
        for (const char* anim : c.mAnims)
        {
            // For CharacterAimTrack this builds "d.HighAnim = a; d.LowAnim = a; ", and for a class
            // without animations it stays empty.
            anims += std::string("d.") + anim + " = a; ";
        }
        // A global "d", so that the following statements, each a chunk of its own, work on the
        // same description. The next row replaces it with a new one.
        ASSERT_TRUE(fRun("d <- Anim." + name + "(); " + anims));
        // Unset, the object reads as an instance of its class that wraps nothing; a unit (the
        // turret, a soldier, a vehicle, an aircraft) reads as null, as every unit script is handed.
        const std::string objectClass = c.mObjectClass;
        // The search for "CharacterLogic" also matches "UserControllableCharacterLogic". Of the
        // classes in the table, that leaves "Weapon" and "UnitPath" for the other branch.
        if (objectClass == "TurretLogic" || objectClass == "WheeledVehicleLogic" || objectClass == "AirborneLogic" ||
            objectClass.find("CharacterLogic") != std::string::npos)
        {
            EXPECT_TRUE(fEval<bool>(std::string("d.") + c.mObjectProperty + " == null"));
        }
        else
        {
            EXPECT_TRUE(fEval<bool>(std::string("d.") + c.mObjectProperty + " instanceof " + c.mObjectClass));
        }
        // Taken anew for each row, since all rows push onto the same skeleton and the tracks of
        // earlier rows are still there.
        const u32 before = fTracks().fCount();
        const std::string lacksObject =
            "Squirrel Error?: " + name + " push: the description has no " + c.mObjectProperty;
        // The animations are all set by now, so the object is the one thing the description lacks.
        EXPECT_EQ(fErrorOf("d.Push(skeleton);"), lacksObject);
        // An object of another class reads as none.
        EXPECT_EQ(fErrorOf(std::string("d.") + c.mObjectProperty + " = skeleton; d.Push(skeleton);"),
                  lacksObject);
        // From here the description is complete, and the next errors can only come from the
        // skeleton argument.
        ASSERT_TRUE(fRun(std::string("d.") + c.mObjectProperty + " = " + c.mObject + ";"));
        EXPECT_EQ(fErrorOf("d.Push(null);"), "Squirrel Error?: " + name + " push: no skeleton given");
        // The game object is a valid instance, only not of the skeleton's class, and gets the same
        // answer as null.
        EXPECT_EQ(fErrorOf("d.Push(" + std::string(c.mObject) + ");"),
                  "Squirrel Error?: " + name + " push: no skeleton given");
        // Rows that need no file are left out, because their push onto this skeleton would be
        // accepted.
        if (c.mNeedsFile)
        {
            EXPECT_EQ(fErrorOf("d.Push(unloaded);"),
                      "Squirrel Error?: " + name + " push: the skeleton has no loaded skeleton file");
        }
        // Each animation is needed.
        for (const char* anim : c.mAnims)
        {
            ASSERT_TRUE(fRun(std::string("d.") + anim + " = null;"));
            EXPECT_EQ(fErrorOf("d.Push(skeleton);"),
                      "Squirrel Error?: " + name + " push: the description has no " + anim);
            // Set back before the next round, so that exactly one animation is lacking each time.
            ASSERT_TRUE(fRun(std::string("d.") + anim + " = a;"));
        }
        EXPECT_EQ(fTracks().fCount(), before) << "a refused push pushes nothing";
        // Squirrel's "call" takes the "this" to use as its first argument. Here that is a plain
        // base description, so the push is refused over "this" although the skeleton is good.
        EXPECT_EQ(fErrorOf("Anim." + name + "().Push.call(Anim.AnimTrackDesc(), skeleton);"),
                  "Squirrel Error?: 'this' is an instance of another class!");

        // The same "d" as in the refusals, now whole. Its track has to be the topmost one.
        ASSERT_TRUE(fRun("d.Push(skeleton);"));
        EXPECT_TRUE(c.mIsTrack(fTop()));
        // The object reads back as the one set.
        EXPECT_TRUE(fEval<bool>(std::string("d.") + c.mObjectProperty + " instanceof " + c.mObjectClass));
    }
    // A unit path whose unit is gone is refused too.
    EXPECT_EQ(fErrorOf("local d = Anim.UnitPathTrack(); d.UnitPath = lostPath; d.Push(skeleton);"),
              "Squirrel Error?: UnitPathTrack push: the description has no UnitPath with a unit");
}

// Reads the starting values through script, so it covers the native defaults together with the
// bound property names.
TEST_F(GameAnimScript, DescriptionsKeepTheirClassDefaults)
{
    EXPECT_EQ(fEval<f32>("Anim.PitchBlendMuzzleTrack().LowAngle"), -90.0f);
    EXPECT_EQ(fEval<f32>("Anim.PitchBlendMuzzleTrack().HighAngle"), 90.0f);
    EXPECT_EQ(fEval<s32>("Anim.CharacterAimTrack().Flags"), static_cast<s32>(Anim::ANIM_TRACK_PARTIAL));
    EXPECT_EQ(fEval<s32>("Anim.TankTreadAnimTrack().Flags"), static_cast<s32>(Anim::ANIM_TRACK_PARTIAL));
    EXPECT_EQ(fEval<s32>("Anim.UnitInterpolatePathTrack().Flags"),
              static_cast<s32>(Anim::ANIM_TRACK_PARTIAL));
    EXPECT_EQ(fEval<s32>("Anim.PitchBlendTrack().Flags"), 0);
    EXPECT_FALSE(fEval<bool>("Anim.UnitPathTrack().FireEventWhenAligned"));
    // The derived description starts from true where UnitPathTrack, from which it takes the
    // property, starts from false.
    EXPECT_TRUE(fEval<bool>("Anim.UnitContextAlignTrack().FireEventWhenAligned"));
    EXPECT_TRUE(fEval<bool>("Anim.UnitContextAlignTrack() instanceof Anim.UnitPathTrack"));
    EXPECT_TRUE(fEval<bool>("Anim.TurretOrientTrack() instanceof Anim.OrientTrack"));
    EXPECT_EQ(fEval<f32>("Anim.TurretOrientTrack().RotateSpeed"), 1.0f);
    ASSERT_TRUE(
        fRun("m <- Anim.PitchBlendMuzzleTrack(); m.LowAngle = -30.0; m.HighAngle = 60.0; m.Tag = \"aim\";"));
    // 60 - (-30) = 90 holds only if both assignments arrived: the defaults would give 180, the low
    // angle alone 120 and the high angle alone 150.
    EXPECT_EQ(fEval<f32>("m.HighAngle - m.LowAngle"), 90.0f);
    // "Tag" is not bound by the muzzle track's own export, so this also shows that properties of
    // the base can be set through the derived class.
    EXPECT_EQ(fEval<std::string>("m.Tag"), "aim");
}

TEST_F(GameAnimScript, TheMoveTrackGoesBelowATaggedTrack)
{
    // All one chunk, so locals are enough. The loop sets the twelve properties by name with
    // "m[p]", which goes through the same bound members as "m.IdleAnim" would.
    ASSERT_TRUE(
        fRun("local k = Anim.KeyFrameTrack.MakeLooping(a); k.Tag = \"upper\"; k.Push(skeleton);"
             "local m = Anim.CharacterMoveTrackFPS(); m.Character = soldier;"
             "foreach (p in [\"RunForwardAnim\", \"RunBackwardAnim\", \"RunLeftAnim\", \"RunRightAnim\","
             "  \"RunLeftBackAnim\", \"RunRightBackAnim\", \"IdleAimUpAnim\", \"IdleAimDownAnim\","
             "  \"RunAimUpAnim\", \"RunAimDownAnim\", \"IdleAnim\", \"SprintAnim\"]) m[p] = a;"
             "m.PushBeforeTag(skeleton, \"upper\");"));
    ASSERT_EQ(fTracks().fCount(), 2u);
    // The list was [upper] and is now [move, upper]. A plain "Push" would have put the move track
    // at index 1.
    EXPECT_NE(Anim::fTrackCast<tCharacterMoveTrackFPS>(fTracks()[0].fGetRawPtr()), nullptr);
    EXPECT_EQ(fTracks()[1]->fTag(), tStringPtr("upper"));
}

TEST_F(GameAnimScript, ARiderLeansByItsOwnSpringFromScript)
{
    const tRefCounterPtr<tVehiclePassengerLogic> rider(new tVehiclePassengerLogic());
    fVm().fRootTable().fSetInstance("rider", rider.fGetRawPtr());
    EXPECT_TRUE(fEval<bool>("rider instanceof UnitLogic"));
    // A value set from script is read back natively in the next line, which shows that both sides
    // hold the same rider.
    ASSERT_TRUE(fRun("rider.SetSingleShotWeaponID(\"RIFLE_2\");"));
    EXPECT_EQ(rider->fSingleShotWeaponId(), tStringPtr("RIFLE_2"));
    EXPECT_TRUE(fEval<bool>("rider.SprungMass instanceof Anim.SprungMassRef"));

    // Three of the four animations are set, so the push must name the last one. "p" is global
    // because the next two statements go on with it.
    ASSERT_TRUE(fRun("local k = Anim.KeyFrameTrack.MakeLooping(a); k.Tag = \"upper\"; k.Push(skeleton);"
                     "p <- Anim.VehiclePassengerTrack(); p.Acc = rider.SprungMass;"
                     "foreach (c in [\"FrontLeftAnim\", \"FrontRightAnim\", \"BackLeftAnim\"]) p[c] = a;"));
    EXPECT_EQ(fErrorOf("p.Push(skeleton);"),
              "Squirrel Error?: VehiclePassengerTrack push: the description has no BackRightAnim");
    ASSERT_TRUE(fRun("p.BackRightAnim = a; p.PushBeforeTag(skeleton, \"upper\");"));
    // The key frame track and the passenger track: the refused push before added nothing.
    ASSERT_EQ(fTracks().fCount(), 2u);
    auto* track = Anim::fTrackCast<tVehiclePassengerTrack>(fTracks()[0].fGetRawPtr());
    ASSERT_NE(track, nullptr);
    // Fully front and to the right: only the front-right pose.
    rider->fSprungMass().mSway = Math::tVec3f(-1.0f, 0.0f, 1.0f);
    // The sway was changed after the push, so the weights below come out right only if the track
    // reads the rider's own spring and not a value kept from the push.
    track->fStep(*mSkeleton, 1.0f / 30.0f, 0, 1.0f);
    // The children stand in the order front left, front right, so index 1 has full weight and
    // index 0 none after a single step.
    EXPECT_EQ(track->fChildren()[1]->fBlendScale(), 1.0f);
    EXPECT_EQ(track->fChildren()[0]->fBlendScale(), 0.0f);
}

TEST_F(GameAnimScript, TheSoldiersLegTargetsAreMadeOnceAndHeldByTheirInstances)
{
    // Reads "IKLegs" twice and writes one value through each result. Both arrive in the one native
    // object, so the property hands out the same targets and not a new copy.
    ASSERT_TRUE(fRun("legs <- soldier.IKLegs; legs.RayLength = 2.0; soldier.IKLegs.FootHeight = 0.25;"));
    IK::tCharacterLegTargets& legs = mSoldier->fIKLegs();
    EXPECT_EQ(legs.mRayLength, 2.0f);
    EXPECT_EQ(legs.mFootHeight, 0.25f);
    EXPECT_TRUE(fEval<bool>("legs instanceof IK.CharacterLegTargets"));
    // The second read of "IKLegs" left no lasting reference: its temporary instance was released
    // when the statement ended.
    EXPECT_EQ(legs.fRefCount(), 2) << "the soldier's and the kept instance's";
    // Squirrel counts references, so clearing the last variable frees the instance at once and its
    // hold on the targets goes with it.
    ASSERT_TRUE(fRun("legs = null;"));
    EXPECT_EQ(legs.fRefCount(), 1);
    // Handed to an IK track as its target callback.
    ASSERT_TRUE(fRun("d <- Anim.IKLimbTrack(); d.TargetCallback = soldier.IKLegs;"));
    EXPECT_TRUE(fEval<bool>("d.TargetCallback instanceof IK.IKCallback"));
}

// Follows one soldier from before its spawn until after its deletion and shows that a push along
// its path depends on the path's owner at that moment.
TEST_F(GameAnimScript, ASpawnedSoldierWalksItsOwnUnitPath)
{
    mSoldier->mSprinting = true;
    EXPECT_TRUE(fEval<bool>("soldier.Sprinting && soldier instanceof CharacterLogic"));
    ASSERT_TRUE(fRun("soldier.UnitPath.DistanceTolerance = 2.5;"));
    // The write went through script and is read natively, so "UnitPath" gives the soldier's own
    // path.
    EXPECT_EQ(mSoldier->fUnitPath()->fDistanceTolerance(), 2.5f);
    // The path's target: its segment's end until a point target is set.
    mSoldier->fUnitPath()->fSetSegment({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}, 0.0f);
    // 3 is the z of the point (1, 2, 3) given to the segment. After the point target is set, x
    // reads -4 in place of the segment's 1.
    EXPECT_EQ(fEval<Ekr::f32>("soldier.UnitPath.TargetPosition.z"), 3.0f);
    mSoldier->fUnitPath()->fSetPointTarget({-4.0f, 0.0f, 0.5f});
    EXPECT_EQ(fEval<Ekr::f32>("soldier.UnitPath.TargetPosition.x"), -4.0f);
    // Kept as text because it is run twice. The local "d" gives each run a new description, so
    // only the path's owner differs between them.
    const std::string push =
        "local d = Anim.UnitPathTrack(); d.UnitPath = soldier.UnitPath; d.Push(skeleton);";
    // Before its spawn nobody follows the path.
    EXPECT_EQ(fErrorOf(push),
              "Squirrel Error?: UnitPathTrack push: the description has no UnitPath with a unit");
    const tRefCounterPtr<tEntity> body(new tEntity());
    // The entity has to hold the logic before the spawn, since the spawn makes that entity the
    // path's owner.
    body->fAcquireLogic(mSoldier.fGetRawPtr());
    mSoldier->fOnSpawn();
    // A counted pointer of the test's own keeps the path alive after the soldier drops it, so that
    // its owner can still be asked for at the end.
    const tRefCounterPtr<tUnitPath> path(mSoldier->fUnitPath());
    EXPECT_EQ(path->fOwnerEntity(), body.fGetRawPtr());
    // The very script that was refused above; this time the path has a unit.
    ASSERT_TRUE(fRun(push));
    EXPECT_NE(Anim::fTrackCast<tUnitPathTrack>(fTop()), nullptr);
    mSoldier->fOnDelete();
    // The deleted soldier lets go of its path, which no longer follows it.
    EXPECT_EQ(mSoldier->fUnitPath(), nullptr);
    // With the owner gone, the path is back in the state in which a push is refused.
    EXPECT_EQ(path->fOwnerEntity(), nullptr);
}
} // namespace
} // namespace Gav
