#pragma once

#include "nimbral/events/Handler.hpp"
#include "nimbral/sonvel/ObjectEvents.hpp"

namespace nimbral::sonvel
{
// What the module asks of the game about other peers' objects.
class ObjectObserver
{
public:
    virtual ~ObjectObserver() = default;
    // The replica's session and object reference ids, and the descriptor it was created with.
    virtual EResult CreateReplica(S32 sessionRefId, S32 objectRefId,
                                  const ObjectDescriptor& descriptor) noexcept = 0;
    virtual EResult DeleteReplica(S32 sessionRefId, S32 objectRefId,
                                  const ObjectDescriptor& descriptor) noexcept = 0;
    virtual EResult OnResult(const ResultEvent&) noexcept { return EResult::Ok; }
};

// Turns the module's replica notifications into calls on the observer; Failed without one.
class SonvelObjectObserverAdapter : public Handler
{
public:
    explicit SonvelObjectObserverAdapter(ObjectObserver* target = nullptr) noexcept : mTarget(target) {}
    void SetTarget(ObjectObserver* target) noexcept { mTarget = target; }
    EResult OnEvent(Event& event) noexcept override;

private:
    ObjectObserver* mTarget;
};
} // namespace nimbral::sonvel
