#pragma once

#include "nimbral/events/Handler.hpp"

namespace nimbral
{
class DefaultObjectHandler;
}

namespace nimbral::sonvel
{
// Receives the replication module's events for one object and calls the object handler's
// operations; Failed without a handler. Synchronous calls carry their out-function as data.
class SonvelObjectHandlerAdapter : public Handler
{
public:
    explicit SonvelObjectHandlerAdapter(DefaultObjectHandler* target = nullptr) noexcept : mTarget(target) {}
    void SetTarget(DefaultObjectHandler* target) noexcept { mTarget = target; }
    EResult OnEvent(Event& event) noexcept override;
    EResult OnSyncEvent(const CallRecord& record, void* data) noexcept override;

private:
    DefaultObjectHandler* mTarget;
};
} // namespace nimbral::sonvel
