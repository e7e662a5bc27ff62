/*
 * Drives a carrier's cargo with hand-fed ticks and checks what it spawns, which events it sends
 * and what its network component records. The first fixture provides a level, a scene-file hook
 * that turns a path into an entity with a unit logic, and a fake lookup for cargo rows. A test
 * spawns a carrier with chosen drop points, adds records, requests a drop, enables dropping and
 * ticks; units appear once all of these are in place. The second fixture writes a small table and
 * reads its rows into records, to pin down which unit counts are refused.
 */
#include "game/unit/tCargo.hpp"

#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"

#include "ContentDepot.hpp"

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using Ekr::s32;
using Ekr::u32;

// A carrier that records the cargo's events and the "Index" of each spawn's table.
class tCarrier : public tUnitLogic
{
public:
    // Recording is a side effect: whatever the event is, it still goes on to the base class, so
    // the carrier reacts as a plain unit would. The type of the context tells the payloads apart:
    // an object context brings a spawn's table, an int context the index of a drop.
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        // Both ends are included, so this relies on the begin event having the lowest cargo id and
        // the end event the highest.
        if (event.mId >= tCargo::GAME_EVENT_CARGO_DROP_BEGIN &&
            event.mId <= tCargo::GAME_EVENT_CARGO_DROP_END)
        {
            mEvents.push_back(event.mId);
            if (const Ekr::tObjectEventContext* context = event.fContextAs<Ekr::tObjectEventContext>())
            {
                const HSQOBJECT index = context->mValue.fGetSlot("Index").fGetObjectCopy();
                const HSQOBJECT unit = context->mValue.fGetSlot("Unit").fGetObjectCopy();
                // The integer field of the raw script value may be read once its type is known to
                // be OT_INTEGER. An entry also needs "Unit" to be an instance, so a table without
                // a spawned unit leaves no index behind.
                if (index._type == OT_INTEGER && unit._type == OT_INSTANCE)
                {
                    mSpawnIndices.push_back(static_cast<s32>(index._unVal.nInteger));
                }
            }
            if (const Ekr::tIntEventContext* context = event.fContextAs<Ekr::tIntEventContext>())
            {
                mBeginIndices.push_back(context->mValue);
            }
        }
        return tUnitLogic::fHandleLogicEvent(event);
    }
    // Lets a test tell an event sent once from one sent twice or not at all.
    u32 fCount(u32 id) const { return static_cast<u32>(std::count(mEvents.begin(), mEvents.end(), id)); }

    // Cargo event ids in order of arrival, duplicates kept.
    std::vector<u32> mEvents;
    // One entry for a unit, not for a batch: two drop points and three batches give 0, 0, 1, 1, 2,
    // 2.
    std::vector<s32> mSpawnIndices;
    std::vector<s32> mBeginIndices;
};

// The scene-file hook is static state of the entity class, so SetUp installs it and TearDown
// clears it. The hook captures nothing and so doesn't depend on a fixture that is still alive.
class CargoDrops : public tLevelLogicTestVm
{
protected:
    // The base class goes first, since the script exports and the level script below need its VM.
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        tUnitLogic::fExportScriptInterface(fVm());
        tCargo::fExportScriptInterface(fVm());
        mLevel = fSpawnLevel("level", "DevLevel()");
        // A failed fatal check in SetUp keeps the test body from running, so the tests can use
        // mLevel without a null check.
        ASSERT_NE(mLevel, nullptr);
        // Each scene file spawns an entity with a unit logic.
        Ekr::tEntity::tSceneFileSpawning spawning;
        spawning.mSpawnChildImmediate = [](Ekr::tEntity& parent,
                                           const Ekr::tFilePathPtr& path) -> Ekr::tEntity*
        {
            // An empty path gives null in place of an entity. Otherwise the path is not looked at,
            // so the scene file named in the records need not exist.
            if (path.fEmpty())
            {
                return nullptr;
            }
            Ekr::tEntity* entity = new Ekr::tEntity();
            // The logic is acquired before the attach, so the entity already has it when it
            // spawns.
            entity->fAcquireLogic(new tUnitLogic());
            entity->fAttachAndSpawn(&parent);
            return entity;
        };
        Ekr::tEntity::fSetSceneFileSpawning(spawning);
        // Knows a single row name. False for other names, with the record left as it was, lets a
        // test check that an unknown row adds nothing.
        mCargoHost.mCargoRow = [](const Ekr::tStringPtr& row, tCargoRecord& out)
        {
            if (row != Ekr::tStringPtr("paratroopers"))
            {
                return false;
            }
            out.mPath = Ekr::tFilePathPtr("units\\soldier.ekrml");
            out.mCount = 2;
            out.mInterval = 1.0f;
            return true;
        };
    }
    void TearDown() override
    {
        Ekr::tEntity::fSetSceneFileSpawning(Ekr::tEntity::tSceneFileSpawning());
        // One test puts a cargo into the script's root table. The slot is overwritten while the VM
        // still runs, before the base class tears down; the <- operator creates a missing slot, so
        // this also works for tests that never set it.
        fRun("cargo <- null;");
        tLevelLogicTestVm::TearDown();
    }

    // A carrier with drop points of the CARGO_INDEX values given (-1: none).
    tCarrier* fCarrier(std::initializer_list<s32> points, s32 unitType = UNIT_TYPE_VEHICLE)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        for (s32 index : points)
        {
            Ekr::tEntity* point = new Ekr::tEntity();
            point->fSetName(Ekr::tStringPtr("cargoDrop"));
            // With -1 the point gets no enum value at all, which makes it an unindexed point and
            // not a point of index -1.
            if (index >= 0)
            {
                point->fSetEnumValue(tCargo::cEnumCargoIndex, index);
            }
            entity->fAddChild(point);
        }
        tCarrier* carrier = new tCarrier();
        // Type and team are set before the entity spawns. Team 1 is the value the dropped units
        // are later checked for.
        carrier->fSetUnitType(unitType);
        carrier->fSetTeam(1);
        entity->fAcquireLogic(carrier);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        // The local reference ends with this method; the kept one holds the entity, so the raw
        // logic pointer returned here stays usable through the test.
        mKept.push_back(entity);
        return carrier;
    }
    static tCargoRecord fRecord(s32 count, Ekr::f32 interval)
    {
        tCargoRecord record;
        record.mPath = Ekr::tFilePathPtr("units\\soldier.ekrml");
        // This counts batches, not units: a count of 3 at two drop points spawns 6 units.
        record.mCount = count;
        record.mInterval = interval;
        return record;
    }
    // Units the drops put below the level.
    u32 fDropped() const
    {
        // Counts over all carriers of a test. The lambda adds a bool, so a child with a unit logic
        // adds 1 and another child 0. The carriers hang below the scene's root and not below the
        // level, which keeps them out of the sum.
        u32 count = 0;
        mLevel->fOwnerEntity()->fForEachChild([&](Ekr::tEntity& child)
                                              { count += tUnitLogic::fFromEntity(&child) != nullptr; });
        return count;
    }

    tLevelLogic* mLevel = nullptr;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mKept;
    // SetUp gives it one answer, mCargoRow, which is what the carriers' fAddCargo looks rows up
    // with.
    tFakeUnitServices mCargoHost;
};

// Two points and a count of 3 make three batches of two units, at 0, 2 and 4 seconds of enabled
// time.
TEST_F(CargoDrops, BatchesSpawnAtEveryDropPointOneIntervalApart)
{
    tCarrier* carrier = fCarrier({-1, -1});
    tCargo& cargo = carrier->fCargo();
    cargo.fAddRecord(fRecord(3, 2.0f));
    cargo.fDropCargo(0);
    ASSERT_EQ(carrier->mBeginIndices, std::vector<s32>{0});
    // The half second passes while dropping is disabled and earns nothing: the first batch still
    // waits for the first enabled tick, and the second comes a full 2.0 after that.
    cargo.fTick(0.5f);
    EXPECT_EQ(fDropped(), 0u) << "nothing while dropping is disabled";
    cargo.fSetDroppingEnabled(true);
    cargo.fTick(0.0f);
    EXPECT_EQ(fDropped(), 2u) << "the first batch on the first enabled tick";
    cargo.fTick(1.9f);
    EXPECT_EQ(fDropped(), 2u);
    // 1.9 and 0.1 together reach the interval of 2.0, so time carries over from tick to tick.
    cargo.fTick(0.1f);
    EXPECT_EQ(fDropped(), 4u);
    cargo.fTick(2.0f);
    EXPECT_EQ(fDropped(), 6u);
    EXPECT_EQ(carrier->mSpawnIndices, (std::vector<s32>{0, 0, 1, 1, 2, 2}));
    EXPECT_TRUE(cargo.fDropFinished());
    // The last batch and the end event belong to different ticks. The drop already counts as
    // finished here, but the next tick sends the end, stops the drop and switches dropping off.
    EXPECT_EQ(carrier->fCount(tCargo::GAME_EVENT_CARGO_DROP_END), 0u);
    cargo.fTick(0.1f);
    EXPECT_EQ(carrier->fCount(tCargo::GAME_EVENT_CARGO_DROP_END), 1u);
    EXPECT_FALSE(cargo.fIsDropping());
    EXPECT_FALSE(cargo.fDroppingEnabled());
    // The dropped units are the carrier's team and counted as made by a generator.
    tUnitLogic* dropped = nullptr;
    mLevel->fOwnerEntity()->fForEachChild([&](Ekr::tEntity& child)
                                          { dropped = tUnitLogic::fFromEntity(&child); });
    // The lambda overwrites the pointer for every child, so it ends with the last child's logic,
    // or null if that child is no unit.
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->fTeam(), 1);
    EXPECT_EQ(dropped->fCreationType(), tUnitLogic::cCreationFromGenerator);

    // A frame of three intervals spawns three batches.
    tCarrier* fast = fCarrier({-1});
    // The tick of 0.0 spawns batch 0; the tick of 3.0 then owes batches 1, 2 and 3 at an interval
    // of 1.0. The count of 5 leaves one batch over, so the result is set by the time and not by
    // the record running out.
    fast->fCargo().fAddRecord(fRecord(5, 1.0f));
    fast->fCargo().fDropCargo(0);
    fast->fCargo().fSetDroppingEnabled(true);
    fast->fCargo().fTick(0.0f);
    ASSERT_EQ(fast->mSpawnIndices.size(), 1u);
    fast->fCargo().fTick(3.0f);
    EXPECT_EQ(fast->mSpawnIndices, (std::vector<s32>{0, 1, 2, 3}));
}

TEST_F(CargoDrops, SnappedUnitsStandOnTheGroundBelowTheirDropPoint)
{
    // The ray sets are static state. They point at the shapes' spatial set for this test and go
    // back to -1 on its last line, so that later tests don't inherit them.
    Ekr::tEntityQueryFilter::fSetRaySets(Ekr::tShapeEntity::fShapeSpatialSetIndex(), -1, -1);
    // Ground (game flag 0) whose top is at 0.5 under x in -5..5.
    Ekr::tRefCounterPtr<Ekr::tEntity> ground(
        new Ekr::tBoxEntity(Ekr::Math::tAabbf({-5.0f, -1.0f, -5.0f}, {5.0f, 0.5f, 5.0f}), false));
    ground->fAddGameTags(1u << 0);
    ground->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    struct tCase
    {
        const char* mWhat;
        Ekr::f32 mX;
        bool mSnap;
        Ekr::f32 mHeight;
    };
    // The carriers stand at height 10. Over the box a snapped unit comes down to its top at 0.5;
    // at x = 30 no ground lies below and it stays at 10. The third case stands over the same
    // ground without the flag and stays at 10 too, so the flag is what makes the difference.
    for (const tCase& c : {tCase{"over the ground", 3.0f, true, 0.5f}, tCase{"beside it", 30.0f, true, 10.0f},
                           tCase{"not asked", 3.0f, false, 10.0f}})
    {
        tCarrier* carrier = fCarrier({-1});
        // The drop point is a child of the carrier without an offset of its own, so it moves along
        // and the unit's expected x is the carrier's.
        carrier->fOwnerEntity()->fMoveTo({c.mX, 10.0f, 0.0f});
        tCargoRecord record = fRecord(1, 1.0f);
        record.mSnapToGround = c.mSnap ? 1 : 0;
        carrier->fCargo().fAddRecord(record);
        carrier->fCargo().fDropCargo(0);
        carrier->fCargo().fSetDroppingEnabled(true);
        Ekr::tEntity* dropped = nullptr;
        const auto fNewest = [&](Ekr::tEntity& child)
        {
            if (tUnitLogic::fFromEntity(&child) != nullptr)
            {
                dropped = &child;
            }
        };
        carrier->fCargo().fTick(0.0f);
        mLevel->fOwnerEntity()->fForEachChild(fNewest);
        ASSERT_NE(dropped, nullptr) << c.mWhat;
        EXPECT_EQ(dropped->fGetPosition(), Ekr::Math::tVec3f(c.mX, c.mHeight, 0.0f)) << c.mWhat;
        // Removes the unit so that the next case, which takes the last unit found below the level,
        // cannot pick up this one.
        dropped->fDelete();
    }
    Ekr::tEntityQueryFilter::fSetRaySets(-1, -1, -1);
}

TEST_F(CargoDrops, IndicesOneShotsAndDropPointLists)
{
    // "DropCargo"(7) on two rows drops row 0; a one-shot row drops once.
    tCarrier* carrier = fCarrier({-1});
    tCargo& cargo = carrier->fCargo();
    tCargoRecord once = fRecord(1, 1.0f);
    once.mOneShot = 1;
    cargo.fAddRecord(once);
    cargo.fAddRecord(fRecord(4, 1.0f));
    // The script works on the same cargo object as the C++ calls, so both sides see one state.
    // TearDown clears the slot.
    fVm().fRootTable().fSetInstance("cargo", &cargo);
    ASSERT_TRUE(fRun("cargo.DroppingEnabled = true; cargo.DropCargo(7);"));
    EXPECT_EQ(cargo.fCurrentCargo().mIndex, 0);
    EXPECT_TRUE(fEval<bool>("cargo.IsDroppingCargo && cargo.HasEverDroppedCargo"));
    cargo.fTick(0.0f);
    EXPECT_EQ(fDropped(), 1u);
    cargo.fTick(0.0f);
    // The tick before ended the drop and thereby switched dropping off. Without this line the
    // missing second unit would prove nothing about the one-shot row.
    cargo.fSetDroppingEnabled(true);
    cargo.fDropCargo(0);
    cargo.fTick(1.0f);
    EXPECT_EQ(fDropped(), 1u) << "the one-shot row is spent";
    EXPECT_FALSE(cargo.fIsDropping());

    // Unindexed points serve every index without points of its own; CARGO_INDEX 9 is ignored.
    tCarrier* sorted = fCarrier({-1, 1, 9});
    tCargo& lists = sorted->fCargo();
    ASSERT_NE(lists.fDropPoints(1), nullptr);
    // A point with an index of its own makes a separate list; the unindexed point is not added to
    // it.
    EXPECT_EQ(lists.fDropPoints(1)->fCount(), 1u);
    ASSERT_NE(lists.fDropPoints(3), nullptr);
    // Compares pointers: index 3 gets the unindexed list itself, not a copy with the same points.
    EXPECT_EQ(lists.fDropPoints(3), lists.fDropPoints(tCargo::cUnindexed));
    EXPECT_EQ(lists.fDropPoints(tCargo::cUnindexed)->fCount(), 1u) << "the point of index 9 went nowhere";
    // A carrier without drop points has none for any index.
    EXPECT_EQ(fCarrier({})->fCargo().fDropPoints(0), nullptr);
}

TEST_F(CargoDrops, TheEndWaitsForItsKeyFrameAndCarriersDamageModifiers)
{
    tCarrier* carrier = fCarrier({-1});
    tCargo& cargo = carrier->fCargo();
    tCargoRecord waiting = fRecord(1, 1.0f);
    waiting.mWaitForEndEvent = 1;
    cargo.fAddRecord(waiting);
    cargo.fDropCargo(0);
    cargo.fSetDroppingEnabled(true);
    cargo.fTick(0.0f);
    // The first tick spawns the single batch. The second would normally send the end event; with
    // mWaitForEndEvent it stops the drop but holds the event back until the key frame arrives.
    cargo.fTick(0.0f);
    EXPECT_FALSE(cargo.fIsDropping());
    EXPECT_TRUE(cargo.fWaitingForEnd());
    EXPECT_EQ(carrier->fCount(tCargo::GAME_EVENT_CARGO_DROP_END), 0u);
    Ekr::Anim::tKeyFrameEvent end;
    end.mType = tUnitLogic::cKeyFrameCargoEnd;
    carrier->fHandleKeyFrameEvent(end);
    EXPECT_EQ(carrier->fCount(tCargo::GAME_EVENT_CARGO_DROP_END), 1u);
    EXPECT_FALSE(cargo.fWaitingForEnd());

    // "AddCargo" sets the carrier's damage modifier, except on a boss; the end puts it back.
    const Ekr::tScopedDevVar mod("Gameplay_Vehicle_CargoCarrierDamageMod", "0.5");
    // The fake lookup knows this name, so the records go from 1 to 2. The unknown name further
    // down leaves them at 2.
    carrier->fCargo().fAddCargo(Ekr::tStringPtr("paratroopers"));
    EXPECT_EQ(carrier->fDamageModifier(), 0.5f);
    EXPECT_EQ(cargo.fRecordCount(), 2u);
    carrier->fCargo().fAddCargo(Ekr::tStringPtr("nobody"));
    EXPECT_EQ(cargo.fRecordCount(), 2u) << "a row the table lacks adds nothing";
    // No drop is running at this point, and cancelling still puts the modifier back to 1.0.
    cargo.fCancelCargoDrop();
    EXPECT_EQ(carrier->fDamageModifier(), 1.0f);
    tCarrier* boss = fCarrier({-1}, UNIT_TYPE_BOSS);
    // Starting from 0.25 makes an untouched value distinguishable from the dev var's 0.5 as well
    // as from a reset to 1.0.
    boss->fSetDamageModifier(0.25f);
    boss->fCargo().fAddCargo(Ekr::tStringPtr("paratroopers"));
    EXPECT_EQ(boss->fDamageModifier(), 0.25f);

    // The key-frame drop starts index 0.
    Ekr::Anim::tKeyFrameEvent drop;
    // The begin event follows from the key frame alone, without a tick, and for the row added just
    // above.
    drop.mType = tUnitLogic::cKeyFrameCargoDrop;
    boss->fHandleKeyFrameEvent(drop);
    EXPECT_EQ(boss->mBeginIndices, std::vector<s32>{0});
}
} // namespace
} // namespace Gav

namespace Gav
{
// The authority records each drop as (index, remaining) pairs; a peer replays them.
TEST_F(CargoDrops, PeersReplayTheAuthoritysDropsFromItsPairs)
{
    tCarrier* master = fCarrier({-1, -1});
    tCargo& sent = master->fCargo();
    const tCargoNetSyncPtr out(new tCargoNetSync(true));
    // The component has to be set before the drop begins, since the beginning itself reports the
    // full count of 3.
    sent.fSetNetSync(out);
    sent.fAddRecord(fRecord(3, 2.0f));
    sent.fAddRecord(fRecord(2, 1.0f));
    sent.fDropCargo(0);
    sent.fSetDroppingEnabled(true);
    // Begun with 3, each batch updates the same pair: 3, 2, 1, 0.
    ASSERT_EQ(out->fPairs().size(), 1u);
    EXPECT_EQ(out->fRemaining(), 3);
    sent.fTick(0.0f);
    EXPECT_EQ(out->fRemaining(), 2);
    // 4.0 seconds at an interval of 2.0 owe the last two batches in one tick. The count falls from
    // 2 to 0 within the same pair; the six child components come from three batches at two points.
    sent.fTick(4.0f);
    ASSERT_EQ(out->fPairs().size(), 1u);
    EXPECT_EQ(out->fRemaining(), 0);
    EXPECT_EQ(out->fChildren().size(), 6u) << "each dropped unit has its component";
    // A finished pair is not updated: the next drop starts a pair of its own.
    sent.fTick(0.1f);
    // The tick before ended the first drop and switched dropping off, so no batch spawns here and
    // the new pair keeps its full count of 2.
    sent.fDropCargo(1);
    ASSERT_EQ(out->fPairs().size(), 2u);
    EXPECT_EQ(out->fPairs()[1].mIndex, 1);
    EXPECT_EQ(out->fPairs()[1].mRemaining, 2);

    // The peer: its own drop requests do nothing; it begins the newest pair with batches left
    // and spawns as many batches as the remaining count has fallen.
    tCarrier* copy = fCarrier({-1});
    tCargo& replay = copy->fCargo();
    const tCargoNetSyncPtr in(new tCargoNetSync(false));
    replay.fSetNetSync(in);
    replay.fAddRecord(fRecord(3, 2.0f));
    replay.fAddRecord(fRecord(2, 1.0f));
    replay.fSetDroppingEnabled(true);
    // The row exists and dropping is enabled, so the refusal comes from the component being a
    // copy's.
    replay.fDropCargo(0);
    EXPECT_FALSE(replay.fIsDropping());
    // The finished pair of index 0 lies before the live one of index 1. The next tick must discard
    // the first and begin the second.
    in->fRecord(0, 0);
    in->fRecord(1, 2);
    replay.fTick(0.1f);
    ASSERT_TRUE(replay.fIsDropping());
    EXPECT_EQ(replay.fCurrentCargo().mIndex, 1);
    ASSERT_EQ(in->fPairs().size(), 1u) << "the finished pair is dropped";
    // By time alone 5.0 seconds would cover both batches of the one-second row.
    replay.fTick(5.0f);
    EXPECT_TRUE(copy->mSpawnIndices.empty()) << "no time-driven batches on a peer";
    // The same index with units still left updates the pair in place: 2 to 1 asks for one batch,
    // and 1 to 0 below for the other. With one drop point a batch is one entry.
    in->fRecord(1, 1);
    replay.fTick(0.0f);
    EXPECT_EQ(copy->mSpawnIndices, std::vector<s32>{0});
    in->fRecord(1, 0);
    replay.fTick(0.0f);
    EXPECT_EQ(copy->mSpawnIndices, (std::vector<s32>{0, 1}));
    EXPECT_TRUE(replay.fDropFinished());
    EXPECT_EQ(in->fChildren().size(), 2u);
}

// Rows of a Cargo table as the game reads them. A unit count that no 32-bit number holds (the
// table compiler writes none for an integer column, a number column holds any float) refuses
// its row with a line that names it; a fraction truncates and the end of the range is read.
class CargoRows : public Ekr::Testing::tContentDepot
{
};

TEST_F(CargoRows, ACountNo32BitNumberHoldsRefusesItsRow)
{
    // Count is a number column here, which lets the table carry a fraction and values beyond the
    // 32-bit range. The first row truncates 7.9 to 7, the next two are refused and the last is
    // still read.
    fWriteTable("cargo.tabb", "[table Cargo]\n"
                              "row | Path:f | Count:n | Interval:n\n"
                              "Few | units/a.ekrml | 7.9 | 2\n"
                              "Huge | units/a.ekrml | 3e9 | 1\n"
                              "Under | units/a.ekrml | -3e9 | 1\n"
                              "Top | units/a.ekrml | 2147483520 | 1\n");
    const Ekr::tResourcePtr file = fQuery("cargo.tab");
    ASSERT_TRUE(file && fLoad(file));
    const Ekr::lip::tDataTable& table =
        *file->fFileAs<Ekr::lip::tDataTableFile>(Ekr::Rtti::FixedId::tDataTableFile)->fTable(0);
    // The capture has to exist before the rows are read, or their warnings would be missed.
    const Ekr::tLogCapture log;
    tCargoRecord record;
    ASSERT_TRUE(tCargoRecord::fFromRow(table, 0, record));
    EXPECT_EQ(record.mCount, 7);
    EXPECT_EQ(record.mInterval, 2.0f);
    for (const s32 row : {1, 2})
    {
        // The count of 5 is a marker: it must survive the refused read, which shows that a refused
        // row leaves the record's count alone. 3e9 lies above 2^31 - 1 and -3e9 below -2^31.
        tCargoRecord kept;
        kept.mCount = 5;
        EXPECT_FALSE(tCargoRecord::fFromRow(table, row, kept)) << row;
        EXPECT_EQ(kept.mCount, 5) << row;
    }
    // Floats just below 2^31 are 128 apart, so the next one up is 2^31 itself, which no longer
    // fits a signed 32-bit number.
    ASSERT_TRUE(tCargoRecord::fFromRow(table, 3, record));
    EXPECT_EQ(record.mCount, 2147483520) << "2^31 - 128, the largest float below 2^31";
    const std::string text = log.fText();
    for (const char* row : {"Cargo row 1 (Huge)", "Cargo row 2 (Under)"})
    {
        // The warning must name the row by number and by name, so that someone can find it in the
        // table.
        EXPECT_NE(text.find(std::string("Warning: cargo table ") + row + ": the unit count"),
                  std::string::npos)
            << text;
    }
    // A fraction that is cut off is accepted silently.
    EXPECT_EQ(text.find("(Few)"), std::string::npos) << text;
}
} // namespace Gav
