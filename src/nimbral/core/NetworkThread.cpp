#include "nimbral/core/NetworkThread.hpp"

#include "nimbral/core/CoreImplNetwork.hpp"

namespace nimbral
{
bool StartThread(Vorn::Thread& thread, S32 priority, S32 affinityMask, U32 stackSize) noexcept
{
    const U64 affinity = affinityMask == -1 ? Vorn::Thread::AFFINITY_NOT_SET : U64(U32(affinityMask));
    thread.SetStartParameters(priority, stackSize, affinity);
    return thread.Start();
}

NetworkThread::NetworkThread(CoreImplNetwork& core) noexcept : mCore(core)
{
    SetName("NimbralNetworkThread");
}

NetworkThread::~NetworkThread()
{
    if (IsStarted())
        WaitUntilFinished(-1);
}

EResult NetworkThread::Request(S32 command, ActorParam* argument, ActorResult* data) noexcept
{
    // "done" is cleared first: a running thread sees the command without waiting for the request.
    mDone.Reset();
    mArgument.store(argument, std::memory_order_relaxed);
    mData.store(data, std::memory_order_relaxed);
    mCommand.store(command, std::memory_order_release);
    mRequest.Set();
    mDone.Wait(-1);
    return mLastResult;
}

void NetworkThread::Finish(const EResult& result) noexcept
{
    mLastResult = result;
    mRequest.Reset();
    mDone.Set();
}

void NetworkThread::Run()
{
    bool exit = false;
    while (!exit)
    {
        mRequest.Wait(-1);
        const S32 command = mCommand.load(std::memory_order_acquire);
        if (command == TEAR_DOWN_AND_EXIT)
            break;
        EResult result = EResult::NotImplemented;
        switch (command)
        {
            case INIT:
                result = mCore.Init(nullptr, mArgument.load(std::memory_order_relaxed), nullptr);
                break;
            case START_AND_RUN:
                result = mCore.Startup(nullptr, mData.load(std::memory_order_relaxed));
                if (result.GetCode() < 1)
                    break;
                Finish(result);
                while (mCommand.load(std::memory_order_acquire) == START_AND_RUN)
                    mCore.Update(3);
                result = mCore.Shutdown();
                // A tear-down that comes while running ends the thread after the shutdown.
                exit = mCommand.load(std::memory_order_acquire) == TEAR_DOWN_AND_EXIT;
                if (exit)
                    continue;
                break;
            case SHUT_DOWN:
                result = mCore.Shutdown();
                break;
            default:
                break;
        }
        Finish(result);
    }
    mLastResult = mCore.Teardown();
    mRequest.Reset();
    mDone.Set();
}
} // namespace nimbral
