#pragma once

// The handler that receives the simulation module's events for one camera and calls its handler. It
// holds the game's handler without owning it and runs on the thread it is registered with.

#include "nimbral/events/Handler.hpp"
#include "nimbral/sonvel/handlers/SimulationHandler.hpp"

namespace nimbral::sonvel
{
// Receives the simulation module's events for one camera and calls its handler's operations;
// Failed without a handler. Synchronous calls carry their out-function object as data.
class SimulationHandlerAdapter : public Handler
{
public:
    explicit SimulationHandlerAdapter(SimulationHandler* target = nullptr) noexcept : mTarget(target) {}
    void SetTarget(SimulationHandler* target) noexcept { mTarget = target; }
    EResult OnEvent(Event& event) noexcept override;
    EResult OnSyncEvent(const CallRecord& record, void* data) noexcept override;

private:
    SimulationHandler* mTarget;
};
} // namespace nimbral::sonvel
