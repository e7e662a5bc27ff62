#pragma once

#include "nimbral/base/Types.hpp"

namespace nimbral::sonvel
{
class SessionDescriptor;

// What follows the stream packer's session steps on the main thread besides the per-session
// elements (the simulation manager): each call comes under the engine lock, after the elements
// have taken the step; the update comes once per main-thread update while a session exists.
class StreamSessionListener
{
public:
    virtual ~StreamSessionListener() = default;
    virtual void OnSessionCreated(S32 sessionRefId, S32 localPeerId,
                                  const SessionDescriptor& description) noexcept = 0;
    virtual void OnSessionLeave(S32 sessionRefId) noexcept = 0;
    virtual void OnSessionDescriptorUpdate(S32 sessionRefId,
                                           const SessionDescriptor& description) noexcept = 0;
    virtual void OnSessionsUpdated() noexcept = 0;
};
} // namespace nimbral::sonvel
