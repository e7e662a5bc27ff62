#pragma once

// The network thread as the punch client's tests play it: a clock the test moves, a timer actor
// and a socket scheduler on that clock, a capturing log, a seeded random source, and an event
// delivery that queues every event until Pump hands it to its handler (results for references
// that belong to no handler are kept for the test to read).
#include "nimbral/core/TimerActor.hpp"
#include "nimbral/net/SocketScheduler.hpp"
#include "nimbral/punch/PunchHost.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"

#include "vorn/system/Random.hpp"

#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace nimbral::Testing
{
class PunchTestHost : public punch::PunchHost
{
public:
    explicit PunchTestHost(S32 seed = 7) : random(seed)
    {
        log.mLogger.SetGlobalLevel(4);
        timers.Init(nullptr, nullptr, nullptr);
        timers.Startup(nullptr, nullptr);
    }
    ~PunchTestHost() override
    {
        for (auto& entry : queue)
            Event::Destroy(entry.second);
        ClearResults();
    }
    LogContext* GetLogContext() noexcept override { return &log; }
    U32 GetClockMilliseconds() noexcept override { return clock.now; }
    TimerActor* GetTimers() noexcept override { return &timers; }
    SocketScheduler* GetSocketScheduler() noexcept override { return &scheduler; }
    EResult Deliver(const Event& event, S32 refId) noexcept override
    {
        if (refId == -1)
            return EResult::InvalidHandlerReferenceId;
        Event* copy = event.Clone();
        if (!copy)
            return EResult::Failed;
        queue.emplace_back(refId, copy);
        return EResult::Ok;
    }
    EResult AddHandler(Handler& handler) noexcept override
    {
        handler.SetRefId(nextRef);
        handlers[nextRef++] = &handler;
        return EResult::Ok;
    }
    EResult RemoveHandler(Handler& handler) noexcept override
    {
        handlers.erase(handler.GetRefId());
        handler.SetRefId(-1);
        return EResult::Ok;
    }
    U32 NextRandom() noexcept override { return random.Next(); }

    // Hands every queued event over, including those the handlers queue meanwhile.
    void Pump()
    {
        scheduler.Update(0);
        while (!queue.empty())
        {
            auto [refId, event] = queue.front();
            queue.pop_front();
            const auto found = handlers.find(refId);
            if (found != handlers.end())
            {
                found->second->OnEvent(*event);
                Event::Destroy(event);
            }
            else
                results.emplace_back(refId, event);
        }
    }
    // Moves the clock in steps of 1 ms, running the timers and the sockets at each.
    void Advance(U32 milliseconds)
    {
        for (U32 i = 0; i < milliseconds; ++i)
        {
            ++clock.now;
            timers.Update(0);
            Pump();
        }
        Pump();
    }
    // The results kept for a reference, of the type.
    template <class T>
    std::vector<const T*> Results(S32 refId) const
    {
        std::vector<const T*> found;
        for (const auto& entry : results)
            if (entry.first == refId && IsA<T>(*entry.second))
                found.push_back(static_cast<const T*>(entry.second));
        return found;
    }
    void ClearResults()
    {
        for (auto& entry : results)
            Event::Destroy(entry.second);
        results.clear();
    }
    bool Logged(const std::string& text) const { return log.Contains(text); }

    CapturingLogContext log;
    ManualClock clock;
    TimerActor timers{&clock};
    SocketScheduler scheduler{&log};
    Vorn::Random random;
    std::map<S32, Handler*> handlers;
    S32 nextRef = 0x100;
    std::deque<std::pair<S32, Event*>> queue;
    std::vector<std::pair<S32, Event*>> results;
};
} // namespace nimbral::Testing
