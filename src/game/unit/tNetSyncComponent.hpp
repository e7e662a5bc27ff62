#pragma once

// The replicated state of a unit. Each component has an authority flag: set on the machine
// that owns the unit and sends its state, clear on the copies of the other machines. A unit
// without a component is simulated here alone and counts as its own authority.
//
// A component also queues the unit's state records (a kind and a flag word, such as a weapon's
// overcharge turning on or off) until its sender takes them. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

#include <utility>
#include <vector>

namespace Gav
{
class tNetSyncComponent : public Ekr::tThreadSafeRefCounter
{
public:
    // Record kinds.
    static constexpr Ekr::u32 cRecordOvercharge = 3;
    // Flags of an overcharge record.
    static constexpr Ekr::u32 cFlagOn = 1u << 0;
    static constexpr Ekr::u32 cFlagOff = 1u << 1;

    struct tRecord
    {
        Ekr::u32 mKind = 0;
        Ekr::u32 mFlags = 0;
        bool operator==(const tRecord&) const = default;
    };

    explicit tNetSyncComponent(bool authority) noexcept : mAuthority(authority) {}
    ~tNetSyncComponent() override = default;

    bool fIsAuthority() const noexcept { return mAuthority; }
    void fSetAuthority(bool authority) noexcept { mAuthority = authority; }

    void fQueueRecord(Ekr::u32 kind, Ekr::u32 flags) { mQueued.push_back({kind, flags}); }
    const std::vector<tRecord>& fQueued() const noexcept { return mQueued; }
    // Hands the queued records to the sender, oldest first, and empties the queue.
    std::vector<tRecord> fTakeQueued() noexcept { return std::exchange(mQueued, {}); }

private:
    bool mAuthority;
    std::vector<tRecord> mQueued;
};
} // namespace Gav
