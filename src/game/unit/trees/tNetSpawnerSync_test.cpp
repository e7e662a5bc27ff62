/*
 * Exercises the trees that keep a carrier's cargo and its dropped units alike on two sides, with
 * no network between them. The bytes one object serializes are handed straight to its counterpart,
 * so each expectation is about the wire format or about what the receiver does with it. The first
 * constructor argument picks the side: true builds the owner, which reports, and false the copy,
 * which follows. The spawner test also replaces two process-wide settings, the object registry and
 * the maker of dropped units' trees, and puts both back at its end.
 */
#include "game/unit/tCargoNetSync.hpp"

#include "game/level/net/tNetSyncBytes_test.hpp"
#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/trees/tNetSpawnedUnitSync.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::u32;
using NetSyncBytes::tBytes;



// A unit that notes the logic events it hears.
class tListeningUnit final : public tUnitLogic
{
public:
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        mHeard.push_back(event.mId);
        return true;
    }
    std::vector<u32> mHeard;
};

// The holder has no destructor of its own: the unit is handed to the entity, and mUnit stays as a
// plain pointer to it. After mEntity is released, mUnit must not be used.
struct tUnitHolder
{
    tUnitHolder() { mEntity->fAcquireLogic(mUnit); }
    tListeningUnit* mUnit = new tListeningUnit();
    Ekr::tRefCounterPtr<Ekr::tEntity> mEntity{new Ekr::tEntity()};
};

TEST(NetSpawnerSync, ReportsOfTheDropInProgressMergeAndAFinishedOneStartsAnew)
{
    tUnitHolder carrier;
    Ekr::tRefCounterPtr<tCargoNetSync> owner(new tCargoNetSync(true, 4, 9));
    owner->fAttach(*carrier.mUnit);
    EXPECT_EQ(carrier.mUnit->fCargo().fNetSync(), owner.fGetRawPtr());
    // Both reports carry the same first number, 2, and the drop is still going on, so the second
    // overwrites the first instead of adding a record.
    owner->fReportCargo(2, 5);
    owner->fReportCargo(2, 4);
    // One record: (2, 4).
    const tBytes first = NetSyncBytes::fSent(*owner);
    // One count byte, then both numbers as 32-bit values with the lowest byte first: 2 is 2, 0, 0,
    // 0 and 4 is 4, 0, 0, 0.
    EXPECT_EQ(first, (tBytes{1, 2, 0, 0, 0, 4, 0, 0, 0}));
    EXPECT_TRUE(NetSyncBytes::fSent(*owner).empty()) << "the outbox empties";
    // Zero left ends the drop. The next report has the same first number but may not merge into a
    // finished record, so two records go out and the count byte is 2.
    owner->fReportCargo(2, 0);
    owner->fReportCargo(2, 3);
    EXPECT_EQ(NetSyncBytes::fSent(*owner), (tBytes{2, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));

    // The copy merges by the same rule; a cut or lying list is taken not at all.
    Ekr::tRefCounterPtr<tCargoNetSync> copy(new tCargoNetSync(false, 4, 9));
    NetSyncBytes::fGive(*copy, first);
    EXPECT_EQ(copy->fUnitsLeft(), 4);
    // The pair (2, 3) takes the place of (2, 4) in the copy, which is why there is still one pair.
    NetSyncBytes::fGive(*copy, tBytes{1, 2, 0, 0, 0, 3, 0, 0, 0});
    ASSERT_EQ(copy->fPairs().size(), 1u);
    EXPECT_EQ(copy->fUnitsLeft(), 3);
    // One byte short of the nine that a single record needs.
    NetSyncBytes::fGive(*copy, tBytes{1, 2, 0, 0, 0, 3, 0, 0});
    // The count promises 40 records but the bytes hold one. Had that one been taken, the units
    // left would read 1 and not 3.
    NetSyncBytes::fGive(*copy, tBytes{40, 2, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_EQ(copy->fUnitsLeft(), 3);
    EXPECT_TRUE(NetSyncBytes::fSent(*copy).empty()) << "a copy reports nothing";
}

TEST(NetSpawnerSync, DroppedUnitsGetTreesAndKeepTheirSpawnerAfterTheCarrier)
{
    tNetObjectRegistry registry;
    tNetObjectRegistry* const before = tNetObjectRegistry::fSwapInstance(&registry);
    const tCargoNetSync::tDroppedUnitMaker maker = tCargoNetSync::fDroppedUnitMaker();
    // Without this maker installed the test could not count on getting tNetSpawnedUnitSync
    // children, which the casts below rely on.
    tCargoNetSync::fSetDroppedUnitMaker(&tNetSpawnedUnitSync::fMakeDroppedUnit);
    std::vector<tUnitHolder> dropped(4);
    {
        // The carrier is held by pointer so that it can be destroyed halfway through while the
        // copy lives on.
        auto carrier = std::make_unique<tUnitHolder>();
        // The ids of the dropped units are built on this one, so it is set before any unit is
        // dropped.
        carrier->mUnit->fSetNetId(300);
        Ekr::tRefCounterPtr<tCargoNetSync> copy(new tCargoNetSync(false, 4, 9));
        copy->fAttach(*carrier->mUnit);
        // Entries for dropped unit 3 wait until it is dropped; those for a gone child do not.
        tNetSyncEntry entry;
        entry.mId = 3;
        copy->fOnOrphanEntry(entry);
        EXPECT_EQ(copy->fOrphanEntryCount(), 1u);
        for (u32 i = 0; i < 4; ++i)
        {
            copy->fAddDroppedUnit(*dropped[i].mUnit);
        }
        const auto& children = copy->fChildComponents();
        ASSERT_EQ(children.size(), 4u);
        EXPECT_EQ(children[3]->fSyncId(), 3u);
        // Child 3 exists by now, so the waiting entry finds its tree and leaves the list.
        copy->fApplyPending();
        EXPECT_EQ(copy->fOrphanEntryCount(), 0u);
        // Four units have been dropped, so id 2 is not one still to come and its entry is not
        // kept.
        entry.mId = 2;
        copy->fOnOrphanEntry(entry);
        EXPECT_EQ(copy->fOrphanEntryCount(), 0u);
        // Registered as spawned units on the carrier's id; each tree with its own seed.
        EXPECT_EQ(dropped[0].mUnit->fNetId(), 300 + 10000);
        // The carrier's id, plus 10000, plus the place in the drop order: 300 + 10000 + 3.
        EXPECT_EQ(dropped[3].mUnit->fNetId(), 300 + 10003);
        EXPECT_NE(static_cast<tNetSpawnedUnitSync&>(*children[0]).fSeed(),
                  static_cast<tNetSpawnedUnitSync&>(*children[1]).fSeed());
        EXPECT_EQ(dropped[1].mUnit->fSpawnedUnitSync(), children[1].fGetRawPtr());

        // The carrier goes: the spawner stays while a dropped unit's tree does.
        carrier.reset();
        EXPECT_FALSE(copy->fIsFinished());
        for (tUnitHolder& unit : dropped)
        {
            unit.mEntity.fRelease();
        }
        // The tick is where the spawner lets go of the trees whose units are gone; with none left
        // and no carrier it is finished.
        copy->fTick();
        EXPECT_TRUE(copy->fChildComponents().empty());
        EXPECT_TRUE(copy->fIsFinished());
    }
    // The registry is a local of this test, so the global pointer must be off it before the
    // function returns. The inner scope has ended by now, so the copy was destroyed with the
    // test's registry still in place.
    tCargoNetSync::fSetDroppedUnitMaker(maker);
    tNetObjectRegistry::fSwapInstance(before);
}

TEST(NetSpawnedUnitSync, TheOwnersEventsReachTheCopysUnitInOrder)
{
    tUnitHolder here;
    tUnitHolder there;
    Ekr::tRefCounterPtr<tNetSpawnedUnitSync> owner(new tNetSpawnedUnitSync(true, 5, 2));
    Ekr::tRefCounterPtr<tNetSpawnedUnitSync> copy(new tNetSpawnedUnitSync(false, 5, 2));
    owner->fAttach(*here.mUnit);
    copy->fAttach(*there.mUnit);
    EXPECT_TRUE(NetSyncBytes::fSent(*owner).empty());
    owner->fQueueEvent({59, {}});
    owner->fQueueEvent({16, {}});
    // Queued on the copy's side, the event is not taken: events travel from the owner to the copy.
    copy->fQueueEvent({16, {}});
    EXPECT_TRUE(copy->fQueuedEvents().empty());
    NetSyncBytes::fGive(*copy, NetSyncBytes::fSent(*owner));
    // If the copy's own event had been kept or replayed, a second 16 would show up here.
    EXPECT_EQ(there.mUnit->mHeard, (std::vector<u32>{59, 16}));
    EXPECT_TRUE(owner->fQueuedEvents().empty());
    // The unit gone, the tree is finished (its cargo dropped nothing).
    EXPECT_FALSE(copy->fIsFinished());
    there.mEntity.fRelease();
    EXPECT_TRUE(copy->fIsFinished());
}
} // namespace
} // namespace Gav
