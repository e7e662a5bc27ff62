#pragma once

// Gives each asynchronous operation a name, a time limit and its own relayer, and reports its start
// and end. It owns its entries and their relayers; the clock it reads is the given one or its own.
// Main thread only.

#include "nimbral/base/Timer.hpp"
#include "nimbral/controllers/ActorHandler.hpp"
#include "nimbral/controllers/ResultRelayer.hpp"
#include "vorn/containers/List.hpp"

namespace nimbral
{
// Gives each asynchronous operation a name, a time limit and its own relayer, and reports its start
// and its end (by result or by time-out). Finished entries live until the next update, so their
// results can still be read in the finished callback.
class OperationTracker : public ActorHandler
{
public:
    using Callback = void (*)(const char* name, ResultRelayer& relayer, U32 elapsedMs, void* userData);

    // The clock gives the millisecond tick count; null uses the tracker's own.
    explicit OperationTracker(const MillisecondClock* clock = nullptr) noexcept;
    ~OperationTracker() override;

    EResult OnEvent(Event&) noexcept override { return EResult::NotImplemented; }

    // The relayer to pass to the operation; null outside Init..Teardown. The name is not copied.
    ResultRelayer* Track(const char* name, U32 timeLimitMs) noexcept;

    Callback startedCallback = nullptr;
    Callback finishedCallback = nullptr;
    void* userData = nullptr;

    U32 GetPendingCount() const noexcept { return mPending.Count(); }
    // Each operation is numbered as it starts: the number the next one gets, and whether an
    // operation of that name numbered below `serial` is still pending (names compared by their
    // text).
    U32 GetNextSerial() const noexcept { return mNextSerial; }
    bool IsPendingBefore(const char* name, U32 serial) const noexcept;
    U32 GetFinishedCount() const noexcept { return mFinished.Count(); }
    U32 GetFailedCount() const noexcept { return mFailedCount; }

protected:
    EResult OnInit(void*) noexcept override { return EResult::Ok; }
    EResult OnTeardown() noexcept override;
    EResult OnStartup(IProductParamStartup*) noexcept override { return EResult::Ok; }
    EResult OnShutdown() noexcept override { return EResult::Ok; }
    EResult OnUpdate() noexcept override;

private:
    struct Entry
    {
        const char* name;
        U32 timeLimitMs;
        U32 startMs;
        ResultRelayer* relayer;
        U32 serial;
    };

    static void OnCompleted(ResultRelayer& relayer, void* tracker) noexcept;
    void Finish(Vorn::List<Entry*>::Iterator position, U32 now, bool failed) noexcept;
    static void DestroyEntries(Vorn::List<Entry*>& entries) noexcept;
    U32 Now() const noexcept { return mClock->GetElapsedMilliseconds(); }

    Timer mOwnClock;
    const MillisecondClock* mClock;
    Vorn::List<Entry*> mPending;
    Vorn::List<Entry*> mFinished;
    U32 mFailedCount = 0;
    U32 mNextSerial = 0;
};
} // namespace nimbral
