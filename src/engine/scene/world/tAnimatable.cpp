/*
 * Ties together a skeleton, a script motion map and a motion-map instance for one owner logic. The
 * native part of the motion map is told of the owner and the skeleton, so the setters that change
 * either pass it on, and fDetachMotionMap clears both. Skeletons and instances are made through
 * two process-wide hooks; without a hook the making call fails and what was there before is kept.
 */
#include "engine/scene/world/tAnimatable.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/debug/ScriptCallStack.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptFunction.hpp"

#include <ostream>

namespace Ekr
{
namespace
{
tAnimatable::tSkeletonMaker gSkeletonMaker = nullptr;
tAnimatable::tMotionMapBuilder gMotionMapBuilder = nullptr;

} // namespace

void tAnimatable::fSetSkeletonMaker(tSkeletonMaker maker) noexcept
{
    gSkeletonMaker = maker;
}

void tAnimatable::fSetMotionMapBuilder(tMotionMapBuilder builder) noexcept
{
    gMotionMapBuilder = builder;
}

// "walk.ani" becomes "walk.anib", "walk.anib" stays as it is, and an empty path becomes "b".
std::string tAnimatable::fCompiledMapPath(std::string_view path)
{
    std::string compiled(path);
    if (compiled.empty() || compiled.back() != 'b')
    {
        compiled += 'b';
    }
    return compiled;
}

bool tAnimatable::fLoadMotionMap(std::string_view motionMapPath, std::string_view aniMapPath)
{
    const std::string motionMap = fCompiledMapPath(motionMapPath);
    const std::string aniMap = fCompiledMapPath(aniMapPath);
    tRefCounterPtr<Anim::tMotionMapInstance> built;
    if (mSkeleton && gMotionMapBuilder != nullptr)
    {
        built = gMotionMapBuilder(motionMap, aniMap, *mSkeleton);
    }
    if (!built)
    {
        fLogRaw(LOG_GROUP_ANIMATION, "LoadMotionMap: no motion map from '%s' and '%s' (%s)\n",
                motionMap.c_str(), aniMap.c_str(), mSkeleton ? "not loaded" : "no skeleton");
        return false;
    }
    mMotionMapInstance = built;
    return true;
}

bool tAnimatable::fExecuteMotionState(const tStringPtr& name, const tScriptObject& parameters)
{
    if (name.fNull())
    {
        return false;
    }
    const tScriptFunction state(mMotionMap, name.fCStr());
    if (state.fIsNull())
    {
        fDumpScriptCallStack();
    }
    // Stored before the call, so when a state runs another state the inner name is the one that
    // remains.
    mMotionState = name;
    return !state.fIsNull() && state.fCall(parameters);
}

tAnimatable::~tAnimatable()
{
    // Script can hold the motion map object longer than this component lives, so it is cut off
    // here even when fOnDelete was never called.
    fDetachMotionMap();
}

Anim::tMotionMap* tAnimatable::fMotionMapNative() const noexcept
{
    return fScriptInstancePointer<Anim::tMotionMap>(mMotionMap);
}

void tAnimatable::fDetachMotionMap() noexcept
{
    if (Anim::tMotionMap* native = fMotionMapNative())
    {
        native->fSetLogic(nullptr);
        native->fSetStack(nullptr);
    }
}

void tAnimatable::fSetMotionMap(const tScriptObject& motionMap)
{
    // Detaching comes before the new object is linked, so setting the same map again leaves it
    // linked.
    fDetachMotionMap();
    mMotionMap = motionMap;
    if (Anim::tMotionMap* native = fMotionMapNative())
    {
        native->fSetLogic(mOwnerLogic);
        native->fSetStack(mSkeleton.fGetRawPtr());
    }
}

void tAnimatable::fSetOwnerLogic(tLogic* logic) noexcept
{
    mOwnerLogic = logic;
    if (Anim::tMotionMap* native = fMotionMapNative())
    {
        native->fSetLogic(logic);
    }
}

void tAnimatable::fOnDelete()
{
    // The links are cut while the skeleton still exists. Afterwards fAnimate and fMove find null
    // pointers and do nothing.
    fDetachMotionMap();
    if (mSkeleton)
    {
        mSkeleton->fShutdown();
        mSkeleton.fRelease();
    }
    mMotionMapInstance.fRelease();
}

void tAnimatable::fAnimate(f32 dt)
{
    if (mMotionMapInstance)
    {
        mMotionMapInstance->fTick(dt);
    }
    if (mSkeleton)
    {
        mSkeleton->fAnimate(dt);
    }
}

void tAnimatable::fMove(f32 dt)
{
    if (mSkeleton)
    {
        mSkeleton->fPostAnimate(dt);
    }
}

void tAnimatable::fDebugText(std::ostream& out) const
{
    out << "MoState: " << mMotionState.fView() << '\n';
    if (mSkeleton)
    {
        mSkeleton->fDebugText(out);
    }
}

void tAnimatable::fSetSkeleton(tSceneSkeleton* skeleton)
{
    // A null skeleton clears the motion map's link too. The motion-map instance is left as it is.
    mSkeleton = skeleton;
    if (Anim::tMotionMap* native = fMotionMapNative())
    {
        native->fSetStack(skeleton);
    }
    if (mSkeleton)
    {
        mSkeleton->fSetRecordHistory(mTrackHistory != 0);
    }
}

tSceneSkeleton* tAnimatable::fCreateSkeleton(const tResourcePtr& skeleton, const Math::tMatrix3<f32>& skin,
                                             const Math::tMatrix3<f32>& attachment, tEntity& entity)
{
    if (!skeleton || gSkeletonMaker == nullptr)
    {
        return nullptr;
    }
    const tRefCounterPtr<tSceneSkeleton> made = gSkeletonMaker(skeleton, entity);
    if (!made)
    {
        return nullptr;
    }
    made->fSetReferenceMatrices(skin, attachment);
    // fSetSkeleton keeps its own count, so the pointer returned stays valid after "made" goes.
    fSetSkeleton(made.fGetRawPtr());
    return fSkeleton();
}

void tAnimatable::fAddEventReceiver(tLogic* logic)
{
    // Only the current skeleton gets the receiver; fSetSkeleton does not carry receivers over to
    // the next one.
    if (mSkeleton)
    {
        mSkeleton->fAddListener(logic);
    }
}

void tAnimatable::fSetTrackHistory(bool on)
{
    // Kept even without a skeleton, because fSetSkeleton hands it to the next one.
    mTrackHistory = on ? 1 : 0;
    if (mSkeleton)
    {
        mSkeleton->fSetRecordHistory(on);
    }
}
} // namespace Ekr
