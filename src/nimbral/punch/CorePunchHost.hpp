#pragma once

// The network half of a core as the punch client's host: its log, clock, timers, socket scheduler
// and dispatcher, and a random source of its own. It points at the core without owning it; network
// thread only.

#include "nimbral/punch/PunchHost.hpp"
#include "vorn/system/Random.hpp"

namespace nimbral
{
class CoreImplNetwork;
}

namespace nimbral::punch
{
// The network half of a core as the punch client's host: its log, clock, timers, socket scheduler
// and dispatcher. The random source is the host's own, seeded from the clock unless a seed is set.
class CorePunchHost : public PunchHost
{
public:
    explicit CorePunchHost(CoreImplNetwork& core, S32 seed = 0) noexcept : mCore(core), mRandom(seed) {}
    LogContext* GetLogContext() noexcept override;
    U32 GetClockMilliseconds() noexcept override;
    TimerActor* GetTimers() noexcept override;
    SocketScheduler* GetSocketScheduler() noexcept override;
    EResult Deliver(const Event& event, S32 refId) noexcept override;
    EResult AddHandler(Handler& handler) noexcept override;
    EResult RemoveHandler(Handler& handler) noexcept override;
    U32 NextRandom() noexcept override { return mRandom.Next(); }
    SocketInterceptor* GetSocketObserver() noexcept override { return mObserver; }
    void SetSocketObserver(SocketInterceptor* observer) noexcept { mObserver = observer; }

private:
    CoreImplNetwork& mCore;
    Vorn::Random mRandom;
    SocketInterceptor* mObserver = nullptr;
};
} // namespace nimbral::punch
