#pragma once

// The network component of a carrier's cargo (child 4 of a spawned unit's tree). The authority
// reports each drop as records of (cargo index, units left to drop): a report for the drop in
// progress (same index, units still left) updates the newest record, any other starts a new
// one; a send carries the records gathered since the last. A copy merges what it receives by
// the same rule, begins the newest drop that still has units left and drops until its own
// count reaches the authority's. Every unit a drop spawns gets a spawned-unit tree below this
// one, with the next seed of this component's generator and the next child id, and is
// registered as a spawned unit on the carrier's network id; entries for dropped units a copy
// has not dropped yet wait for them. The component lasts while its carrier or any dropped
// unit's tree does (finished trees are dropped at the tick).
//
// Record list: a counted array (at most 255 a send, the rest go next) of (index u32, left
// u32). A list that is cut or lies about its count is applied not at all.

#include "game/level/net/tNetSyncComponent.hpp"

#include "engine/scene/world/tEntityWeakPtr.hpp"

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
        static constexpr Ekr::u32 cMinWireBytes = 8;
        Ekr::s32 mIndex = -1;
        Ekr::s32 mRemaining = 0;
        template <typename tArchive>
        void fArchive(tArchive& archive)
        {
            Ekr::u32 index = static_cast<Ekr::u32>(mIndex);
            Ekr::u32 remaining = static_cast<Ekr::u32>(mRemaining);
            archive.fU32(index);
            archive.fU32(remaining);
            mIndex = static_cast<Ekr::s32>(index);
            mRemaining = static_cast<Ekr::s32>(remaining);
        }
    };

    // Makes and attaches the tree of a dropped unit (the spawned-unit kind installs itself);
    // without one a dropped unit gets a silent component that holds its id.
    using tDroppedUnitMaker = tNetSyncComponent* (*)(bool authority, Ekr::u32 seed, Ekr::u16 syncId,
                                                     tUnitLogic& unit);
    static void fSetDroppedUnitMaker(tDroppedUnitMaker maker) noexcept;
    static tDroppedUnitMaker fDroppedUnitMaker() noexcept;

    explicit tCargoNetSync(bool authority, Ekr::u16 syncId = cNoSyncId, Ekr::u32 seed = 0)
        : tNetSyncComponent(authority, syncId), mRandomState(seed)
    {
    }
    ~tCargoNetSync() override;

    // The carrier whose cargo this is: the previous one forgets the component, the new one's
    // cargo keeps it.
    void fAttach(tUnitLogic& carrier);
    tUnitLogic* fCarrier() const noexcept;

    // The authority's report (the outbox), or a copy's merge of a received record (its
    // received list), by the rule above.
    void fRecord(Ekr::s32 index, Ekr::s32 remaining);
    void fReportCargo(Ekr::s32 index, Ekr::s32 unitsLeft) { fRecord(index, unitsLeft); }
    // The units left of the newest record; 0 without records.
    Ekr::s32 fRemaining() const noexcept { return mPairs.empty() ? 0 : mPairs.back().mRemaining; }
    Ekr::s32 fUnitsLeft() const noexcept { return fRemaining(); }
    // This side's records: the outbox on the authority, the received list on a copy.
    const std::vector<tPair>& fPairs() const noexcept { return mPairs; }
    // On a copy: the finished records go; the newest record left, if any, begins its drop.
    void fStartPendingDrop(tCargo& cargo);
    // A unit a drop spawned: its spawned-unit tree, added and registered.
    void fRegisterSpawned(tUnitLogic& unit);
    void fAddDroppedUnit(tUnitLogic& unit) { fRegisterSpawned(unit); }
    const std::vector<Ekr::tRefCounterPtr<tNetSyncComponent>>& fChildren() const noexcept
    {
        return fChildComponents();
    }

    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;
    bool fIsFinished() const override;
    void fOnOrphanEntry(const tNetSyncEntry& entry) override { fKeepUnmadeChildEntry(entry); }

private:
    std::vector<tPair> mPairs;
    Ekr::tEntityWeakPtr mCarrier;
    Ekr::u32 mRandomState;
};

using tCargoNetSyncPtr = Ekr::tRefCounterPtr<tCargoNetSync>;
// The cargo component goes by both names.
using tNetSpawnerSync = tCargoNetSync;
} // namespace Gav
