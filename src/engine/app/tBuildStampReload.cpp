#include "engine/app/tBuildStampReload.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/workers/tWorkerJobPool.hpp"
#include "platform/file/FileSystem.hpp"

namespace Ekr
{
namespace
{
tDevVarBool gStampAutoReload("Resources_AutoReload", false);
tDevVarFloat gStampPollInterval("Resources_AutoReloadPollInterval", 5.0f);
tDevVarBool gStampForceReload("Resources_ForceAutoReload", false);
} // namespace

tBuildStampReload::tBuildStampReload(std::string stampPath, tJobQueue queue)
    : mShared(std::make_shared<tShared>()), mQueue(std::move(queue))
{
    mShared->mPath = std::move(stampPath);
    if (!mQueue)
    {
        mQueue = [](tJob job) { fPostWorkerJob(std::move(job)); };
    }
}

u64 tBuildStampReload::fReadStamp(const std::string& stampPath)
{
    Platform::tFileInfo info;
    if (!Platform::fQueryFile(stampPath, info) || !info.mIsRegular)
    {
        return 0;
    }
    return info.mWriteTime;
}

bool tBuildStampReload::fTick(f32 frameSeconds)
{
    if (!mTimerStarted)
    {
        mTimerStarted = true;
        mTimer = 0.0f;
    }
    else
    {
        mTimer += frameSeconds;
    }
    if (gStampAutoReload && mTimer > gStampPollInterval.mValue)
    {
        mTimer = 0.0f;
        mQueue(
            [shared = mShared]
            {
                const u64 stamp = fReadStamp(shared->mPath);
                if (stamp != 0 && stamp != shared->mStamp.load(std::memory_order_acquire))
                {
                    shared->mStamp.store(stamp, std::memory_order_release);
                    shared->mReload.store(true, std::memory_order_release);
                }
            });
    }
    if (gStampForceReload)
    {
        fRaiseReload();
        gStampForceReload.mValue = 0;
    }
    return mShared->mReload.exchange(false, std::memory_order_acq_rel);
}
} // namespace Ekr
