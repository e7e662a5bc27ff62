#include "engine/scene/world/tAnimatable.hpp"

#include <ostream>

namespace Ekr
{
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
