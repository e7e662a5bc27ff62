#pragma once

#include "nimbral/base/Types.hpp"

namespace nimbral
{
// Told by the session controller when this peer enters or leaves a session; the controllers that
// keep per-session state embed one.
class SessionListener
{
public:
    virtual ~SessionListener() = default;
    virtual void OnSessionAdded(S32 sessionRefId) noexcept { (void)sessionRefId; }
    virtual void OnSessionRemoved(S32 sessionRefId) noexcept { (void)sessionRefId; }
};
} // namespace nimbral
