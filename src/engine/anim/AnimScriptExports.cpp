/*
 * Binds the animation types to Squirrel classes in the script namespaces "Anim" and "IK", and
 * hooks animation into the scene code. fRegisterAnimation stores one exporter for each row of the
 * VM; when the VM registers its engine classes, those exporters build the classes from member
 * pointers and from the small adapter functions at the top. Pushes of key-frame, solver and
 * rag-doll tracks read their arguments from the VM stack themselves, so that a bad argument
 * becomes a script error before the skeleton is touched. Pushes of the turning tracks use typed
 * binding and ignore a null skeleton.
 */
#include "engine/anim/AnimScriptExports.hpp"

#include "engine/anim/files/tAnimPackFile.hpp"
#include "engine/anim/ik/tCharacterLegTargets.hpp"
#include "engine/anim/ik/tIKTrack.hpp"
#include "engine/anim/keyframe/tKeyFrameTrack.hpp"
#include "engine/anim/keyframe/tTrackInput.hpp"
#include "engine/anim/motionmap/tMotionMapTree.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/anim/skeleton/tRagDollAnimTrack.hpp"
#include "engine/anim/tracks/tOrientTrack.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/events/LogicEventScriptExports.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/files/tEntityDefProperties.hpp"
#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <string>

namespace Ekr::Anim
{
namespace
{
using lip::tAnimPackFile;
using lip::tKeyFrameAnimation;

// Backs "Length", "OneShotLength" and "LoopingLength" alike, so the three read the same for an
// animation: with a length of 2, the one-shot and looping lengths add up to 4.
f32 fLoopLength(tKeyFrameAnimation& animation)
{
    return animation.mLengthLooping;
}

// The cast drops the const of the pack's answer because the script class is bound on the non-const
// type. For a name the pack lacks, reading the returned instance is a script error, so scripts ask
// "AnimExists" first.
tKeyFrameAnimation* fPackFind(tAnimPackFile& pack, const tStringPtr& name)
{
    return const_cast<tKeyFrameAnimation*>(pack.fFind(name));
}

// Index 0 is a real animation, the first of the pack; only a negative index means that the name is
// absent.
bool fPackAnimExists(tAnimPackFile& pack, const tStringPtr& name)
{
    return pack.fIndexOf(name) >= 0;
}

// Content was made against a "ClearBelowTag" that does nothing: it stays so.
void fClearBelowTag(tAnimatedSkeleton&, const tStringPtr&) {}

// The key-frame context a script value holds: a "KeyFrameEventContext" instance, or any event
// context instance whose native context is one.
tKeyFrameEventContext* fKeyFrameContextOf(const tScriptObject& context)
{
    // The direct class is tried first, which covers the result of "Convert". A value of the
    // general event context class falls through to the cast below, which gives null for contexts
    // of another kind.
    if (tKeyFrameEventContext* direct = fScriptInstancePointer<tKeyFrameEventContext>(context))
    {
        return direct;
    }
    return fEventContextCast<tKeyFrameEventContext>(fScriptEventContext(context));
}

// "Convert": the key-frame context (not owned), or null.
tScriptObject fContextConvert(const tScriptObject& context)
{
    // Both conditions end in the null object: a context that is no key-frame context, and a script
    // object that is not live, since the new instance is pushed on the VM of that object.
    tKeyFrameEventContext* keyFrame = fKeyFrameContextOf(context);
    if (keyFrame == nullptr || !context.fIsLive())
    {
        return tScriptObject();
    }
    HSQUIRRELVM vm = context.fVm();
    // The push leaves the instance on top of the stack, and the object is taken from there (index
    // -1) before the pop. The pop brings the stack back to its former height; without it each
    // conversion would leave a slot behind.
    fPushScriptInstance(vm, keyFrame);
    tScriptObject converted(vm, static_cast<SQInteger>(-1));
    sq_pop(vm, 1);
    return converted;
}

// A null value or a context of another kind is no script error here: the caller gets a fallback
// tag, so a handler may ask for the tag of whatever context it receives.
tStringPtr fContextGetTag(const tScriptObject& context)
{
    const tKeyFrameEventContext* keyFrame = fKeyFrameContextOf(context);
    return keyFrame != nullptr ? keyFrame->mValue.mTag : tStringPtr("");
}

// Getter of the "Anim" property. The description stores a pointer to const, so it is bound through
// this pair of functions and not as a plain variable.
tKeyFrameAnimation* fTrackAnim(tKeyFrameTrackDesc& desc)
{
    return const_cast<tKeyFrameAnimation*>(desc.mAnimation);
}

// Null is accepted and stored; it is the later push that refuses a description without an
// animation.
void fTrackSetAnim(tKeyFrameTrackDesc& desc, tKeyFrameAnimation* animation)
{
    desc.mAnimation = animation;
}

// The description is returned by value, so each call gives the script one of its own: changing its
// tag or time scale leaves the others as they are. The two makers below work the same way.
tKeyFrameTrackDesc fMakeLooping(tKeyFrameAnimation* animation)
{
    return tKeyFrameTrackDesc::fLooping(animation);
}

tKeyFrameTrackDesc fMakeOneShot(tKeyFrameAnimation* animation)
{
    return tKeyFrameTrackDesc::fOneShot(animation);
}

tKeyFrameTrackDesc fMakeOneShotPartial(tKeyFrameAnimation* animation)
{
    return tKeyFrameTrackDesc::fOneShotPartial(animation);
}

// The skeleton comes as a pointer so that a null from script can be answered with 0; the native
// function takes a reference and needs a real one.
f32 fCurrentTimeOfTrack(tKeyFrameAnimation* animation, tAnimatedSkeleton* skeleton)
{
    return skeleton != nullptr ? tKeyFrameTrack::fCurrentTimeOfTrack(animation, *skeleton) : 0.0f;
}

// "Push" and "PushBeforeTag": a push that cannot play (no skeleton, no animation, or a skeleton
// whose file has not loaded) is a script error and pushes nothing.
SQInteger fCheckedPush(HSQUIRRELVM vm, bool beforeTag)
{
    tKeyFrameTrackDesc* desc = fScriptThis<tKeyFrameTrackDesc>(vm);
    if (desc == nullptr)
    {
        return SQ_ERROR;
    }
    // Slot 1 holds "this" and slot 2 the first argument. A call without arguments has a top of 1,
    // so slot 2 is not read and the call ends in the same error as a null skeleton.
    tAnimatedSkeleton* skeleton =
        sq_gettop(vm) >= 2 ? fScriptInstancePointer<tAnimatedSkeleton>(vm, 2) : nullptr;
    if (skeleton == nullptr)
    {
        return sq_throwerror(vm, "KeyFrameTrack push: no skeleton given");
    }
    if (desc->mAnimation == nullptr)
    {
        return sq_throwerror(vm, "KeyFrameTrack push: the description has no animation");
    }
    // This check has to come before the push, as the one for the animation does: past this point
    // the skeleton's track stack is changed.
    if (skeleton->fSkeletonFile() == nullptr)
    {
        return sq_throwerror(vm, "KeyFrameTrack push: the skeleton has no loaded skeleton file");
    }
    if (beforeTag)
    {
        // The tag is the second script argument, slot 3. It may be left out: the top is then 2 and
        // the slot is not read.
        const tStringPtr tag(sq_gettop(vm) >= 3 ? fScriptStringForm(vm, 3) : "");
        // The push works on the script's own description, not on a copy. With
        // ANIM_TRACK_RESUME_TIME the time taken over from the playing track therefore shows in the
        // script's "StartTime" afterwards.
        desc->fPushBeforeTag(*skeleton, tag);
    }
    else
    {
        desc->fPush(*skeleton);
    }
    // Zero tells Squirrel that the function leaves no return value on the stack.
    return 0;
}

// Every track of kind T (and kinds derived from it) removed from the stack, from the bottom;
// then the new track on top.
template <typename T>
void fPushReplacing(tAnimatedSkeleton& skeleton, T* track)
{
    // A reference to the live list, so the loop has to read the count anew on each turn as tracks
    // go.
    const tAnimTrackList& tracks = skeleton.fRootTrack().fChildren();
    for (u32 i = 0; i < tracks.fCount();)
    {
        if (fTrackCast<T>(tracks[i].fGetRawPtr()) != nullptr)
        {
            // The index stays where it is after a removal, because the next track has moved into
            // this place. With orient, rotate, orient on the stack, index 0 is removed, rotate is
            // then at 0 and is passed over, and the last orient is removed at index 1. Advancing
            // here would skip the neighbour of each removed track.
            skeleton.fRemoveTrack(i);
        }
        else
        {
            ++i;
        }
    }
    // The push comes after the loop; pushed earlier, the new track would match T and be removed
    // with the old ones.
    skeleton.fPushTrack(track);
}

// A null skeleton is ignored without a script error, unlike the key-frame push. The new track is
// built from the description at the time of the push and replaces earlier tracks of its kind.
void fOrientPush(tOrientTrackDesc& desc, tAnimatedSkeleton* skeleton)
{
    if (skeleton != nullptr)
    {
        fPushReplacing(*skeleton, new tOrientTrack(desc));
    }
}

// Matches on its own track type, so an orient track already on the stack stays: two orient pushes
// followed by two orient-basis pushes leave one of each.
void fOrientBasisPush(tOrientBasisTrackDesc& desc, tAnimatedSkeleton* skeleton)
{
    if (skeleton != nullptr)
    {
        fPushReplacing(*skeleton, new tOrientBasisTrack(desc));
    }
}

// Rotate tracks already on the stack stay.
void fRotatePush(tRotateTrackDesc& desc, tAnimatedSkeleton* skeleton)
{
    if (skeleton != nullptr)
    {
        // Pushed directly and not through fPushReplacing, so the turns of several pushes lie on
        // the stack together: two pushes give two tracks.
        skeleton->fPushTrack(new tRotateTrack(desc));
    }
}

// "GetAnimPack": the pack of that name (".anib" appended when missing) when it is loaded; an
// instance without a pack otherwise. It looks, never loads: packs come with the resources of
// the object.
tScriptObject fGetAnimPack(tMotionMap&, const char* name)
{
    // Stays null when the scene has no depot, which makes that case look to scripts like a pack
    // that is not loaded.
    const lip::tAnimPackFile* pack = nullptr;
    if (tResourceDepot* depot = fSceneDepot())
    {
        // The name becomes a compiled path first and an identifier after that, so "units/moves"
        // and "units/moves.anib" ask for the same resource.
        const tResourcePtr resource = depot->fQuery(fResourceIdFromPath(fCompiledPackPath(name)));
        pack = fLoadedAnimPackFile(resource.fGetRawPtr());
    }
    // An instance is made even for a null pack. Scripts therefore cannot detect a missing pack by
    // comparing with null; calling a method such as "AnimExists" on it is a script error.
    return fMakeScriptInstance(fCurrentScriptVm(), const_cast<lip::tAnimPackFile*>(pack));
}

// "Stack": the skeleton, or an instance without one.
tScriptObject fMotionMapStack(tMotionMap& motionMap)
{
    // The animation system makes every skeleton the scene holds.
    return fMakeScriptInstance(fCurrentScriptVm(), static_cast<tAnimatedSkeleton*>(motionMap.fStack()));
}

// Gives script the object attached to the native logic. It reads as null before an animatable with
// an owner logic holds the map, and again after that animatable has let the map go or has been
// deleted.
tScriptObject fMotionMapLogic(tMotionMap& motionMap)
{
    return fAttachedLogicScriptObject(motionMap.fLogic());
}

// Squirrel calls a native function with the VM alone, so the choice between the two pushes is
// fixed by one wrapper for each.
SQInteger fPush(HSQUIRRELVM vm)
{
    return fCheckedPush(vm, false);
}

// The skeleton argument of a post-track push (slot 2), or null with the script error raised:
// none given, an instance of another class, or a skeleton whose file has not loaded.
tAnimatedSkeleton* fPostTrackSkeleton(HSQUIRRELVM vm, const char* className)
{
    tAnimatedSkeleton* skeleton =
        sq_gettop(vm) >= 2 ? fScriptInstancePointer<tAnimatedSkeleton>(vm, 2) : nullptr;
    if (skeleton == nullptr)
    {
        // The temporary string may die after this call, because Squirrel makes its own string of
        // the message. The call only records the error: the caller still has to return SQ_ERROR
        // when it gets null.
        sq_throwerror(vm, (std::string(className) + " push: no skeleton given").c_str());
        return nullptr;
    }
    if (skeleton->fSkeletonFile() == nullptr)
    {
        sq_throwerror(vm,
                      (std::string(className) + " push: the skeleton has no loaded skeleton file").c_str());
        return nullptr;
    }
    return skeleton;
}

// "Push" of the solver tracks: the descriptor must name its animation and owner.
template <typename tDesc, typename tTrack>
SQInteger fIKPush(HSQUIRRELVM vm, const char* className)
{
    // Shared by the two solvers, which differ in description type, track type and the class name
    // used in messages. The checks run from "this" to the skeleton to the description, and the
    // first failure decides the message.
    tDesc* desc = fScriptThis<tDesc>(vm);
    if (desc == nullptr)
    {
        return SQ_ERROR;
    }
    tAnimatedSkeleton* skeleton = fPostTrackSkeleton(vm, className);
    if (skeleton == nullptr)
    {
        return SQ_ERROR;
    }
    // When both are missing, the message names the animation; the owner is reported once the
    // animation is set. An "IKLimbTrack" with only an animation ends in "IKLimbTrack push: the
    // description has no owner".
    if (desc->mAnim == nullptr || desc->mOwner == nullptr)
    {
        std::string error = className;
        error += " push: the description has no ";
        error += desc->mAnim == nullptr ? "animation" : "owner";
        return sq_throwerror(vm, error.c_str());
    }
    tTrack::fPush(*desc, *skeleton);
    return 0;
}

SQInteger fIKCCDPush(HSQUIRRELVM vm)
{
    return fIKPush<tIKCCDTrackDesc, tIKCCDTrack>(vm, "IKCCDTrack");
}

SQInteger fIKLimbPush(HSQUIRRELVM vm)
{
    return fIKPush<tIKLimbTrackDesc, tIKLimbTrack>(vm, "IKLimbTrack");
}

// "IKTrack.Remove"(skeleton, channel, group): the removed track (the later of several), held by
// the instance until script lets it go; null when none matched or without a skeleton.
SQInteger fIKTrackRemove(HSQUIRRELVM vm)
{
    tAnimatedSkeleton* skeleton =
        sq_gettop(vm) >= 2 ? fScriptInstancePointer<tAnimatedSkeleton>(vm, 2) : nullptr;
    if (skeleton == nullptr)
    {
        return sq_throwerror(vm, "IKTrack.Remove: no skeleton given");
    }
    SQInteger channel = 0;
    SQInteger group = 0;
    // The skeleton, channel and group sit in slots 2, 3 and 4, so a top below 4 means that an
    // argument was left out, and the test must come before the slots are read. A value that
    // Squirrel cannot give as an integer ends in the same error.
    if (sq_gettop(vm) < 4 || SQ_FAILED(sq_getinteger(vm, 3, &channel)) ||
        SQ_FAILED(sq_getinteger(vm, 4, &group)))
    {
        return sq_throwerror(vm, "IKTrack.Remove: a channel and a group are expected");
    }
    // The counted pointer keeps the track alive between its removal from the skeleton and the
    // moment the script instance holds it. The casts narrow Squirrel's integer to 32 bits where it
    // is wider.
    const tAnimTrackPtr removed =
        tIKTrack::fRemove(*skeleton, static_cast<s32>(channel), static_cast<s32>(group));
    fPushCountedScriptInstance(vm, fTrackCast<tIKTrack>(removed.fGetRawPtr()));
    // One value is on the stack in either case, the instance or null, so the count returned is 1
    // even when nothing matched.
    return 1;
}

// "Push" of "RagDollAnimTrack": the description must name its doll and entity. The pushed
// track replaces any rag-doll track the skeleton has.
SQInteger fRagDollPush(HSQUIRRELVM vm)
{
    tRagDollAnimTrackDesc* desc = fScriptThis<tRagDollAnimTrackDesc>(vm);
    if (desc == nullptr)
    {
        return SQ_ERROR;
    }
    tAnimatedSkeleton* skeleton = fPostTrackSkeleton(vm, "RagDollAnimTrack");
    if (skeleton == nullptr)
    {
        return SQ_ERROR;
    }
    // The doll is tested first, so a description that lacks both is reported as having no doll.
    // Both tests come before the push, which leaves the skeleton's present rag-doll track alone
    // when they fail.
    if (desc->mDoll == nullptr || desc->mEntity == nullptr)
    {
        return sq_throwerror(vm, desc->mDoll == nullptr
                                     ? "RagDollAnimTrack push: the description has no doll"
                                     : "RagDollAnimTrack push: the description has no entity");
    }
    tRagDollAnimTrack::fPush(*desc, *skeleton);
    return 0;
}

SQInteger fPushBeforeTag(HSQUIRRELVM vm)
{
    return fCheckedPush(vm, true);
}
} // namespace

// Scripts cannot construct an animation; they get it from a pack's "Find" or from a description's
// "Anim". The lengths are bound with a getter alone, so there is no setter behind them.
void fExportKeyFrameAnim(tScriptVm& vm)
{
    vm.fNamespace("Anim").fBind(
        "KeyFrameAnim", tScriptClass<tKeyFrameAnimation, tScriptNoConstructor<tKeyFrameAnimation>>(vm.fVm())
                            .fProp("Length", &fLoopLength)
                            .fProp("OneShotLength", &fLoopLength)
                            .fProp("LoopingLength", &fLoopLength));
}

// Without a constructor, a pack reaches script only through native code, as "GetAnimPack" of a
// motion map does.
void fExportPackFile(tScriptVm& vm)
{
    vm.fNamespace("Anim").fBind("PackFile",
                                tScriptClass<tAnimPackFile, tScriptNoConstructor<tAnimPackFile>>(vm.fVm())
                                    .fFunc("Find", &fPackFind)
                                    .fFunc("AnimExists", &fPackAnimExists));
}

// Scripts can create this class, but it has no bound members.
void fExportTrackInput(tScriptVm& vm)
{
    vm.fNamespace("Anim").fBind("TrackInput", tScriptClass<tTrackInput>(vm.fVm()));
}

// The shared base of the key-frame, turning, solver and rag-doll descriptions. A variable bound
// here can be set on each of them, so renaming one changes the script interface of all those
// classes.
void fExportAnimTrackDesc(tScriptVm& vm)
{
    vm.fNamespace("Anim").fBind("AnimTrackDesc", tScriptClass<tAnimTrackDesc>(vm.fVm())
                                                     .fVar("BlendIn", &tAnimTrackDesc::mBlendIn)
                                                     .fVar("BlendOut", &tAnimTrackDesc::mBlendOut)
                                                     .fVar("TimeScale", &tAnimTrackDesc::mTimeScale)
                                                     .fVar("BlendScale", &tAnimTrackDesc::mBlendScale)
                                                     .fVar("MinTime", &tAnimTrackDesc::mMinTime)
                                                     .fVar("MaxTime", &tAnimTrackDesc::mMaxTime)
                                                     .fVar("StartTime", &tAnimTrackDesc::mStartTime)
                                                     .fVar("Flags", &tAnimTrackDesc::mFlags)
                                                     .fVar("ApplyRefFrame", &tAnimTrackDesc::mApplyRefFrame)
                                                     .fVar("Tag", &tAnimTrackDesc::mTag));
}

void fExportSkeleton(tScriptVm& vm)
{
    tScriptTable& anim = vm.fNamespace("Anim");
    // The tag operations are bound straight to the native methods; "ClearBelowTag" alone goes to
    // the empty function above, so that content calling it keeps running.
    anim.fBind("Skeleton", tScriptClass<tAnimatedSkeleton, tScriptNoConstructor<tAnimatedSkeleton>>(vm.fVm())
                               .fFunc("ClearBelowTag", &fClearBelowTag)
                               .fFunc("RemoveTracksWithTag", &tAnimatedSkeleton::fRemoveTracksWithTag)
                               .fFunc("HasTrackWithTag", &tAnimatedSkeleton::fHasTrackWithTag)
                               .fFunc("BlendOutTracksWithTag", &tAnimatedSkeleton::fBlendOutTracksWithTag)
                               .fFunc("ClearPostTracks", &tAnimatedSkeleton::fClearPostTracks));
    // Unlike the context below, a plain event can be made in script; its type starts at 0.
    anim.fBind("KeyFrameEvent", tScriptClass<tKeyFrameEvent>(vm.fVm())
                                    .fVar("Tag", &tKeyFrameEvent::mTag)
                                    .fVar("Type", &tKeyFrameEvent::mType));
    // Contexts reach scripts as the logic events' "EventContext" instances; this class reads them.
    anim.fBind("KeyFrameEventContext",
               tScriptDerivedClass<tKeyFrameEventContext, tEventContext,
                                   tScriptNoConstructor<tKeyFrameEventContext>>(vm.fVm())
                   .fStaticFunc("Convert", &fContextConvert)
                   .fStaticFunc("GetTag", &fContextGetTag));
}

void fExportKeyFrameTrack(tScriptVm& vm)
{
    // The two pushes are bound as raw Squirrel functions because they check their own arguments
    // and raise script errors. The other entries use typed binding.
    vm.fNamespace("Anim").fBind("KeyFrameTrack",
                                tScriptDerivedClass<tKeyFrameTrackDesc, tAnimTrackDesc>(vm.fVm())
                                    .fProp("Anim", &fTrackAnim, &fTrackSetAnim)
                                    .fStaticFunc("MakeLooping", &fMakeLooping)
                                    .fStaticFunc("MakeOneShot", &fMakeOneShot)
                                    .fStaticFunc("MakeOneShotPartial", &fMakeOneShotPartial)
                                    .fStaticFunc("CurrentTimeOfTrack", &fCurrentTimeOfTrack)
                                    .fSquirrelFunc("Push", &fPush)
                                    .fSquirrelFunc("PushBeforeTag", &fPushBeforeTag)
                                    .fFunc("ScaledOneShotLength", &tKeyFrameTrackDesc::fScaledOneShotLength));
    // Scripts combine these with "|" and store the result in "Flags", so the numbers must stay
    // those of the native flags.
    vm.fConstTable()
        .fConst("ANIM_TRACK_PARTIAL", static_cast<s32>(ANIM_TRACK_PARTIAL))
        .fConst("ANIM_TRACK_CLAMP_TIME", static_cast<s32>(ANIM_TRACK_CLAMP_TIME))
        .fConst("ANIM_TRACK_RESUME_TIME", static_cast<s32>(ANIM_TRACK_RESUME_TIME));
}

void fExportRotateTrack(tScriptVm& vm)
{
    // Typed binding hands a null skeleton to fRotatePush as a null pointer, where the push is
    // dropped quietly.
    vm.fNamespace("Anim").fBind("RotateTrack", tScriptDerivedClass<tRotateTrackDesc, tAnimTrackDesc>(vm.fVm())
                                                   .fVar("Yaw", &tRotateTrackDesc::mYaw)
                                                   .fVar("Pitch", &tRotateTrackDesc::mPitch)
                                                   .fVar("Roll", &tRotateTrackDesc::mRoll)
                                                   .fFunc("Push", &fRotatePush));
}

void fExportOrientTrack(tScriptVm& vm)
{
    vm.fNamespace("Anim").fBind("OrientTrack", tScriptDerivedClass<tOrientTrackDesc, tAnimTrackDesc>(vm.fVm())
                                                   .fVar("SourceVector", &tOrientTrackDesc::mSourceVector)
                                                   .fVar("TargetVector", &tOrientTrackDesc::mTargetVector)
                                                   .fVar("RotateSpeed", &tOrientTrackDesc::mRotateSpeed)
                                                   .fVar("AlwaysSmooth", &tOrientTrackDesc::mAlwaysSmooth)
                                                   .fFunc("Push", &fOrientPush));
}

void fExportOrientBasisTrack(tScriptVm& vm)
{
    // Only the rotation speed is its own; blending, timing and tag come from the base description.
    vm.fNamespace("Anim").fBind("OrientBasisTrack",
                                tScriptDerivedClass<tOrientBasisTrackDesc, tAnimTrackDesc>(vm.fVm())
                                    .fVar("RotateSpeed", &tOrientBasisTrackDesc::mRotateSpeed)
                                    .fFunc("Push", &fOrientBasisPush));
}

void fExportMotionMap(tScriptVm& vm)
{
    // The constructor is kept because scripts extend this class and create instances of their own,
    // which an animatable later connects to its skeleton and logic.
    vm.fNamespace("Anim").fBind("MotionMap", tScriptClass<tMotionMap>(vm.fVm())
                                                 .fFunc("GetAnimPack", &fGetAnimPack)
                                                 .fFunc("Stack", &fMotionMapStack)
                                                 .fFunc("Logic", &fMotionMapLogic));
    vm.fConstTable().fConst("ANIM_REACHED_END_ONE_SHOT", static_cast<s32>(cReachedEndOneShotEventType));
}

void fExportIK(tScriptVm& vm)
{
    using namespace IK;
    // The VM handle is shared by the classes below. "IKCallback" is bound before
    // "CharacterLegTargets", which names it as its base.
    HSQUIRRELVM sq = vm.fVm();
    tScriptTable& ik = vm.fNamespace("IK");
    ik.fBind("IKCallbackArgs", tScriptClass<tIKCallbackArgs, tScriptNoConstructor<tIKCallbackArgs>>(sq));
    ik.fBind("IKCallback", tScriptClass<tIKCallback, tScriptNoConstructor<tIKCallback>>(sq));
    ik.fBind(
        "CharacterLegTargets",
        tScriptDerivedClass<tCharacterLegTargets, tIKCallback, tScriptNoConstructor<tCharacterLegTargets>>(sq)
            .fVar("RayLength", &tCharacterLegTargets::mRayLength)
            .fVar("ExtraRay", &tCharacterLegTargets::mExtraRay)
            .fVar("FootHeight", &tCharacterLegTargets::mFootHeight));
    // The foot channels come from the native class, so script and leg targets agree on the
    // numbers.
    vm.fConstTable()
        .fConst("IK_CHANNEL_LEFT_FOOT", tCharacterLegTargets::cLeftFoot)
        .fConst("IK_CHANNEL_RIGHT_FOOT", tCharacterLegTargets::cRightFoot);
}

void fExportIKTracks(tScriptVm& vm)
{
    HSQUIRRELVM sq = vm.fVm();
    tScriptTable& anim = vm.fNamespace("Anim");
    // Not a description: it stands for a track that is or was on a skeleton. Scripts cannot
    // construct one and get it as the result of "Remove".
    anim.fBind("IKTrack", tScriptClass<tIKTrack, tScriptNoConstructor<tIKTrack>>(sq).fSquirrelFunc(
                              "Remove", &fIKTrackRemove));
    // A bare "IKAnimTrack" carries no descriptor: it is the base of the two below.
    anim.fBind(
        "IKAnimTrack",
        tScriptDerivedClass<tIKAnimTrackDesc, tAnimTrackDesc, tScriptNoConstructor<tIKAnimTrackDesc>>(sq)
            .fVar("Anim", &tIKAnimTrackDesc::mAnim)
            .fVar("Owner", &tIKAnimTrackDesc::mOwner)
            .fVar("TargetCallback", &tIKAnimTrackDesc::mTargetCallback)
            .fVar("TargetChannel", &tIKAnimTrackDesc::mTargetChannel)
            .fVar("TargetGroup", &tIKAnimTrackDesc::mTargetGroup)
            .fVar("IKBlendIn", &tIKAnimTrackDesc::mIKBlendIn)
            .fVar("IKBlendOut", &tIKAnimTrackDesc::mIKBlendOut)
            .fVar("IKBlendInCoolDown", &tIKAnimTrackDesc::mIKBlendInCoolDown)
            .fVar("Reuse", &tIKAnimTrackDesc::mReuse));
    // Both solver classes can be constructed and inherit the variables bound above. Each adds only
    // its "Push", whose wrapper picks the matching description and track types.
    anim.fBind("IKCCDTrack",
               tScriptDerivedClass<tIKCCDTrackDesc, tIKAnimTrackDesc>(sq).fSquirrelFunc("Push", &fIKCCDPush));
    anim.fBind("IKLimbTrack", tScriptDerivedClass<tIKLimbTrackDesc, tIKAnimTrackDesc>(sq).fSquirrelFunc(
                                  "Push", &fIKLimbPush));
}

// The limits have no script class: scripts hand over the doll and the entity only.
void fExportRagDollAnimTrack(tScriptVm& vm)
{
    // "Doll" and "Entity" are plain variables that may be left null; the push checks them.
    vm.fNamespace("Anim").fBind("RagDollAnimTrack",
                                tScriptDerivedClass<tRagDollAnimTrackDesc, tAnimTrackDesc>(vm.fVm())
                                    .fVar("Doll", &tRagDollAnimTrackDesc::mDoll)
                                    .fVar("Entity", &tRagDollAnimTrackDesc::mEntity)
                                    .fSquirrelFunc("Push", &fRagDollPush));
}

// Nothing is exported here: the calls only store function pointers, which the VM runs when it
// registers its engine classes. A new exporter needs its own line here, or its classes never reach
// script.
void fRegisterAnimation() noexcept
{
    tScriptVm::fSetEngineExporter(tScriptVm::cExportKeyFrameAnim, &fExportKeyFrameAnim);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportPackFile, &fExportPackFile);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportTrackInput, &fExportTrackInput);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportAnimTrackDesc, &fExportAnimTrackDesc);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportSkeleton, &fExportSkeleton);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportKeyFrameTrack, &fExportKeyFrameTrack);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportRotateTrack, &fExportRotateTrack);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportOrientTrack, &fExportOrientTrack);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportOrientBasisTrack, &fExportOrientBasisTrack);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportIK, &fExportIK);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportIKTracks, &fExportIKTracks);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportMotionMap, &fExportMotionMap);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportRagDollAnimTrack, &fExportRagDollAnimTrack);
    // These three are no script classes. Through them scene code attaches to bones, makes
    // skeletons and builds motion maps by function pointer.
    lip::fSetBoneAttachHook(&fAttachEntityToBone);
    tAnimatable::fSetSkeletonMaker(&fMakeSkeleton);
    tAnimatable::fSetMotionMapBuilder(&fBuildMotionMapAt);
}
} // namespace Ekr::Anim
