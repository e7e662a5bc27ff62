#pragma once

// The network component of a carrier's cargo. The authority records each drop as pairs of
// (cargo index, batches remaining); the peers hold the replicated pairs and replay the drops
// from them: a peer begins the newest drop that still has batches left, and spawns as many
// batches as the authority's remaining count has fallen. Units a drop spawns get a component
// of their own, child of this one.

#include "game/level/net/tNetSyncComponent.hpp"

#include <vector>

namespace Gav
{
class tCargo;
class tUnitLogic;

class tCargoNetSync : public tNetSyncComponent
{
public:
    struct tPair
    {
        Ekr::s32 mIndex = 0;
        Ekr::s32 mRemaining = 0;
    };

    using tNetSyncComponent::tNetSyncComponent;

    // A pair of the drop in progress updates the newest pair (same index, batches still left);
    // any other starts a new one. The authority records; a peer takes the replicated pairs the
    // same way.
    void fRecord(Ekr::s32 index, Ekr::s32 remaining);
    // The remaining count of the newest pair; 0 without pairs.
    Ekr::s32 fRemaining() const noexcept { return mPairs.empty() ? 0 : mPairs.back().mRemaining; }
    const std::vector<tPair>& fPairs() const noexcept { return mPairs; }
    // On a peer: the finished pairs go; the newest pair left, if any, begins its drop.
    void fStartPendingDrop(tCargo& cargo);
    // A unit a drop spawned: a child component for it, of this side's authority.
    void fRegisterSpawned(tUnitLogic& unit);
    const std::vector<Ekr::tRefCounterPtr<tNetSyncComponent>>& fChildren() const noexcept
    {
        return mChildren;
    }

private:
    std::vector<tPair> mPairs;
    std::vector<Ekr::tRefCounterPtr<tNetSyncComponent>> mChildren;
};

using tCargoNetSyncPtr = Ekr::tRefCounterPtr<tCargoNetSync>;
} // namespace Gav
