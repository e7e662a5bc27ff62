#pragma once

// A player's action node: the discrete actions (a kind and an optional counted record) that one
// player's machine sends to the others. The node's local flag is set on the machine that owns
// the node's player: queued actions go out from there; on the other machines they stay in the
// node's own list. Outgoing actions are written as one block of bytes, which the node of the
// same player on another machine reads into its received list; carrying the block between the
// machines belongs to the session. The node applies the received wave-list actions, and keeps
// the units and generators it replicates for its player. It is the root of its player's state
// tree: children 0 and 1 are the player's own unit and its build actions, and the trees of the
// player's turrets follow with the next ids.

#include "game/level/net/tNetActionRecord.hpp"
#include "game/level/net/tNetBuildActionSync.hpp"
#include "game/level/net/tNetSyncComponent.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

#include <vector>

namespace Ekr
{
class tBinaryStream;
class tEntity;
} // namespace Ekr

namespace Gav
{
class tWaveManager;

class tPlayerActionNode : public tNetSyncComponent
{
public:
    struct tAction
    {
        Ekr::u32 mKind = 0;
        tNetActionRecordPtr mRecord;
    };

    // For the player of that index (-1 for none); local on the owner's own machine, where it
    // is the authority of its tree.
    tPlayerActionNode(Ekr::s32 owner, bool local) noexcept;
    ~tPlayerActionNode() override;
    tPlayerActionNode(const tPlayerActionNode&) = delete;
    tPlayerActionNode& operator=(const tPlayerActionNode&) = delete;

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
    std::vector<tAction> fTakeReceived() { return std::move(mReceived); }

    // The wire block of the outgoing actions: their count, then per action its kind and its
    // record (tNetActionRecord::fWrite). The outgoing list empties.
    void fWriteOutgoing(Ekr::tBinaryStream& stream);
    // Reads a block another machine wrote into the received list and gives the actions read.
    // A count larger than the bytes could hold, or a block cut short, keeps only the whole
    // actions before the break; a record of a foreign class arrives without its record.
    Ekr::u32 fReadIncoming(Ekr::tBinaryStream& stream);
    // The outgoing actions travel in the node's own entry of its player's tree: a send with
    // none queued says nothing; a received entry's actions join the received list.
    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;
    // Applies the received wave-list and generator actions (kinds 0, 1 and 7) in order and
    // drops them; the other kinds stay for their own handlers. The actions applied.
    Ekr::u32 fApplyReceived(tWaveManager* manager);

    // Applies an action that came through this node from its owner's machine: a wave launched
    // (kind 0) or skipped (kind 1) goes to the manager's list at its index only when that list
    // holds this node; a generator launch (kind 7) names the generator by its cell. Anything
    // else, a record of the wrong class or an index outside the manager's lists, is dropped
    // and logged. False when dropped.
    bool fApply(const tAction& action, tWaveManager* manager);

    // The units the node keeps in step for its player, each once, as a turret or a vehicle.
    void fTrackUnit(Ekr::tEntity& unit, bool turret);
    bool fTracksUnit(const Ekr::tEntity& unit) const noexcept;
    // -1 for a unit not tracked, else 1 for a turret and 0 for a vehicle.
    Ekr::s32 fTrackedAsTurret(const Ekr::tEntity& unit) const noexcept;
    void fUntrackUnit(const Ekr::tEntity& unit);
    Ekr::u32 fTrackedUnitCount() const noexcept { return static_cast<Ekr::u32>(mUnits.size()); }
    // The generators the node's player launches from in online play, each once.
    void fAddGenerator(Ekr::tEntity& generator);
    bool fHasGenerator(const Ekr::tEntity& generator) const noexcept;
    void fReleaseGenerator(const Ekr::tEntity& generator);
    Ekr::u32 fGeneratorCount() const noexcept { return static_cast<Ekr::u32>(mGenerators.size()); }
    // The breakable level units whose damage the node keeps in step (the session host's node
    // takes every unit the level registers for it), each once.
    void fAddDamageTree(Ekr::tEntity& unit);
    bool fSyncsDamageOf(const Ekr::tEntity& unit) const noexcept;
    Ekr::u32 fDamageTreeCount() const noexcept { return static_cast<Ekr::u32>(mDamageUnits.size()); }
    // The player's turret and build-site actions, queued where the node is local.
    tNetBuildActionSync& fBuildActions() noexcept { return *mBuildActions; }
    // Entries for the children the player's tree makes as play goes on (turrets, ...) wait for
    // them; those of ids already given out are dropped.
    void fOnOrphanEntry(const tNetSyncEntry& entry) override { fKeepUnmadeChildEntry(entry); }
    // Lets go of every unit, breakable unit and generator (the level they belong to ended).
    void fReleaseLevelObjects();

private:
    struct tTrackedUnit
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> mUnit;
        bool mTurret = false;
    };

    Ekr::s32 mOwner;
    bool mLocal;
    std::vector<tAction> mOutgoing;
    std::vector<tAction> mReceived;
    Ekr::tRefCounterPtr<tNetBuildActionSync> mBuildActions{new tNetBuildActionSync(mLocal)};
    std::vector<tTrackedUnit> mUnits;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mGenerators;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mDamageUnits;
};
using tPlayerActionNodePtr = Ekr::tRefCounterPtr<tPlayerActionNode>;
} // namespace Gav
