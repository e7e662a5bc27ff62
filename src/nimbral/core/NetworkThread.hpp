#pragma once

// The thread that runs the network half. The main half owns it and hands it its life-cycle steps as
// synchronous requests; between start-up and shutdown the thread updates the network half in a loop
// paced by the socket scheduler's wait.

#include "nimbral/actors/Actor.hpp"
#include "vorn/threads/Event.hpp"
#include "vorn/threads/Thread.hpp"

#include <atomic>

namespace nimbral
{
class CoreImplNetwork;

// Starts a thread with its priority, affinity mask (-1 leaves it) and stack size.
bool StartThread(Vorn::Thread& thread, S32 priority, S32 affinityMask, U32 stackSize) noexcept;

// The thread that runs the network half: its life-cycle steps come from the main thread as
// synchronous requests, and between start-up and shutdown it updates the half in a loop paced by
// the socket scheduler's wait.
class NetworkThread final : public Vorn::Thread
{
public:
    enum Command : S32
    {
        INIT = 1,
        START_AND_RUN = 2,
        SHUT_DOWN = 3,
        TEAR_DOWN_AND_EXIT = 4,
    };

    explicit NetworkThread(CoreImplNetwork& core) noexcept;
    ~NetworkThread() override;

    // Hands the command to the thread and waits for its answer.
    EResult Request(S32 command, ActorParam* argument, ActorResult* data) noexcept;

protected:
    void Run() override;

private:
    void Finish(const EResult& result) noexcept;

    CoreImplNetwork& mCore;
    Vorn::Event mDone{true, true};
    Vorn::Event mRequest{false, true};
    std::atomic<S32> mCommand{0};
    std::atomic<ActorParam*> mArgument{nullptr};
    std::atomic<ActorResult*> mData{nullptr};
    EResult mLastResult = EResult::Failed;
};
} // namespace nimbral
