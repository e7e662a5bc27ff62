#pragma once

// The replicated state of a unit. Each component has an authority flag: set on the machine
// that owns the unit and sends its state, clear on the copies of the other machines. A unit
// without a component is simulated here alone and counts as its own authority.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Gav
{
class tNetSyncComponent : public Ekr::tThreadSafeRefCounter
{
public:
    explicit tNetSyncComponent(bool authority) noexcept : mAuthority(authority) {}
    ~tNetSyncComponent() override = default;

    bool fIsAuthority() const noexcept { return mAuthority; }
    void fSetAuthority(bool authority) noexcept { mAuthority = authority; }

private:
    bool mAuthority;
};
} // namespace Gav
