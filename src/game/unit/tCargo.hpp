#pragma once

// What a carrier drops (script class "Cargo"): a list of cargo records, each naming a unit
// scene file, how many batches of it to drop, how often and how. A drop begins (by script, by
// the carrier's animation or at a drop waypoint) with the record of a cargo index; while
// dropping is enabled each batch spawns one unit at every drop point of that index (the
// carrier's children named "cargoDrop", six lists by their CARGO_INDEX value). The carrier's
// entity hears the drop's begin, every spawn and its end.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/unit/tCargoNetSync.hpp"

#include <functional>

namespace Ekr
{
class tEventContext;
class tScriptVm;
namespace lip
{
struct tDataTable;
}
} // namespace Ekr

namespace Gav
{
class tUnitLogic;

// One cargo entry, copied by value between the list and the drop in progress.
struct tCargoRecord
{
    Ekr::tFilePathPtr mPath;
    Ekr::s32 mCount = 0;
    Ekr::s32 mIndex = 0;
    Ekr::f32 mInterval = 1.0f;
    Ekr::u8 mStopCarrier = 0;
    Ekr::u8 mOneShot = 0;
    Ekr::tStringPtr mPathName;
    Ekr::u8 mAttach = 0;
    Ekr::tStringPtr mFocusName;
    Ekr::tStringPtr mSpawnAnimation;
    Ekr::u32 mSnapToGround = 0;
    Ekr::u32 mWaitForEndEvent = 0;
    Ekr::s32 mBatchesAtStart = 0;
    // The waypoint whose arrival started the drop; not counted.
    Ekr::tEntity* mTriggerWaypoint = nullptr;
    Ekr::tResourcePtr mScene;
    Ekr::u8 mFocusDone = 0;
    Ekr::u8 mAttachOption = 0;

    // The record of a row of the Cargo table (columns by position; missing ones read 0 or
    // empty) into `out`; false, with a warning and `out` unchanged, for a unit count that no
    // 32-bit number holds.
    static bool fFromRow(const Ekr::lip::tDataTable& table, Ekr::s32 row, tCargoRecord& out);
};

class tCargo : public Ekr::tRefCounter
{
public:
    // The logic events of a drop.
    static constexpr Ekr::u32 GAME_EVENT_CARGO_DROP_BEGIN = 33;
    static constexpr Ekr::u32 GAME_EVENT_CARGO_DROP_SPAWN = 34;
    static constexpr Ekr::u32 GAME_EVENT_CARGO_DROP_END = 35;
    static constexpr Ekr::u32 GAME_EVENT_CARGO_DROP_READY = 36;
    // Five indexed lists (CARGO_INDEX_1 to _5) and one for drop points without an index.
    static constexpr Ekr::u32 cDropPointLists = 6;
    static constexpr Ekr::s32 cUnindexed = 5;
    static constexpr Ekr::s32 cEnumCargoIndex = 22;
    static constexpr Ekr::s32 cEnumDropValue = 35;

    explicit tCargo(tUnitLogic* owner = nullptr) noexcept : mOwner(owner) {}
    ~tCargo() override;

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    tUnitLogic* fOwner() const noexcept { return mOwner; }
    void fAddRecord(const tCargoRecord& record) { mRecords.fPushBack(record); }
    void fAddCargo(const Ekr::tStringPtr& row);
    void fAddSimpleCargo(const Ekr::tStringPtr& unitRow, Ekr::s32 count, Ekr::f32 interval);
    void fClearCargo();
    // On a peer whose owner's cargo component is not the authority nothing happens: drops are
    // replayed from the replicated pairs. The authority records the drop it begins.
    void fDropCargo(Ekr::s32 index);
    void fBeginDrop(Ekr::s32 index);
    // On the authority the batches due come from the timer; on a peer from how far the
    // replicated remaining count has fallen (an idle peer begins the pending replicated drop).
    void fTick(Ekr::f32 dt);
    // The owner's cargo network component, handed over by the network code; none in a game
    // played here alone (this side is then the authority).
    void fSetNetSync(const tCargoNetSyncPtr& sync) { mNetSync = sync; }
    tCargoNetSync* fNetSync() const noexcept { return mNetSync.fGetRawPtr(); }
    bool fIsAuthority() const noexcept { return !mNetSync || mNetSync->fIsAuthority(); }
    void fCancelCargoDrop();
    const tCargoRecord& fCurrentCargo() const noexcept { return mCurrent; }
    tCargoRecord& fCurrentCargo() noexcept { return mCurrent; }
    Ekr::u32 fRecordCount() const noexcept { return mRecords.fCount(); }
    const tCargoRecord& fRecord(Ekr::u32 index) const noexcept { return mRecords[index]; }

    // A child named "cargoDrop" of the carrier, filed by its CARGO_INDEX value (5 without one).
    // An index outside 0 to 5 is ignored with a warning.
    void fAddDropPoint(Ekr::tEntity* entity);
    // The list of the index when it has points, else the unindexed list when that has points;
    // null for none.
    const Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tEntity>>* fDropPoints(Ekr::s32 index) const noexcept;
    void fReleaseSpawned() noexcept { mDropFinished = 0; }
    // The carrier leaves the level: no owner, no lists, nothing dropping.
    void fReset();

    bool fDroppingEnabled() const noexcept { return mDroppingEnabled != 0; }
    // Enabling also ends a wait for the end event; disabling pauses a drop without ending it.
    void fSetDroppingEnabled(bool on) noexcept;
    bool fHasEverDropped() const noexcept { return mHasEverDropped != 0; }
    bool fIsDropping() const noexcept { return mCurrent.mCount != 0; }
    bool fWaitingForEnd() const noexcept { return mWaitingForEnd != 0; }
    bool fDropFinished() const noexcept { return mDropFinished != 0; }
    // The smoke markers the unit's wave dropped on its path; the carrier reads them as drop
    // points. Held until the carrier leaves.
    void fAddDropMarker(Ekr::tRefCounter* marker)
    {
        mSmokeMarkers.fPushBack(Ekr::tRefCounterPtr<Ekr::tRefCounter>(marker));
    }
    Ekr::u32 fSmokeMarkerCount() const noexcept { return mSmokeMarkers.fCount(); }
    Ekr::tRefCounter* fSmokeMarker(Ekr::u32 index) const noexcept
    {
        return index < mSmokeMarkers.fCount() ? mSmokeMarkers[index].fGetRawPtr() : nullptr;
    }

private:
    // Spawns one unit of the current record at the drop point; null when the scene gives none.
    tUnitLogic* fSpawnAt(Ekr::tEntity& dropPoint);
    void fSendToOwner(Ekr::u32 id, Ekr::tEventContext* context);
    void fSendToDropPoints(Ekr::u32 id);
    void fSendSpawned(tUnitLogic& unit, Ekr::s32 batch);

    tUnitLogic* mOwner;
    tCargoNetSyncPtr mNetSync;
    Ekr::tGrowableArray<tCargoRecord> mRecords;
    Ekr::f32 mDropTimer = 0.0f;
    tCargoRecord mCurrent;
    Ekr::tGrowableArray<Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tEntity>>> mDropPoints;
    Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tRefCounter>> mSmokeMarkers;
    Ekr::u8 mDroppingEnabled = 0;
    Ekr::u8 mDropFinished = 0;
    Ekr::u8 mHasEverDropped = 0;
    Ekr::u8 mWaitingForEnd = 0;
};

using tCargoPtr = Ekr::tRefCounterPtr<tCargo>;
} // namespace Gav
