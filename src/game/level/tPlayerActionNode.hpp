#pragma once

// A player's action node: the discrete actions (a kind and an optional counted record) that one
// player's machine sends to the others. The node's local flag is set on the machine that owns
// the node's player: queued actions go out from there; on the other machines they stay in the
// node's own list. The transport between peers belongs to the player actions; this form keeps
// the owner, the flag and both queues, and applies the received wave-list actions.

#include "game/level/tNetActionRecord.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

#include <vector>

namespace Gav
{
class tWaveManager;

class tPlayerActionNode : public Ekr::tRefCounter
{
public:
    struct tAction
    {
        Ekr::u32 mKind = 0;
        tNetActionRecordPtr mRecord;
    };

    // For the player of that index (-1 for none); local on the owner's own machine.
    tPlayerActionNode(Ekr::s32 owner, bool local) noexcept : mOwner(owner), mLocal(local) {}

    Ekr::s32 fOwner() const noexcept { return mOwner; }
    bool fIsLocal() const noexcept { return mLocal; }
    // The action joins the outgoing list when the node is local, else its own list.
    void fQueue(Ekr::u32 kind, const tNetActionRecordPtr& record)
    {
        (mLocal ? mOutgoing : mReceived).push_back(tAction{kind, record});
    }
    void fQueue(const tNetActionRecordPtr& record)
    {
        if (record)
        {
            fQueue(record->fActionKind(), record);
        }
    }
    const std::vector<tAction>& fOutgoing() const noexcept { return mOutgoing; }
    const std::vector<tAction>& fReceived() const noexcept { return mReceived; }
    std::vector<tAction> fTakeOutgoing() { return std::move(mOutgoing); }

    // Applies an action that came through this node from its owner's machine: a wave launched
    // (kind 0) or skipped (kind 1) goes to the manager's list at its index only when that list
    // holds this node; a generator launch (kind 7) names the generator by its cell. Anything
    // else, a record of the wrong class or an index outside the manager's lists, is dropped
    // and logged. False when dropped.
    bool fApply(const tAction& action, tWaveManager* manager);

private:
    Ekr::s32 mOwner;
    bool mLocal;
    std::vector<tAction> mOutgoing;
    std::vector<tAction> mReceived;
};
using tPlayerActionNodePtr = Ekr::tRefCounterPtr<tPlayerActionNode>;
} // namespace Gav
