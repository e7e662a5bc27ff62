#pragma once

#include "nimbral/base/EResult.hpp"
#include "nimbral/types/DynamicType.hpp"

namespace nimbral
{
class LogContext;
}

namespace nimbral::sonvel
{
class NetObject;

// One carrier of a net object's traffic: the message agent or a memento agent. Agents report to
// the object that owns them and hold per-session state between their set-up and release.
class Agent : public TypedObject
{
public:
    NIMBRAL_DYNAMIC_TYPE(Agent, "nimbral::sonvel::Agent", void)

    explicit Agent(NetObject& owner) noexcept : mOwner(owner) {}
    ~Agent() override = default;
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    virtual EResult SetupSession(LogContext*) noexcept
    {
        mSessionReady = true;
        return EResult::Ok;
    }
    virtual void ReleaseSession(LogContext*) noexcept { mSessionReady = false; }
    bool IsSessionReady() const noexcept { return mSessionReady; }
    NetObject& GetOwner() const noexcept { return mOwner; }

private:
    NetObject& mOwner;
    bool mSessionReady = false;
};
} // namespace nimbral::sonvel
