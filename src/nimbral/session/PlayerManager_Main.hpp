#pragma once

// The main thread's player manager, which hands the game's player requests to the network half's.
// It holds a handler id only; main thread only.

#include "nimbral/events/Handler.hpp"

namespace nimbral
{
class CoreImpl;
namespace sonvel
{
class EngineHalf;
}
} // namespace nimbral

namespace nimbral::sonvel::player
{
// The main thread's player manager. The engine hands it the game's player requests (and the
// results of the joins it asked for): each is traced on the "netinvoke" channel and a copy,
// keeping its requester and cookie, goes to the network half's player manager, which answers.
// Until the engine half it belongs to has started every event is answered Ok and dropped.
class PlayerManager_Main : public Handler
{
public:
    // Where copies go (-1: nowhere, and forwarding answers InvalidHandlerReferenceId), and the
    // engine half whose start opens the entry (null: always open).
    void Attach(CoreImpl* core, S32 networkHandlerId, const EngineHalf* owner) noexcept
    {
        mCore = core;
        mNetworkHandlerId = networkHandlerId;
        mOwner = owner;
    }
    void Detach() noexcept { mNetworkHandlerId = -1; }
    S32 GetNetworkHandlerId() const noexcept { return mNetworkHandlerId; }

    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    EResult NetInvoke(Event& event) noexcept;

private:
    CoreImpl* mCore = nullptr;
    const EngineHalf* mOwner = nullptr;
    S32 mNetworkHandlerId = -1;
};
} // namespace nimbral::sonvel::player
