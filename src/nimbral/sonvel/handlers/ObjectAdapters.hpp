#pragma once

// What the game hears about the objects of an observed object group, and the handler that hands the
// dispatcher's events to it. The observer is the game's and outlives its binding; both run on the
// thread the binding is registered with.

#include "nimbral/events/Handler.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"

namespace nimbral::sonvel
{
// What the game hears about the objects of an observed object group: another peer's object was
// discovered or is gone. Both answer NotImplemented unless overridden; results answer Ok.
class ObjectObserver
{
public:
    virtual ~ObjectObserver() = default;
    virtual EResult OnDiscovered(const objectObserver::outEvent::Discovered&) noexcept
    {
        return EResult::NotImplemented;
    }
    virtual EResult OnGone(const objectObserver::outEvent::Gone&) noexcept { return EResult::NotImplemented; }
    virtual EResult OnResult(const ResultEvent&) noexcept { return EResult::Ok; }

    // A plain result event first; an observer event other than Discovered or Gone answers
    // NotImplemented even when it is also a result; then any other result event.
    EResult Dispatch(const Event& event) noexcept;
};

// Hands the dispatcher's events to its owner's Dispatch; Failed without an owner. Synchronous calls
// always answer NotImplemented.
class ObjectObserverBinding : public Handler
{
public:
    explicit ObjectObserverBinding(ObjectObserver* owner = nullptr,
                                   const char* file = "Nimbral/Include/Sonvel/SonvelObjectObserverAdapter",
                                   S32 line = 73) noexcept
        : Handler(file, line), mOwner(owner)
    {
    }
    void SetOwner(ObjectObserver* owner) noexcept { mOwner = owner; }
    ObjectObserver* GetOwner() const noexcept { return mOwner; }
    EResult OnEvent(Event& event) noexcept override;
    EResult OnSyncEvent(const CallRecord&, void*) noexcept override { return EResult::NotImplemented; }

private:
    ObjectObserver* mOwner;
};
} // namespace nimbral::sonvel
