#pragma once

// Logics and entities for the scene tests that write what happens to them into one log, and a
// skeleton that stands in for the animation system's.

#include "engine/base/threads/tThread.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/scene/world/tSceneSkeleton.hpp"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Ekr::SceneTest
{
class tCallLog
{
public:
    void fAdd(const std::string& line)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(line);
    }
    std::vector<std::string> fTake()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        std::vector<std::string> lines;
        lines.swap(mLines);
        return lines;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

// Logs spawn, delete and pause as "<name>.spawn", "<name>.delete", "<name>.pause<mask>";
// counts the runs of each list and remembers the thread of the latest run.
class tRecordingLogic : public tLogic
{
public:
    tRecordingLogic(std::string name, tCallLog* log, bool canDelete = true)
        : mName(std::move(name)), mLog(log), mCanDelete(canDelete)
    {
    }

    void fOnSpawn() override
    {
        fLog("spawn");
        if (mOnSpawn)
        {
            mOnSpawn();
        }
    }
    void fOnDelete() override
    {
        fLog("delete");
        tLogic::fOnDelete();
    }
    void fOnPause(u32 mask) override { fLog("pause" + std::to_string(mask)); }
    bool fCanDelete() override { return mCanDelete; }

    void fActST(f32 dt) override { fRun(0, dt); }
    void fAnimateMT(f32 dt) override { fRun(1, dt); }
    void fCollideMT(f32 dt) override { fRun(2, dt); }
    void fPhysicsMT(f32 dt) override { fRun(3, dt); }
    void fMoveST(f32 dt) override { fRun(4, dt); }
    void fEffectsMT(f32 dt) override { fRun(5, dt); }
    void fThinkST(f32 dt) override { fRun(6, dt); }
    void fCameraST(f32 dt) override { fRun(7, dt); }
    void fPreRenderST(f32 dt) override { fRun(8, dt); }
    void fPreRenderMT(f32 dt) override { fRun(9, dt); }
    void fCoRenderMT(f32 dt) override { fRun(10, dt); }

    void fJoinAllLists()
    {
        for (u32 list = 0; list < cRunListCount; ++list)
        {
            fRunListInsert(list);
        }
    }

    std::string mName;
    tCallLog* mLog;
    bool mCanDelete;
    std::function<void()> mOnSpawn;
    // When set, every run of a list is logged as "<name>.run<list>".
    bool mLogRuns = false;
    // When set, called at each run with the list index.
    std::function<void(u32)> mOnRun;
    std::atomic<u32> mRuns[cRunListCount] = {};
    std::atomic<u32> mRunThread[cRunListCount] = {};
    f32 mLastStep = 0.0f;

private:
    void fLog(const std::string& what)
    {
        if (mLog != nullptr)
        {
            mLog->fAdd(mName + "." + what);
        }
    }
    void fRun(u32 list, f32 dt)
    {
        mRuns[list].fetch_add(1);
        mRunThread[list].store(fCurrentThreadId());
        mLastStep = dt;
        if (mLogRuns)
        {
            fLog("run" + std::to_string(list));
        }
        if (mOnRun)
        {
            mOnRun(list);
        }
    }
};

// Counts its own `fOnEmptyNest` and `fOnMoved` calls.
class tCountingEntity : public tEntity
{
public:
    void fOnEmptyNest() override { ++mEmptyNests; }
    void fOnMoved(bool recomputeRelative) override
    {
        ++mMoves;
        tEntity::fOnMoved(recomputeRelative);
    }
    bool fIsPointInBoxes() const override { return mPoint; }

    u32 mEmptyNests = 0;
    u32 mMoves = 0;
    bool mPoint = false;
};

// A skeleton that animates nothing and remembers where the reference matrices it was given
// lie.
class tStubSkeleton : public tSceneSkeleton
{
public:
    void fAnimate(f32) override {}
    void fPostAnimate(f32) override {}
    void fShutdown() override {}
    void fAddListener(tLogic*) override {}
    void fSetReferenceMatrices(const Math::tMatrix3<f32>& skin,
                               const Math::tMatrix3<f32>& attachment) override
    {
        mSkin = &skin;
        mAttachment = &attachment;
    }
    void fSetRecordHistory(bool) override {}
    void fDebugText(std::ostream&) const override {}

    const Math::tMatrix3<f32>* mSkin = nullptr;
    const Math::tMatrix3<f32>* mAttachment = nullptr;
};
} // namespace Ekr::SceneTest
