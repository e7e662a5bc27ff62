#pragma once

// A unit's path (script class "UnitPath"): the path-following state a walking, driving or flying
// unit owns. It keeps a short ring of upcoming path points, picks a branch with its own
// generator where a point has several next points (skipping closed waypoints), turns the two
// segments ahead into straight lines offset sideways by the unit's lane, tells the owner when a
// path starts, a point is reached or the path ends, and runs a sequence of paths one after the
// other (with waits, distance budgets and looping). It steers through the navigation mesh when
// the unit's AI asks for it; on a remote peer replicated values drive it instead. It never
// moves the entity: the movement code reads its targets, segments and facings.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "game/world/path/tNavPathFollower.hpp"
#include "game/world/path/tPathContext.hpp"

#include <memory>
#include <vector>

namespace Ekr
{
class tScriptVm;
struct tLogicEvent;
} // namespace Ekr

namespace Gav
{
class tUnitLogic;

using tPathEntityRef = Ekr::tRefCounterPtr<Ekr::tPathEntity>;

// One path of a unit path's sequence.
struct tPathSequenceEntry
{
    tPathEntityRef mPath;
    // Budget along the path; negative is unlimited.
    Ekr::f32 mDistance = -1.0f;
    Ekr::u8 mWaitAtEnd = 0;
    Ekr::u8 mWaitOnArrival = 0;
    Ekr::u8 mRandomLane = 1;
    Ekr::u8 mRefreshEveryFrame = 0;
    Ekr::u8 mUsePoint = 0;
    Ekr::Math::tVec3f mPoint{0.0f, 0.0f, 0.0f};
    Ekr::tStringPtr mName;
};

class tUnitPath : public Ekr::tRefCounter
{
public:
    static constexpr Ekr::s32 PATH_MODE_FOLLOW = 0;
    static constexpr Ekr::s32 PATH_MODE_STOP = 1;
    // The logic events a path sends its owner entity.
    static constexpr Ekr::u32 GAME_EVENT_FOLLOW_PATH = 8;
    static constexpr Ekr::u32 GAME_EVENT_REACHED_END_OF_PATH = 9;
    static constexpr Ekr::u32 GAME_EVENT_PATH_WAIT = 17;
    // Entity values and tags a path reads.
    static constexpr Ekr::s32 cEnumTeam = 1;
    static constexpr Ekr::s32 cEnumUnitType = 2;
    static constexpr Ekr::s32 cEnumPlayerId = 60;
    static constexpr Ekr::s32 cEnumPathNames = 61;
    static constexpr Ekr::s32 cEnumNavMeshWaypointControl = 79;
    static constexpr Ekr::u32 cTagLoop = 1u << 30;
    static constexpr Ekr::s32 cNoThrottle = 11;

    // Seeds the path's generator from the objective one (main thread).
    tUnitPath();
    ~tUnitPath() override;
    tUnitPath(const tUnitPath&) = delete;
    tUnitPath& operator=(const tUnitPath&) = delete;

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // Owner ---------------------------------------------------------------------------------

    // Stores the entity and its unit logic; a unit of navigation size class 1 to 3 hands the
    // navigator that class's agent size and its row's path speed (column 50).
    void fSetOwnerEntity(Ekr::tEntity* entity);
    Ekr::tEntity* fOwnerEntity() const noexcept { return mOwnerEntity; }
    tUnitLogic* fUnitLogic() const noexcept { return mUnitLogic; }
    // The navigator; tests and special units may hand in their own.
    tNavPathFollower& fNavigator() noexcept { return *mNavigator; }
    void fSetNavigator(std::unique_ptr<tNavPathFollower> navigator) { mNavigator = std::move(navigator); }

    // Settings ------------------------------------------------------------------------------

    // The ring holds n + 1 points (the newest kept when it shrinks).
    void fSetLookAhead(Ekr::u32 n);
    Ekr::u32 fRingSize() const noexcept { return mRingSize; }
    Ekr::f32 fDistanceTolerance() const noexcept { return mDistanceTolerance; }
    void fSetDistanceTolerance(Ekr::f32 tolerance) noexcept { mDistanceTolerance = tolerance; }
    Ekr::f32 fVerticalTolerance() const noexcept { return mVerticalTolerance; }
    void fSetVerticalTolerance(Ekr::f32 tolerance) noexcept { mVerticalTolerance = tolerance; }
    bool fLoopPaths() const noexcept { return mLoopPaths != 0; }
    void fSetLoopPaths(bool loop) noexcept { mLoopPaths = loop ? 1 : 0; }
    Ekr::s32 fPathMode() const noexcept { return mPathMode; }
    const Ekr::tStringPtr& fLastStartedPathName() const noexcept { return mLastStartedPathName; }
    void fSetLastStartedPathName(const Ekr::tStringPtr& name) { mLastStartedPathName = name; }
    Ekr::tRandom& fRandom() noexcept { return mRandom; }
    // The direction the character faces (towards what it aims at); the context tracks read it.
    const Ekr::Math::tVec3f& fFacing() const noexcept { return mFacing; }
    void fSetFacing(const Ekr::Math::tVec3f& facing) noexcept { mFacing = facing; }

    // Sequences -----------------------------------------------------------------------------

    // An entry for the point: no budget, no waits, a random lane, no refresh.
    void fAppendSegment(const tPathSequenceEntry& entry) { mSequence.push_back(entry); }
    void fAddPath(Ekr::tPathEntity* start);
    Ekr::u32 fSequenceCount() const noexcept { return static_cast<Ekr::u32>(mSequence.size()); }
    // Entry i of the sequence; null past the count.
    const tPathSequenceEntry* fSequenceEntry(Ekr::u32 i) const noexcept
    {
        return i < mSequence.size() ? &mSequence[i] : nullptr;
    }
    Ekr::s32 fSequenceIndex() const noexcept { return mSequenceIndex; }
    void fStartPathSequence();
    void fAdvancePathSequence();
    void fClearPathSequence();
    void fClearPath();
    void fWait();
    void fResume();
    void fStartNewPath(const Ekr::tStringPtr& name);
    void fAddSimpleVehiclePath(const Ekr::tStringPtr& name);
    void fStartSimplePointPath(const Ekr::Math::tVec3f& point, const Ekr::tStringPtr& name);
    void fRestartFromWaypoint(Ekr::tPathEntity* point);
    // The event came from this path.
    bool fSentEvent(const Ekr::tLogicEvent& event) const noexcept;

    // The ring ----------------------------------------------------------------------------

    Ekr::s32 fEnqueueWaypoint();
    Ekr::s32 fAdvanceWaypoint();
    // The head point (the one approached), null for an empty ring.
    Ekr::tPathEntity* fWaypoint() const noexcept { return fRingAt(0); }
    // Point i of the ring, 0 the head; null past the count.
    Ekr::tPathEntity* fRingAt(Ekr::u32 i) const noexcept;
    Ekr::u32 fRingCount() const noexcept { return mRingCount; }
    Ekr::tPathEntity* fPreviousWaypoint() const noexcept { return mPreviousWaypoint.fGetRawPtr(); }
    Ekr::tPathEntity* fLoopWaypoint() const noexcept { return mLoopWaypoint.fGetRawPtr(); }
    Ekr::tPathEntity* fPathStart() const noexcept { return mPathStart.fGetRawPtr(); }
    Ekr::s32 fPathType() const noexcept { return mPathType; }

    // The per-frame step: navigation, arrival, the next point or the end of the path.
    Ekr::s32 fUpdate(Ekr::f32 dt);

    // Geometry the movement code reads ------------------------------------------------------

    // The point target when one is used, else the end of the current segment.
    Ekr::Math::tVec3f fTargetPosition() const noexcept
    {
        return mUsePointTarget ? mPointTarget : mTargetPosition;
    }
    Ekr::f32 fDistanceToTarget() const;
    const Ekr::Math::tVec3f& fSegmentStart() const noexcept { return mSegmentStart; }
    const Ekr::Math::tVec3f& fSegmentDirection() const noexcept { return mSegmentDirection; }
    Ekr::f32 fSegmentLength() const noexcept { return mSegmentLength; }
    const Ekr::Math::tVec3f& fNextTargetPosition() const noexcept { return mNextTargetPosition; }
    const Ekr::Math::tVec3f& fNextSegmentDirection() const noexcept { return mNextSegmentDirection; }
    Ekr::f32 fNextSegmentLength() const noexcept { return mNextSegmentLength; }
    const Ekr::Math::tVec3f& fLaneOffset() const noexcept { return mLaneOffset; }
    bool fUsesPointTarget() const noexcept { return mUsePointTarget != 0; }
    const Ekr::Math::tVec3f& fPointTarget() const noexcept { return mPointTarget; }
    bool fBudgetExhausted() const noexcept { return mBudgetExhausted != 0; }
    // The mover went past the current target: the next update counts it as reached.
    void fSetPassedTarget() noexcept { mPassedTarget = 1; }
    // Sets the current segment directly (movement code and tests of it): from the start along
    // the unit direction for the length; no next segment.
    void fSetSegment(const Ekr::Math::tVec3f& start, const Ekr::Math::tVec3f& direction, Ekr::f32 length);
    // Makes a fixed point the target (until the next path starts).
    void fSetPointTarget(const Ekr::Math::tVec3f& point) noexcept
    {
        mPointTarget = point;
        mUsePointTarget = 1;
    }

    // Projects the position onto the current and the next segment; 1 on the current, 2 on the
    // next. The distance to the nearest point, that point, the point the look-ahead further on
    // and its fraction of its segment come back.
    Ekr::s32 fProjectOntoPath(const Ekr::Math::tVec3f& position, Ekr::f32 lookAhead, Ekr::f32& distance,
                              Ekr::Math::tVec3f& closest, Ekr::Math::tVec3f& ahead, Ekr::f32& fraction) const;
    // Kind 1 blends along the current segment, kind 2 along the next; any other kind gives the
    // head point's facing.
    Ekr::Math::tVec3f fFacingAlongPath(Ekr::s32 kind, Ekr::f32 t) const;
    // Distance-driven movement: advances along the segments.
    Ekr::s32 fProgressAlongSegments(Ekr::f32 distance, Ekr::Math::tVec3f& position,
                                    Ekr::Math::tVec3f& facing);
    Ekr::s32 fWalkNavCorridor(Ekr::Math::tVec3f& point, Ekr::f32 distance);
    void fNavSteerTarget(Ekr::Math::tVec3f& out) const;
    Ekr::f32 fNavThrottle(const Ekr::Math::tVec3f& a, const Ekr::Math::tVec3f& b) const;
    bool fHasNavCorridor() const;

    // Chase mode: a driver aims at a chased point instead of its look-ahead point, slowing as it
    // closes in. Without a point of its own the chase aims at the head point.
    void fStartChase(const Ekr::Math::tVec3f& point, Ekr::f32 keepDistance);
    void fSetChasePoint(const Ekr::Math::tVec3f& point) noexcept
    {
        mChasePoint = point;
        mHasChasePoint = 1;
    }
    void fStopChase() noexcept { mChaseMode = mHasChasePoint = 0; }
    bool fChaseMode() const noexcept { return mChaseMode != 0; }
    // The chased point, else the head point's position, else the owner's.
    Ekr::Math::tVec3f fChasePoint() const;
    // The share of the wanted speed kept from the position toward the aim point: the distance
    // over the distance kept, within 0 and 1 (1 when none is kept).
    Ekr::f32 fChaseSpeedFactor(const Ekr::Math::tVec3f& position,
                               const Ekr::Math::tVec3f& aim) const noexcept;

    // Network side --------------------------------------------------------------------------

    void fResetNetTarget(Ekr::u32 seed, bool driven);
    bool fNetDriven() const noexcept { return mNetDriven != 0; }
    // The replicated segment. A segment that starts where the last one ended extends the
    // trail a copy's unit walks (the waypoints its owner's unit moved on to, in order, up to
    // cNetTrailPoints of them); any other starts the trail again.
    void fSetNetSegment(const Ekr::Math::tVec3f& end, const Ekr::Math::tVec3f& start);
    // The replicated distance along the segment, as a record brings it: with the time since the
    // last record it gives the pace of the owner's unit along the trail, on which a copy's unit
    // is steered on while no further record comes (a stream that waits for a lost datagram holds
    // the records back, and a copy steered to the last one heard would stop and fall behind).
    void fSetNetProgress(Ekr::f32 progress) noexcept;
    static constexpr Ekr::f32 cNetReckonLimit = 2.0f;
    // The owner's unit's pace along the trail as the records gave it, metres a second, at most
    // the limit set (its unit's top speed: records a held stream lets go a few at a time, each
    // lot a little after the last, would tell a pace no unit goes; 0, the default: none).
    Ekr::f32 fNetPace() const noexcept { return mNetPace; }
    void fSetNetPaceLimit(Ekr::f32 limit) noexcept { mNetPaceLimit = limit; }
    // The pace the unit itself goes (a walking unit's run, a vehicle's speed on its road, metres
    // a second; 0, the default: not known). Records that come together tell no pace, yet each
    // was sent because the owner's unit went on: until a pace is measured the owner's unit is
    // reckoned on at this pace from the last record, and a measured pace is at most it (the lot a
    // held stream lets go after a pause, measured over the moment to the next lot, tells a pace
    // no walker goes).
    void fSetNetKnownPace(Ekr::f32 pace) noexcept { mNetPaceLimit = mNetKnownPace = pace; }
    // How far the owner's unit may have gone since its last record: at the pace the records
    // told, falling on as it fell between the last two measures (a unit slowing for a bend or the
    // end of its road) or rising on as it rose up to the known pace (a unit gathering speed; a
    // first pace, at the known pace), for cNetReckonLimit at most; at the known pace while none
    // is measured.
    Ekr::f32 fNetAllowance() const noexcept;
    // The owner's unit's speed now as the records tell, or the known pace while they told none
    // (0 once the reckoning has run out).
    Ekr::f32 fNetOwnerSpeed() const noexcept;
    // The farthest along the trail the owner's unit may be: the last record and the allowance,
    // not past the segment's end unless the progress is already there.
    Ekr::f32 fNetReachAlong() const;
    Ekr::f32 fNetProgress() const noexcept { return mNetProgress; }
    // The time since the last record, seconds (below 0 before the first).
    Ekr::f32 fNetRecordAge() const noexcept { return mNetRecordAge; }
    Ekr::f32 fNetSegmentLength() const noexcept { return mNetSegmentLength; }
    void fSetNetFacing(const Ekr::Math::tVec3f& facing) noexcept { mNetFacing = facing; }
    const Ekr::Math::tVec3f& fNetFacing() const noexcept { return mNetFacing; }
    void fSetNetThrottle(Ekr::s32 throttle) noexcept { mNetThrottle = throttle; }
    Ekr::s32 fNetThrottle() const noexcept { return mNetThrottle; }
    const Ekr::Math::tVec3f& fNetDirection() const noexcept { return mNetDirection; }
    const Ekr::Math::tVec3f& fNetStart() const noexcept { return mNetStart; }
    const Ekr::Math::tVec3f& fNetEnd() const noexcept { return mNetEnd; }
    // How far ahead of the replicated progress a copy's unit is steered: it walks on by itself
    // between its owner's records, up to where the owner's unit may be before it must send
    // again. 0 (the default) steers to the progress itself.
    void fSetNetLead(Ekr::f32 lead) noexcept { mNetLead = lead; }
    // How far the owner's unit goes before its progress is sent again: a copy's unit farther
    // than that behind where the records put the owner's is behind it.
    void fSetNetDrift(Ekr::f32 drift) noexcept { mNetDrift = drift; }
    Ekr::f32 fNetDrift() const noexcept { return mNetDrift; }
    // The point a copy's unit is steered to: on the replicated segment, the lead beyond the
    // replicated progress, but not past the segment's end (the next segment comes with the
    // owner's record of the waypoint) unless the progress is already there. The progress counts
    // from the segment's start along the trail (before the start, on the waypoints before it),
    // and a unit that is still behind on the trail is steered along it, at most
    // cNetTrailLookAhead beyond where it is, so that it keeps to its owner's way round a bend
    // rather than cutting across to the replicated segment.
    Ekr::Math::tVec3f fNetTargetPosition() const;
    static constexpr Ekr::u32 cNetTrailPoints = 8;
    static constexpr Ekr::f32 cNetTrailLookAhead = 6.0f;
    const std::vector<Ekr::Math::tVec3f>& fNetTrail() const noexcept { return mNetTrail; }
    // Distances along the trail from its first point: where a unit at the position is (its
    // foot on the trail's nearest leg), and where it is steered to
    // (the lead beyond the replicated progress, as fNetTargetPosition, without the look-ahead).
    Ekr::f32 fNetTrailPlace(const Ekr::Math::tVec3f& position) const;
    Ekr::f32 fNetTargetAlong() const;
    // Where the last record put the owner's unit along the trail (it is there or beyond).
    Ekr::f32 fNetRecordedAlong() const { return fNetStartAlong() + fNetProgressOnTrail(); }
    // The replicated progress as a distance along the trail from the segment's start. A record
    // gives the owner's place projected on the segment's direction; one short of the start (a
    // vehicle takes its next waypoint well before it reaches the one it heads for) lies on the
    // legs before it, which a bend turns from that direction: at 45 degrees 3 m before the start
    // projects to 2.12 m.
    Ekr::f32 fNetProgressOnTrail() const;
    // Where the owner's unit is along the trail as the records tell: the replicated progress and
    // what the unit went at its pace since, without the lead.
    Ekr::f32 fNetOwnerAlong() const;
    // How far a copy's unit at the position is behind where the records put its owner's, along
    // the trail (below 0 ahead of it).
    Ekr::f32 fNetBehind(const Ekr::Math::tVec3f& position) const
    {
        return fNetOwnerAlong() - fNetTrailPlace(position);
    }
    // The trail's point at a distance along it from its first point (before it and beyond its
    // last, on the line of its first and last leg).
    Ekr::Math::tVec3f fNetTrailPoint(Ekr::f32 along) const;
    // Before the first record of its owner's unit comes, a copy's unit (born with its owner's,
    // on the same path) walks its own path as the owner's does from the same start: to the
    // path's waypoint, then on to the next once within the distance tolerance of it or past it
    // (the waypoints' own places, not the copy's lane), along the one way on from each point
    // and from a path's end to the start of the sequence's next path (a generator's exit path
    // hands its units to their road), cNetUnrecordedPoints points at most. It stays at the last
    // of them: where ways part, at a path's end the unit waits at, or at the last point.
    // `walksOn` tells whether the target is a point the unit walks on from (it runs through
    // it) rather than the one it stays at. False once a record came, or with no waypoint.
    static constexpr Ekr::u32 cNetUnrecordedPoints = 6;
    bool fNetUnrecordedTarget(const Ekr::Math::tVec3f& position, Ekr::Math::tVec3f& target,
                              bool* walksOn = nullptr) const;
    // A copy's unit whose first steered frame finds its owner's records already there was born
    // after its owner's went on (its birth held back with them): where its owner's is along the
    // trail when the unit at the position is more than a drift behind it. A unit that has been
    // steered already is seen going and is not to be moved: asking is for its first frame only.
    bool fNetBornBehind(const Ekr::Math::tVec3f& position, Ekr::f32& along) const;

    // Path starts ---------------------------------------------------------------------------

    static constexpr Ekr::s32 cNoFilter = -2;
    // The start nearest the position on the horizontal plane among those whose name matches and
    // that pass the filters (cNoFilter, or a path type below 0, leaves a filter out); -1 none.
    static Ekr::s32 fFindPathStart(const Ekr::Math::tVec3f& position,
                                   const Ekr::tGrowableArray<Ekr::tPathEntity*>& starts,
                                   const Ekr::tStringPtr& name, Ekr::s32 unitTypeFilter,
                                   Ekr::s32 playerFilter, Ekr::s32 teamFilter, Ekr::s32 pathType);
    // An empty name, the start's name or the name of its PATH_NAMES value.
    static bool fPathNameMatches(const Ekr::tPathEntity& start, const Ekr::tStringPtr& name);

private:
    void fStartSequenceEntry();
    void fFillWaypointRing(bool completely);
    void fRefreshSegments(bool pickNewLane);
    bool fUseNavToWaypoint() const;
    void fUpdateNavigation(Ekr::f32 dt, bool& arrived);
    void fRequestNavPath();
    void fSendEvent(Ekr::u32 id);
    void fReachedWaypoint(Ekr::tPathEntity* point);
    void fPush(Ekr::tPathEntity* point);
    void fPopHead();
    void fDropNewest();
    const tPathSequenceEntry* fRunningEntry() const noexcept;
    tPathSequenceEntry* fRunningEntry() noexcept;
    Ekr::Math::tVec3f fOwnerPosition() const;
    // A copy's unit has passed the trail's first waypoints: they go (the replicated segment stays).
    void fTrimNetTrail();
    void fDropNetTrail(std::size_t points);
    // What a point `lead` beyond the owner's reckoned unit lies beyond the replicated progress
    // along the trail.
    Ekr::f32 fNetAheadAlong(Ekr::f32 lead) const noexcept;
    // The distance along the trail of the replicated segment's start, and its point's index.
    Ekr::f32 fNetStartAlong() const;
    std::size_t fNetStartPoint() const noexcept;
    // The least time a pace is measured over: records a held stream lets go come a lot after a
    // pause and a lot a moment later, and the second lot over the moment between would tell a
    // pace no unit goes (a walking unit's records come a third of a second apart, a truck's an
    // eighth).
    static constexpr Ekr::f32 cNetPaceSampleTime = 0.3f;
    // No pace measured yet, the unit's own known: the owner's is reckoned on at that.
    bool fNetReckonsKnownPace() const noexcept;
    // The owner's unit's speed a while after the end of the last pace's span.
    Ekr::f32 fNetSpeedAt(Ekr::f32 since) const noexcept;
    // The rate a first pace is taken to rise at (to the unit's own pace at once): how fast its
    // owner's unit went before it is not known, and it may be gathering speed from its start (a
    // truck's first pace, the mean over its first second, 1.4 m/s as it passed 4.5).
    static constexpr Ekr::f32 cNetGainAtOnce = 1e6f;
    // The trail's leg nearest the position, and (when asked) the distance along the trail of the
    // position's foot on it.
    std::size_t fNetTrailLeg(const Ekr::Math::tVec3f& position, Ekr::f32* along) const;

    Ekr::tEntity* mOwnerEntity = nullptr;
    tUnitLogic* mUnitLogic = nullptr;
    Ekr::u32 mRingSize = 2;
    std::vector<tPathEntityRef> mRingItems;
    Ekr::u32 mRingTail = 0;
    Ekr::u32 mRingHead = 0;
    Ekr::u32 mRingCount = 0;
    tPathEntityRef mPreviousWaypoint;
    std::vector<tPathSequenceEntry> mSequence;
    Ekr::s32 mSequenceIndex = -1;
    Ekr::u32 mLoopPaths = 0;
    Ekr::s32 mPathMode = PATH_MODE_STOP;
    Ekr::f32 mDistanceBudget = 0.0f;
    Ekr::u8 mHasDistanceBudget = 0;
    Ekr::u8 mBudgetExhausted = 1;
    Ekr::u8 mPassedTarget = 0;
    Ekr::u8 mUsePointTarget = 0;
    Ekr::f32 mSegmentProgress = 0.0f;
    Ekr::Math::tVec3f mPointTarget{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mPointTargetFacing{0.0f, 0.0f, 1.0f};
    Ekr::Math::tVec3f mTargetPosition{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mNextTargetPosition{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mSegmentStart{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mTargetFacing{0.0f, 0.0f, 1.0f};
    Ekr::Math::tVec3f mSegmentStartFacing{0.0f, 0.0f, 1.0f};
    Ekr::Math::tVec3f mNextTargetFacing{0.0f, 0.0f, 1.0f};
    Ekr::Math::tVec3f mSegmentDirection{0.0f, 0.0f, 1.0f};
    Ekr::Math::tVec3f mNextSegmentDirection{0.0f, 0.0f, 1.0f};
    Ekr::f32 mSegmentLength = 0.0f;
    Ekr::f32 mNextSegmentLength = 0.0f;
    Ekr::f32 mDistanceTolerance = 1.0f;
    Ekr::f32 mVerticalTolerance = 1e10f;
    Ekr::Math::tVec3f mLaneOffset{0.0f, 0.0f, 0.0f};
    Ekr::tRefCounterPtr<tPathContext> mContext;
    Ekr::tStringPtr mLastStartedPathName{""};
    tPathEntityRef mPathStart;
    Ekr::s32 mPathType = 0;
    tPathEntityRef mLoopWaypoint;
    Ekr::u8 mChaseMode = 0;
    Ekr::u8 mHasChasePoint = 0;
    Ekr::f32 mChaseKeepDistance = 0.0f;
    Ekr::Math::tVec3f mChasePoint{0.0f, 0.0f, 0.0f};
    Ekr::u32 mNetDriven = 0;
    Ekr::f32 mNetProgress = 0.0f;
    Ekr::f32 mNetLead = 0.0f;
    Ekr::f32 mNetDrift = 0.0f;
    Ekr::f32 mNetSegmentLength = 0.0f;
    Ekr::Math::tVec3f mNetDirection{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mNetEnd{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mNetStart{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mNetFacing{0.0f, 0.0f, 0.0f};
    std::vector<Ekr::Math::tVec3f> mNetTrail;
    // The trail's length that went (the legs its unit passed), the distance along it (counted
    // from where it began) at the last measure of the pace, the time since that measure, and the
    // pace.
    Ekr::f32 mNetTrailGone = 0.0f;
    Ekr::f32 mNetLastAlong = 0.0f;
    Ekr::f32 mNetSince = -1.0f;
    Ekr::f32 mNetPace = 0.0f;
    // The span the pace was measured over, how fast it fell or rose from the one before (m/s a
    // second, 0 when it did not), and what a rising pace may rise to.
    Ekr::f32 mNetPaceSpan = 0.0f;
    Ekr::f32 mNetSlowing = 0.0f;
    Ekr::f32 mNetGain = 0.0f;
    Ekr::f32 mNetGainTop = 0.0f;
    // What the pace of this frame's lot of records is measured from (the distance along the trail
    // at the measure before, the span since it, that measure's pace and span; a span of 0: the lot
    // measured none), and whether a record of this frame began the span since the last measure.
    struct tNetLot
    {
        Ekr::f32 mFrom = 0.0f;
        Ekr::f32 mSpan = 0.0f;
        Ekr::f32 mPace = 0.0f;
        Ekr::f32 mPaceSpan = 0.0f;
    };
    tNetLot mNetLot;
    Ekr::u8 mNetLotBegan = 0;
    // The time since the last record (-1 before the first).
    Ekr::f32 mNetRecordAge = -1.0f;
    Ekr::f32 mNetPaceLimit = 0.0f;
    Ekr::f32 mNetKnownPace = 0.0f;
    Ekr::s32 mNetThrottle = cNoThrottle;
    Ekr::tRandom mRandom{0};
    std::unique_ptr<tNavPathFollower> mNavigator;
    Ekr::u32 mNavPathFinding = 0;
    Ekr::Math::tVec3f mFacing{0.0f, 0.0f, 0.0f};
};

using tUnitPathPtr = Ekr::tRefCounterPtr<tUnitPath>;
} // namespace Gav
