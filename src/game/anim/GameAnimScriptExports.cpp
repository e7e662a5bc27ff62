/*
 * Binds the game's animation track descriptions to Squirrel as classes of the "Anim" namespace, so
 * that a script can fill one in and push the track it describes onto a skeleton. Each export
 * function pairs a description class with a face, a struct of static members, and the one template
 * fScriptPush is instantiated per face as the native behind "Push". It checks "this", the
 * skeleton, the skeleton's file and then the description, and the first failure ends the call as a
 * script error before the track's own push is reached. The faces hold no state: what script sets
 * lives in the description object, which the checks read at the moment of the push.
 */
#include "game/anim/GameAnimScriptExports.hpp"

#include "game/anim/tAirborneAnimTrack.hpp"
#include "game/anim/tCharacterMoveTrackFPS.hpp"
#include "game/anim/tPitchBlendTrack.hpp"
#include "game/anim/tTankTreadAnimTrack.hpp"
#include "game/anim/tTurretOrientTrack.hpp"
#include "game/anim/tUnitPathTrack.hpp"
#include "game/anim/tVehiclePassengerTrack.hpp"
#include "game/vehicle/air/tAirborneLogic.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/world/path/tUnitPath.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/vehicle/tWheeledVehicleLogic.hpp"

#include "engine/scene/vehicles/tSprungMass.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <initializer_list>
#include <string>
#include <utility>

namespace Gav::GameAnimScriptExports
{
namespace
{
using Ekr::tScriptDerivedClass;
using Ekr::Anim::tAnimatedSkeleton;
using Ekr::Anim::tAnimTrackDesc;
using Ekr::Anim::tOrientTrackDesc;
using Ekr::lip::tKeyFrameAnimation;

using tNamedAnim = std::pair<const char*, const tKeyFrameAnimation*>;

// What a description lacks for a push, as the end of the error text; null when nothing.
const char* fMissing(const void* gameObject, const char* objectName, std::initializer_list<tNamedAnim> anims)
{
    // The object is tested before the animations, so a description that lacks both is reported by
    // its object: a fresh PitchBlendTrack gives "Turret", not "LowAnim". The result is one of the
    // literals the face passed in, so it outlives the call and nobody frees it.
    if (gameObject == nullptr)
    {
        return objectName;
    }
    // The list's order is the order of report. Only the first null is named, so a script that
    // forgot three animations learns of them one push at a time. An empty list falls straight
    // through to null.
    for (const tNamedAnim& anim : anims)
    {
        if (anim.second == nullptr)
        {
            return anim.first;
        }
    }
    return nullptr;
}

// Each class's face: its script name, whether its children need the skeleton's file, what its
// description lacks and its push.
struct tAirborneFace
{
    using tDesc = tAirborneAnimTrackDesc;
    // Used in error texts only. The name script sees is the literal in the export function, so the
    // two must be changed together.
    static constexpr const char* cName = "AirborneAnimTrack";
    static constexpr bool cNeedsFile = true;
    // The names given here repeat the property names bound in fExportAirborneAnimTrack, so that an
    // error tells the script which property to set. A property renamed there has to be renamed
    // here too.
    static const char* fLacks(const tDesc& d)
    {
        // With the aircraft set and only mSlowLeftAnim null, the first two animations pass and
        // "SlowLeftAnim" comes back; the script then reads "AirborneAnimTrack push: the
        // description has no SlowLeftAnim".
        return fMissing(d.mAirborne, "Airborne",
                        {{"FastLeftAnim", d.mFastLeftAnim},
                         {"FastRightAnim", d.mFastRightAnim},
                         {"SlowLeftAnim", d.mSlowLeftAnim},
                         {"SlowRightAnim", d.mSlowRightAnim}});
    }
    static void fPush(const tDesc& d, tAnimatedSkeleton& s) { tAirborneAnimTrack::fPush(d, s); }
};

struct tCharacterAimFace
{
    using tDesc = tCharacterAimTrackDesc;
    static constexpr const char* cName = "CharacterAimTrack";
    static constexpr bool cNeedsFile = true;
    static const char* fLacks(const tDesc& d)
    {
        // High is tested before low here, the other way round from the pitch and velocity faces,
        // so with both unset the error names HighAnim.
        return fMissing(d.mCharacter, "Character", {{"HighAnim", d.mHighAnim}, {"LowAnim", d.mLowAnim}});
    }
    // A skeleton that has an aim track already gets nothing, and that is no error.
    static void fPush(const tDesc& d, tAnimatedSkeleton& s) { tCharacterAimTrack::fPush(d, s); }
};

// Checks the same three properties as tVelocityBlendFace, but the two are not interchangeable:
// fScriptPush fetches "this" as the face's tDesc, and fPush builds the track that belongs to that
// description.
struct tPitchBlendFace
{
    using tDesc = tPitchBlendTrackDesc;
    static constexpr const char* cName = "PitchBlendTrack";
    static constexpr bool cNeedsFile = true;
    static const char* fLacks(const tDesc& d)
    {
        return fMissing(d.mTurret, "Turret", {{"LowAnim", d.mLowAnim}, {"HighAnim", d.mHighAnim}});
    }
    static void fPush(const tDesc& d, tAnimatedSkeleton& s) { tPitchBlendTrack::fPush(d, s); }
};

struct tPitchBlendMuzzleFace
{
    using tDesc = tPitchBlendMuzzleTrackDesc;
    static constexpr const char* cName = "PitchBlendMuzzleTrack";
    static constexpr bool cNeedsFile = true;
    static const char* fLacks(const tDesc& d)
    {
        // The two angles bound beside these animations are not tested. They are numbers that start
        // from class defaults, -90 and 90, so they have no unset state to detect.
        return fMissing(d.mWeapon, "Weapon", {{"LowAnim", d.mLowAnim}, {"HighAnim", d.mHighAnim}});
    }
    static void fPush(const tDesc& d, tAnimatedSkeleton& s) { tPitchBlendMuzzleTrack::fPush(d, s); }
};

// A face with fPushBeforeTag can also be bound as "PushBeforeTag". Instantiating fScriptPush with
// cBeforeTag true for a face without that function does not compile.
struct tCharacterMoveFace
{
    using tDesc = tCharacterMoveTrackFPSDesc;
    static constexpr const char* cName = "CharacterMoveTrackFPS";
    static constexpr bool cNeedsFile = true;
    static const char* fLacks(const tDesc& d)
    {
        // All twelve are required, whatever the character is going to do: one null, even
        // SprintAnim, refuses the whole push. A script with fewer poses can assign one animation
        // to several properties, since only null counts as lacking.
        return fMissing(d.mCharacter, "Character",
                        {{"RunForwardAnim", d.mRunForwardAnim},
                         {"RunBackwardAnim", d.mRunBackwardAnim},
                         {"RunLeftAnim", d.mRunLeftAnim},
                         {"RunRightAnim", d.mRunRightAnim},
                         {"RunLeftBackAnim", d.mRunLeftBackAnim},
                         {"RunRightBackAnim", d.mRunRightBackAnim},
                         {"IdleAimUpAnim", d.mIdleAimUpAnim},
                         {"IdleAimDownAnim", d.mIdleAimDownAnim},
                         {"RunAimUpAnim", d.mRunAimUpAnim},
                         {"RunAimDownAnim", d.mRunAimDownAnim},
                         {"IdleAnim", d.mIdleAnim},
                         {"SprintAnim", d.mSprintAnim}});
    }
    static void fPush(const tDesc& d, tAnimatedSkeleton& s) { tCharacterMoveTrackFPS::fPush(d, s); }
    // The tag is passed on unchecked. What happens when no track carries it is decided by the
    // track's own function, not by the checks here.
    static void fPushBeforeTag(const tDesc& d, tAnimatedSkeleton& s, const Ekr::tStringPtr& tag)
    {
        tCharacterMoveTrackFPS::fPushBeforeTag(d, s, tag);
    }
};

struct tTankTreadFace
{
    using tDesc = tTankTreadAnimTrackDesc;
    static constexpr const char* cName = "TankTreadAnimTrack";
    static constexpr bool cNeedsFile = true;
    static const char* fLacks(const tDesc& d)
    {
        // The vehicle comes first, then left before right, so a description with only RightAnim
        // set and no vehicle is still reported as lacking "Vehicle".
        return fMissing(d.mVehicle, "Vehicle", {{"LeftAnim", d.mLeftAnim}, {"RightAnim", d.mRightAnim}});
    }
    static void fPush(const tDesc& d, tAnimatedSkeleton& s) { tTankTreadAnimTrack::fPush(d, s); }
};

struct tVelocityBlendFace
{
    using tDesc = tVelocityBlendTrackDesc;
    static constexpr const char* cName = "VelocityBlendTrack";
    static constexpr bool cNeedsFile = true;
    static const char* fLacks(const tDesc& d)
    {
        return fMissing(d.mTurret, "Turret", {{"LowAnim", d.mLowAnim}, {"HighAnim", d.mHighAnim}});
    }
    static void fPush(const tDesc& d, tAnimatedSkeleton& s) { tVelocityBlendTrack::fPush(d, s); }
};

// The spring is optional: a rider without one does not lean.
struct tVehiclePassengerFace
{
    using tDesc = tVehiclePassengerTrackDesc;
    static constexpr const char* cName = "VehiclePassengerTrack";
    static constexpr bool cNeedsFile = true;
    static const char* fLacks(const tDesc& d)
    {
        // This track has no required game object, so the description's own address fills that
        // slot. It cannot be null, so the empty name is not returned and the answer depends on the
        // four animations alone.
        return fMissing(&d, "",
                        {{"FrontLeftAnim", d.mFrontLeftAnim},
                         {"FrontRightAnim", d.mFrontRightAnim},
                         {"BackLeftAnim", d.mBackLeftAnim},
                         {"BackRightAnim", d.mBackRightAnim}});
    }
    static void fPush(const tDesc& d, tAnimatedSkeleton& s) { tVehiclePassengerTrack::fPush(d, s); }
    static void fPushBeforeTag(const tDesc& d, tAnimatedSkeleton& s, const Ekr::tStringPtr& tag)
    {
        tVehiclePassengerTrack::fPushBeforeTag(d, s, tag);
    }
};

// The turning tracks and the path interpolation track have no children: any skeleton will do.
struct tTurretOrientFace
{
    using tDesc = tTurretOrientTrackDesc;
    static constexpr const char* cName = "TurretOrientTrack";
    static constexpr bool cNeedsFile = false;
    // With an empty list the whole check comes down to the turret pointer.
    static const char* fLacks(const tDesc& d) { return fMissing(d.mTurret, "Turret", {}); }
    static void fPush(const tDesc& d, tAnimatedSkeleton& s) { tTurretOrientTrack::fPush(d, s); }
};

// A unit path whose unit is gone is as good as none.
const char* fUnitPathLacks(const tUnitPath* path)
{
    // Must come before the owner is asked for, since that call goes through the pointer.
    if (path == nullptr)
    {
        return "UnitPath";
    }
    // The longer text tells an ownerless path from an unset one: the script reads "the description
    // has no UnitPath with a unit" instead of "the description has no UnitPath". The owner is
    // looked at only when the push is made, so this says nothing of a unit that goes away later.
    return path->fOwnerEntity() == nullptr ? "UnitPath with a unit" : nullptr;
}

struct tUnitPathFace
{
    using tDesc = tUnitPathTrackDesc;
    static constexpr const char* cName = "UnitPathTrack";
    static constexpr bool cNeedsFile = false;
    static const char* fLacks(const tDesc& d) { return fUnitPathLacks(d.mUnitPath); }
    static void fPush(const tDesc& d, tAnimatedSkeleton& s) { tUnitPathTrack::fPush(d, s); }
};

// Reads the same mUnitPath that script sets through the "UnitPath" property bound on
// UnitPathTrack, but needs its own face because both the description type and the pushed track
// differ.
struct tUnitContextAlignFace
{
    using tDesc = tUnitContextAlignTrackDesc;
    static constexpr const char* cName = "UnitContextAlignTrack";
    static constexpr bool cNeedsFile = false;
    static const char* fLacks(const tDesc& d) { return fUnitPathLacks(d.mUnitPath); }
    static void fPush(const tDesc& d, tAnimatedSkeleton& s) { tUnitContextAlignTrack::fPush(d, s); }
};

struct tUnitInterpolatePathFace
{
    using tDesc = tUnitInterpolatePathTrackDesc;
    static constexpr const char* cName = "UnitInterpolatePathTrack";
    static constexpr bool cNeedsFile = false;
    static const char* fLacks(const tDesc& d) { return fUnitPathLacks(d.mUnitPath); }
    static void fPush(const tDesc& d, tAnimatedSkeleton& s) { tUnitInterpolatePathTrack::fPush(d, s); }
};

// Joins the parts as "UnitPathTrack push: no skeleton given". sq_throwerror copies the text into
// the VM, so the temporary string may die at the end of the statement, and it returns SQ_ERROR, so
// callers can return this result directly.
SQInteger fPushError(HSQUIRRELVM vm, const char* className, const std::string& what)
{
    return sq_throwerror(vm, (std::string(className) + " push: " + what).c_str());
}

// "Push"(skeleton) and "PushBeforeTag"(skeleton, tag).
template <class tFace, bool cBeforeTag>
SQInteger fScriptPush(HSQUIRRELVM vm)
{
    // Fetched by the face's description type, so a "Push" called on an object of another class
    // stops here, before its arguments are looked at. No text is added at this point; the script
    // sees "'this' is an instance of another class!".
    const typename tFace::tDesc* desc = Ekr::fScriptThis<typename tFace::tDesc>(vm);
    if (desc == nullptr)
    {
        return SQ_ERROR;
    }
    // Slot 1 of the Squirrel stack is "this", so the first argument is slot 2. "Push()" leaves the
    // top at 1 and slot 2 is not read. No argument, null and an object of another class all end as
    // a null pointer and share one error.
    tAnimatedSkeleton* skeleton =
        sq_gettop(vm) >= 2 ? Ekr::fScriptInstancePointer<tAnimatedSkeleton>(vm, 2) : nullptr;
    if (skeleton == nullptr)
    {
        return fPushError(vm, tFace::cName, "no skeleton given");
    }
    // For a face with cNeedsFile false the left side settles it and the skeleton is not asked for
    // its file. The test has to follow the null check above, because it calls through the pointer.
    if (tFace::cNeedsFile && skeleton->fSkeletonFile() == nullptr)
    {
        return fPushError(vm, tFace::cName, "the skeleton has no loaded skeleton file");
    }
    // The description is examined last, so a bad skeleton is reported even when the description is
    // incomplete too. Up to here the skeleton has not been changed, which is why a refused push
    // leaves its tracks as they were.
    if (const char* lacking = tFace::fLacks(*desc))
    {
        return fPushError(vm, tFace::cName, std::string("the description has no ") + lacking);
    }
    // The branch not taken is discarded at instantiation, so a face without fPushBeforeTag still
    // compiles for plain "Push". An ordinary if would demand that function of every face.
    if constexpr (cBeforeTag)
    {
        // The tag is slot 3, after "this" and the skeleton. A call that leaves it out goes on with
        // an empty tag and raises no error.
        const Ekr::tStringPtr tag(sq_gettop(vm) >= 3 ? Ekr::fScriptStringForm(vm, 3) : "");
        tFace::fPushBeforeTag(*desc, *skeleton, tag);
    }
    else
    {
        tFace::fPush(*desc, *skeleton);
    }
    // Tells Squirrel that no value was put on the stack, so the call evaluates to null in script.
    return 0;
}

// Shorthand for the plain push of a face. Nothing ties the face to the class it is bound on, so a
// new export has to name the face whose tDesc is the class being bound.
template <class tFace>
constexpr SQFUNCTION cPush = &fScriptPush<tFace, false>;
} // namespace

void fExportUnitPathTrack(Ekr::tScriptVm& vm)
{
    // The chain finishes the class before fBind puts it under its name. fVar takes member
    // pointers, so an assignment in script writes the very fields that the face reads at the push.
    vm.fNamespace("Anim").fBind("UnitPathTrack",
                                tScriptDerivedClass<tUnitPathTrackDesc, tOrientTrackDesc>(vm.fVm())
                                    .fVar("UnitPath", &tUnitPathTrackDesc::mUnitPath)
                                    .fVar("FireEventWhenAligned", &tUnitPathTrackDesc::mFireEventWhenAligned)
                                    .fSquirrelFunc("Push", cPush<tUnitPathFace>));
}

void fExportUnitInterpolatePathTrack(Ekr::tScriptVm& vm)
{
    // Derives from the plain track description and not from UnitPathTrack, so it inherits no
    // "UnitPath" and binds its own.
    vm.fNamespace("Anim").fBind("UnitInterpolatePathTrack",
                                tScriptDerivedClass<tUnitInterpolatePathTrackDesc, tAnimTrackDesc>(vm.fVm())
                                    .fVar("UnitPath", &tUnitInterpolatePathTrackDesc::mUnitPath)
                                    .fSquirrelFunc("Push", cPush<tUnitInterpolatePathFace>));
}

void fExportUnitContextAlignTrack(Ekr::tScriptVm& vm)
{
    // "UnitPath" and "FireEventWhenAligned" come from the base, so UnitPathTrack has to be
    // exported first. "Push" must be bound again: the inherited one would run tUnitPathFace and
    // push an ordinary unit path track.
    vm.fNamespace("Anim").fBind(
        "UnitContextAlignTrack",
        tScriptDerivedClass<tUnitContextAlignTrackDesc, tUnitPathTrackDesc>(vm.fVm()).fSquirrelFunc(
            "Push", cPush<tUnitContextAlignFace>));
}

void fExportTurretOrientTrack(Ekr::tScriptVm& vm)
{
    // The orient description as base brings in settings such as "RotateSpeed", so only the turret
    // is added here.
    vm.fNamespace("Anim").fBind("TurretOrientTrack",
                                tScriptDerivedClass<tTurretOrientTrackDesc, tOrientTrackDesc>(vm.fVm())
                                    .fVar("Turret", &tTurretOrientTrackDesc::mTurret)
                                    .fSquirrelFunc("Push", cPush<tTurretOrientFace>));
}

void fExportPitchBlendTrack(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Anim").fBind("PitchBlendTrack",
                                tScriptDerivedClass<tPitchBlendTrackDesc, tAnimTrackDesc>(vm.fVm())
                                    .fVar("LowAnim", &tPitchBlendTrackDesc::mLowAnim)
                                    .fVar("HighAnim", &tPitchBlendTrackDesc::mHighAnim)
                                    .fVar("Turret", &tPitchBlendTrackDesc::mTurret)
                                    .fSquirrelFunc("Push", cPush<tPitchBlendFace>));
}

void fExportPitchBlendMuzzleTrack(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Anim").fBind("PitchBlendMuzzleTrack",
                                tScriptDerivedClass<tPitchBlendMuzzleTrackDesc, tAnimTrackDesc>(vm.fVm())
                                    .fVar("LowAnim", &tPitchBlendMuzzleTrackDesc::mLowAnim)
                                    .fVar("HighAnim", &tPitchBlendMuzzleTrackDesc::mHighAnim)
                                    .fVar("Weapon", &tPitchBlendMuzzleTrackDesc::mWeapon)
                                    .fVar("LowAngle", &tPitchBlendMuzzleTrackDesc::mLowAngle)
                                    .fVar("HighAngle", &tPitchBlendMuzzleTrackDesc::mHighAngle)
                                    .fSquirrelFunc("Push", cPush<tPitchBlendMuzzleFace>));
}

void fExportCharacterMoveTrackFPS(Ekr::tScriptVm& vm)
{
    using D = tCharacterMoveTrackFPSDesc;
    // "Push" and "PushBeforeTag" share one face and so refuse the same descriptions; they differ
    // only in where the track lands.
    vm.fNamespace("Anim").fBind("CharacterMoveTrackFPS",
                                tScriptDerivedClass<D, tAnimTrackDesc>(vm.fVm())
                                    .fVar("RunForwardAnim", &D::mRunForwardAnim)
                                    .fVar("RunBackwardAnim", &D::mRunBackwardAnim)
                                    .fVar("RunLeftAnim", &D::mRunLeftAnim)
                                    .fVar("RunRightAnim", &D::mRunRightAnim)
                                    .fVar("RunLeftBackAnim", &D::mRunLeftBackAnim)
                                    .fVar("RunRightBackAnim", &D::mRunRightBackAnim)
                                    .fVar("IdleAimUpAnim", &D::mIdleAimUpAnim)
                                    .fVar("IdleAimDownAnim", &D::mIdleAimDownAnim)
                                    .fVar("RunAimUpAnim", &D::mRunAimUpAnim)
                                    .fVar("RunAimDownAnim", &D::mRunAimDownAnim)
                                    .fVar("IdleAnim", &D::mIdleAnim)
                                    .fVar("SprintAnim", &D::mSprintAnim)
                                    .fVar("Character", &D::mCharacter)
                                    .fSquirrelFunc("Push", cPush<tCharacterMoveFace>)
                                    .fSquirrelFunc("PushBeforeTag", &fScriptPush<tCharacterMoveFace, true>));
}

void fExportCharacterAimTrack(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Anim").fBind("CharacterAimTrack",
                                tScriptDerivedClass<tCharacterAimTrackDesc, tAnimTrackDesc>(vm.fVm())
                                    .fVar("HighAnim", &tCharacterAimTrackDesc::mHighAnim)
                                    .fVar("LowAnim", &tCharacterAimTrackDesc::mLowAnim)
                                    .fVar("Character", &tCharacterAimTrackDesc::mCharacter)
                                    .fSquirrelFunc("Push", cPush<tCharacterAimFace>));
}

void fExportVelocityBlendTrack(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Anim").fBind("VelocityBlendTrack",
                                tScriptDerivedClass<tVelocityBlendTrackDesc, tAnimTrackDesc>(vm.fVm())
                                    .fVar("LowAnim", &tVelocityBlendTrackDesc::mLowAnim)
                                    .fVar("HighAnim", &tVelocityBlendTrackDesc::mHighAnim)
                                    .fVar("Turret", &tVelocityBlendTrackDesc::mTurret)
                                    .fSquirrelFunc("Push", cPush<tVelocityBlendFace>));
}

void fExportAirborneAnimTrack(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Anim").fBind("AirborneAnimTrack",
                                tScriptDerivedClass<tAirborneAnimTrackDesc, tAnimTrackDesc>(vm.fVm())
                                    .fVar("FastLeftAnim", &tAirborneAnimTrackDesc::mFastLeftAnim)
                                    .fVar("FastRightAnim", &tAirborneAnimTrackDesc::mFastRightAnim)
                                    .fVar("SlowLeftAnim", &tAirborneAnimTrackDesc::mSlowLeftAnim)
                                    .fVar("SlowRightAnim", &tAirborneAnimTrackDesc::mSlowRightAnim)
                                    .fVar("Airborne", &tAirborneAnimTrackDesc::mAirborne)
                                    .fSquirrelFunc("Push", cPush<tAirborneFace>));
}

void fExportTankTreadAnimTrack(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Anim").fBind("TankTreadAnimTrack",
                                tScriptDerivedClass<tTankTreadAnimTrackDesc, tAnimTrackDesc>(vm.fVm())
                                    .fVar("LeftAnim", &tTankTreadAnimTrackDesc::mLeftAnim)
                                    .fVar("RightAnim", &tTankTreadAnimTrackDesc::mRightAnim)
                                    .fVar("Vehicle", &tTankTreadAnimTrackDesc::mVehicle)
                                    .fSquirrelFunc("Push", cPush<tTankTreadFace>));
}
// "SprungMassRef" has no constructor, so a script cannot make one and has to take it from a game
// object, such as a rider's "SprungMass". It is bound ahead of the track class whose "Acc"
// property refers to it.
void fExportVehiclePassengerTrack(Ekr::tScriptVm& vm)
{
    using D = tVehiclePassengerTrackDesc;
    // A rider's spring, handed to the track by reference only.
    vm.fNamespace("Anim").fBind(
        "SprungMassRef",
        Ekr::tScriptClass<Ekr::Physics::tSprungMass, Ekr::tScriptNoConstructor<Ekr::Physics::tSprungMass>>(
            vm.fVm()));
    // "Acc" may stay unset: the face does not test it, unlike the four animations.
    vm.fNamespace("Anim").fBind(
        "VehiclePassengerTrack",
        tScriptDerivedClass<D, tAnimTrackDesc>(vm.fVm())
            .fVar("FrontLeftAnim", &D::mFrontLeftAnim)
            .fVar("FrontRightAnim", &D::mFrontRightAnim)
            .fVar("BackLeftAnim", &D::mBackLeftAnim)
            .fVar("BackRightAnim", &D::mBackRightAnim)
            .fVar("Acc", &D::mAcc)
            .fSquirrelFunc("Push", cPush<tVehiclePassengerFace>)
            .fSquirrelFunc("PushBeforeTag", &fScriptPush<tVehiclePassengerFace, true>));
}
} // namespace Gav::GameAnimScriptExports
