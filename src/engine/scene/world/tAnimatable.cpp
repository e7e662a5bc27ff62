#include "engine/scene/world/tAnimatable.hpp"

#include "engine/script/tScriptFunction.hpp"

#include <ostream>

namespace Ekr
{
namespace
{
tAnimatable::tSkeletonMaker gSkeletonMaker = nullptr;
} // namespace

void tAnimatable::fSetSkeletonMaker(tSkeletonMaker maker) noexcept
{
    gSkeletonMaker = maker;
}

tAnimatable::~tAnimatable() = default;

void tAnimatable::fOnDelete()
{
    if (mSkeleton)
    {
        mSkeleton->fShutdown();
        mSkeleton.fRelease();
    }
    mMotionMapInstance.fRelease();
}

bool tAnimatable::fExecuteMotionState(const tStringPtr& name, const tScriptObject& parameters)
{
    if (mMotionMap.fIsNull() || name.fNull())
    {
        return false;
    }
    const tScriptFunction state(mMotionMap, name.fCStr());
    mMotionState = name;
    return !state.fIsNull() && state.fCall(parameters);
}

void tAnimatable::fAnimate(f32 dt)
{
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
    mSkeleton = skeleton;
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
    fSetSkeleton(made.fGetRawPtr());
    return fSkeleton();
}

void tAnimatable::fAddEventReceiver(tLogic* logic)
{
    if (mSkeleton)
    {
        mSkeleton->fAddListener(logic);
    }
}

void tAnimatable::fSetTrackHistory(bool on)
{
    mTrackHistory = on ? 1 : 0;
    if (mSkeleton)
    {
        mSkeleton->fSetRecordHistory(on);
    }
}
} // namespace Ekr
