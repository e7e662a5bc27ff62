#pragma once

// The peers one net object is replicated to, one route slot per peer index. The object owns it;
// network thread only.

#include "nimbral/base/Types.hpp"

#include "vorn/containers/Vector.hpp"

namespace nimbral
{
class LogContext;
}

namespace nimbral::sonvel
{
class NetObject;

// The peers one net object is replicated to: one route slot per peer index. Every operation
// ignores a peer index at or beyond the slot count.
class ObjectUtility
{
public:
    struct Route
    {
        // Non-zero once the peer's replica is linked.
        U8 linkState = 0;
        // The engine clock at creation and at every recorded transmission.
        U32 lastTransmissionMs = 0;
        float weight = 1.0f;
        U32 word = 0;
        // Set until the first recorded transmission.
        U8 pending = 1;
        // The route counter after it was raised for this route.
        U16 sequence = 0;
    };

    ObjectUtility(NetObject& owner, U32 slotCount) noexcept;
    ~ObjectUtility();
    ObjectUtility(const ObjectUtility&) = delete;
    ObjectUtility& operator=(const ObjectUtility&) = delete;

    // False without a route; a missing route within range logs the owner's description.
    bool GetPeerLinkState(LogContext* engine, U32 peer) const noexcept;
    void RecordRouteTransmission(LogContext* engine, U32 peer) noexcept;
    // Creates the route when the slot is empty; the clock is the engine's.
    void AddRoute(U32 peer, U32 clockMs) noexcept;
    void RemoveRoute(U32 peer) noexcept;
    void SetPeerLinkState(U8 value, U32 peer) noexcept;
    void SetRouteWeight(U32 peer, float weight) noexcept;
    void MarkRoutesChanged() noexcept { mChanged = 1; }
    // While the routes are marked changed, sets the peer's route pending again.
    void FlagRoute(U32 peer) noexcept;
    U16 GetRouteSequence(U32 peer) const noexcept;
    U32 GetRouteWord(U32 peer) const noexcept;
    void SetRouteWord(U32 peer, U32 word) noexcept;

    const Route* GetRoute(U32 peer) const noexcept
    {
        return peer < mRoutes.Count() ? mRoutes[peer] : nullptr;
    }
    U32 GetSlotCount() const noexcept { return mRoutes.Count(); }
    bool IsChanged() const noexcept { return mChanged != 0; }
    U16 GetRouteCounter() const noexcept { return mRouteCounter; }

private:
    Route* Find(U32 peer) const noexcept { return peer < mRoutes.Count() ? mRoutes[peer] : nullptr; }

    Vorn::Vector<Route*> mRoutes;
    U8 mChanged = 0;
    NetObject& mOwner;
    U16 mRouteCounter = 0;
};
} // namespace nimbral::sonvel
