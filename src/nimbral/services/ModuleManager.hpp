#pragma once

// A manager of the engine that starts and stops with it and has a handler of its own, but takes no
// requests yet. It runs on the thread of the half that owns it and holds nothing.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/events/Handler.hpp"

namespace nimbral
{
class LogContext;
}

namespace nimbral::sonvel
{
// A manager of the engine that starts and stops with it and has a handler of its own, but takes
// no requests yet: each one is traced ("<name>::NetInvoke - Not Implemented (Event <address>)" on
// the netinvoke channel) and answered NotImplemented.
class ModuleManager : public PlainActor, public Handler
{
public:
    explicit ModuleManager(const char* name) noexcept : mName(name) {}
    // The core half whose log the trace goes to (null: none).
    void AttachLog(LogContext* log) noexcept { mLog = log; }
    const char* GetName() const noexcept { return mName; }
    EResult OnEvent(Event& event) noexcept override;

private:
    const char* mName;
    LogContext* mLog = nullptr;
};
} // namespace nimbral::sonvel
