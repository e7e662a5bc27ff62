#pragma once

// The simulation manager as the stream packer's main half holds it. An interface the simulation
// manager implements, called on the main thread under the engine lock.

#include "nimbral/base/EResult.hpp"

namespace nimbral
{
class Event;
}

namespace nimbral::sonvel
{
class SessionDescriptor;

// The simulation manager as the stream packer's main half holds it: the simulation requests the
// packer is handed while a session exists, and its session steps besides the per-session
// elements: each step comes under the engine lock, after the elements have taken it; the update
// comes once per main-thread update while a session exists.
class StreamPackerSimulation
{
public:
    virtual ~StreamPackerSimulation() = default;
    virtual EResult NetInvoke(Event& event) noexcept = 0;
    virtual void OnSessionCreated(S32 sessionRefId, S32 localPeerId,
                                  const SessionDescriptor& description) noexcept = 0;
    virtual void OnSessionLeave(S32 sessionRefId) noexcept = 0;
    virtual void OnSessionDescriptorUpdate(S32 sessionRefId,
                                           const SessionDescriptor& description) noexcept = 0;
    virtual void OnSessionsUpdated() noexcept = 0;
};
} // namespace nimbral::sonvel
