#pragma once

// The traversal actor of the punch client's network half, which owns the traversal engine and hands
// it the traversal requests. Network thread only.

#include "nimbral/punch/Client.hpp"
#include "nimbral/punch/NATTraversalEngine.hpp"

namespace nimbral::punch
{
// The traversal actor of the punch client's network half: it owns the traversal engine and hands
// it the traversal requests of PunchClient (ignored, with Ok, until the actor is started).
class NATTraversalImplNetwork : public Handler
{
public:
    explicit NATTraversalImplNetwork(PunchHost& host) noexcept : mHost(host), mEngine(host) {}
    ~NATTraversalImplNetwork() override;

    // Opens the engine's socket; the periods become at least 8000 ms.
    EResult OnLocalInit(const ClientParams& parameters) noexcept;
    EResult OnStartup() noexcept;
    EResult OnShutdown() noexcept;
    EResult OnLocalFree() noexcept;
    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    EResult NetInvoke(Event& event) noexcept;

    bool IsStarted() const noexcept { return mStarted; }
    NATTraversalEngine& GetEngine() noexcept { return mEngine; }

private:
    template <class Build>
    void Log(S32 level, Build build) const noexcept;

    PunchHost& mHost;
    NATTraversalEngine mEngine;
    ClientParams mParameters;
    bool mStarted = false;
};
} // namespace nimbral::punch
