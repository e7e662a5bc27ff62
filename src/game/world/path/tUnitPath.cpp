/*
 * Leads a unit along linked path points. A sequence holds entries with a start point each;
 * starting one fills a small ring whose head is the current target, and the segment fields are
 * worked out from the ring and a lane offset. fUpdate tests for arrival, tells the unit, then
 * moves on through the ring, the next entry or the loop point before it reports the end. Handlers
 * called on the way may change the path, so the running entry is looked up again after them. A
 * net-driven path skips all that and reckons the owner's place from a trail of replicated
 * segments.
 */
#include "game/world/path/tUnitPath.hpp"

#include "engine/nav/mesh/tNavMeshSettings.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/world/path/tWaypointLogic.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tUnitPathServices.hpp"
#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <climits>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::s32;
using Ekr::tPathEntity;
using Ekr::u32;
using Ekr::Math::tVec3f;

namespace
{
// Lengths up to this count as zero, and it is the tolerance by which trail points are told apart.
constexpr f32 cDegenerate = 1e-6f;
constexpr s32 cUnitTypeAir = 4;
// The navigation size classes 1 to 3 take the agent of tier 0 to 2.
constexpr u32 cNavSizeClasses = 3;

// The vector over its length, or the fallback for a length within 1e-6 of 0.
tVec3f fPathDirectionOr(const tVec3f& v, const tVec3f& fallback, f32* length = nullptr)
{
    const f32 l = v.fLength();
    // The measured length is handed back even when the fallback direction is returned, so a caller
    // may get a unit direction together with a length of almost 0.
    if (length != nullptr)
    {
        *length = l;
    }
    return std::fabs(l) <= cDegenerate ? fallback : v / l;
}

tVec3f fPathLerp(const tVec3f& a, const tVec3f& b, f32 t)
{
    // t is not clamped: outside 0 to 1 the result runs on past a or b, so a caller that must stay
    // between them clamps first.
    return a + (b - a) * t;
}
} // namespace

tUnitPath::tUnitPath() : mContext(new tPathContext(this)), mNavigator(new tNavPathFollower())
{
    mRandom.fSetState(tUnitLogic::fDrawSeed());
    // Look-ahead 1 gives the ring two slots: the point walked to and the one after it. Until this
    // has run the ring has no slots and fPush drops what it is given.
    fSetLookAhead(1);
}

tUnitPath::~tUnitPath()
{
    // Whoever still holds the context after this finds no path in it instead of a dangling
    // pointer, and fIsFromPath then answers false.
    mContext->mPath = nullptr;
}

// Owner ---------------------------------------------------------------------------------------

void tUnitPath::fSetOwnerEntity(Ekr::tEntity* entity)
{
    mOwnerEntity = entity;
    mUnitLogic = tUnitLogic::fFromEntity(entity);
    if (mUnitLogic == nullptr)
    {
        return;
    }
    const u32 sizeClass = mUnitLogic->fNavMeshSize();
    // The range test also guards the subtraction below: class 0 would wrap round to a huge index.
    // A class out of range leaves the navigator's agent as it was.
    if (sizeClass >= 1 && sizeClass <= cNavSizeClasses)
    {
        const Ekr::tNavMeshTier& tier = Ekr::Pathfinding::fProjectNavMeshSettings().Tiers[sizeClass - 1];
        mNavigator->fSetAgent(tier.MaxAgentRadius, tier.MaxAgentHeight, mUnitLogic->fPathSpeedColumn());
    }
}

tVec3f tUnitPath::fOwnerPosition() const
{
    return mOwnerEntity != nullptr ? mOwnerEntity->fGetPosition() : tVec3f(0.0f, 0.0f, 0.0f);
}

f32 tUnitPath::fDistanceToTarget() const
{
    // Height counts in this distance, unlike in the arrival test of fUpdate, which checks the
    // horizontal distance and the height apart.
    return (mTargetPosition - fOwnerPosition()).fLength();
}

// Expects a direction of length 1, as the end is found by scaling it. Both targets are put on that
// end, so the blend between them in fProgressAlongSegments stays there and cannot carry the unit
// past it.
void tUnitPath::fSetSegment(const tVec3f& start, const tVec3f& direction, f32 length)
{
    mSegmentStart = start;
    mSegmentDirection = direction;
    mSegmentLength = length;
    mTargetPosition = mNextTargetPosition = start + direction * length;
}

// The ring -------------------------------------------------------------------------------------

void tUnitPath::fSetLookAhead(u32 n)
{
    mRingSize = n + 1;
    if (mRingSize == mRingItems.size())
    {
        return;
    }
    // When the ring shrinks, the newest points survive: of three points cut to two slots the last
    // two stay, so the head, and with it the current target, changes.
    const u32 keep = std::min(mRingCount, mRingSize);
    std::vector<tPathEntityRef> items(mRingSize);
    for (u32 i = 0; i < keep; ++i)
    {
        items[i] = tPathEntityRef(fRingAt(mRingCount - keep + i));
    }
    mRingItems.swap(items);
    mRingHead = 0;
    mRingCount = keep;
    // A ring that is full after the copy has its next free slot back at 0, which the remainder
    // gives.
    mRingTail = keep % mRingSize;
}

tPathEntity* tUnitPath::fRingAt(u32 i) const noexcept
{
    // Index 0 is the oldest point, the current target. The count is tested first, so an index past
    // the end gives null and a ring without slots is not divided by.
    return i < mRingCount ? mRingItems[(mRingHead + i) % mRingItems.size()].fGetRawPtr() : nullptr;
}

void tUnitPath::fPush(tPathEntity* point)
{
    if (point == nullptr || mRingItems.empty())
    {
        return;
    }
    // A full ring gives up its head, which is the point being walked to. fFillWaypointRing
    // therefore keeps a slot free when an entry starts.
    if (mRingCount == mRingItems.size())
    {
        fPopHead();
    }
    mRingItems[mRingTail] = tPathEntityRef(point);
    mRingTail = (mRingTail + 1) % mRingItems.size();
    ++mRingCount;
}

void tUnitPath::fPopHead()
{
    // The slot is emptied so that the ring lets go of its hold on the point. There must be a point
    // to pop: the unsigned count would wrap below 0.
    mRingItems[mRingHead] = tPathEntityRef();
    mRingHead = (mRingHead + 1) % mRingItems.size();
    --mRingCount;
}

void tUnitPath::fDropNewest()
{
    // The size is added before 1 is taken off to keep the unsigned sum from wrapping: with two
    // slots and the tail at 0, (0 + 2 - 1) % 2 gives slot 1.
    mRingTail = (mRingTail + static_cast<u32>(mRingItems.size()) - 1) % mRingItems.size();
    mRingItems[mRingTail] = tPathEntityRef();
    --mRingCount;
}

namespace
{
// The points a point leads on to that are open (a waypoint closed to units is not).
void fOpenWaysOn(const tPathEntity& point, Ekr::tGrowableArray<tPathEntity*>& out)
{
    for (u32 i = 0; i < point.fNextPointCount(); ++i)
    {
        tPathEntity* next = point.fNextPoint(i);
        const tWaypointLogic* waypoint = tWaypointLogic::fFromEntity(next);
        if (next != nullptr && (waypoint == nullptr || waypoint->fAccessible() != 0))
        {
            out.fPushBack(next);
        }
    }
}
} // namespace

// Queues one point after the newest and returns 1, or returns 0 when the ring is empty or no way
// leads on. The 0 at a dead end is what lets the ring run down, by which fAdvanceWaypoint knows
// that the path is over.
s32 tUnitPath::fEnqueueWaypoint()
{
    if (mRingCount == 0)
    {
        return 0;
    }
    // A queued look-ahead point that closed since takes the newest point with it.
    for (u32 i = mRingCount - 1; i >= 1; --i)
    {
        // Index 0 is not tested: a head that closes while the unit walks to it stays the target.
        const tWaypointLogic* waypoint = tWaypointLogic::fFromEntity(fRingAt(i));
        if (waypoint != nullptr && waypoint->fAccessible() == 0 && mRingCount > 1)
        {
            fDropNewest();
        }
    }
    tPathEntity* newest = fRingAt(mRingCount - 1);
    Ekr::tGrowableArray<tPathEntity*> candidates;
    fOpenWaysOn(*newest, candidates);
    tPathEntity* chosen = nullptr;
    if (candidates.fCount() > 0)
    {
        // The draw counts from 1 and is shifted to an index: with three open ways, 1 to 3 become 0
        // to 2.
        chosen = candidates[static_cast<u32>(mRandom.fInt(1, static_cast<s32>(candidates.fCount())) - 1)];
    }
    else if (newest->fNextPointCount() > 0)
    {
        // Every way on is closed: back to the point this one hangs below.
        chosen = fLogicCast<tPathEntity>(newest->fParent());
    }
    if (chosen == nullptr)
    {
        return 0;
    }
    fPush(chosen);
    // The latest tagged point is remembered, since fAdvanceWaypoint restarts from it once neither
    // the ring nor the sequence leads on.
    if (chosen->fHasAnyGameTag(cTagLoop) && chosen != mLoopWaypoint.fGetRawPtr())
    {
        mLoopWaypoint = tPathEntityRef(chosen);
    }
    return 1;
}

void tUnitPath::fFillWaypointRing(bool completely)
{
    // Signed on purpose: for a full ring the count of calls below may be -1, which runs the loop
    // zero times where an unsigned value would wrap.
    const s32 missing = static_cast<s32>(mRingSize) - static_cast<s32>(mRingCount);
    // An incomplete fill leaves one slot for the point that fAdvanceWaypoint queues before it pops
    // the head. With two slots and the start point queued, one is missing and no call is made;
    // filling it here would make that later push throw out the current target.
    const s32 calls = completely ? missing : missing - 1;
    for (s32 i = 0; i < calls; ++i)
    {
        fEnqueueWaypoint();
    }
    fRefreshSegments(false);
}

// Works out both segments afresh from the matrices of the queued points, so a point that has moved
// is followed on the next call. A new lane is drawn just when asked for, as fStartSequenceEntry
// does, which keeps the unit in one lane over all points of an entry.
void tUnitPath::fRefreshSegments(bool pickNewLane)
{
    if (mRingCount == 0)
    {
        return;
    }
    if (pickNewLane)
    {
        const tPathSequenceEntry* entry = fRunningEntry();
        if (entry != nullptr && entry->mRandomLane == 0)
        {
            mLaneOffset = tVec3f(0.0f, 0.0f, 0.0f);
        }
        else if (mUnitLogic != nullptr && mUnitLogic->fUnitType() == cUnitTypeAir)
        {
            // The draws are stored one by one because the order in which call arguments are
            // evaluated is not fixed, and a seed must give the same offset each time.
            const f32 x = mRandom.fFloatMinusOneToOne();
            const f32 y = mRandom.fFloatMinusOneToOne();
            const f32 z = mRandom.fFloatMinusOneToOne();
            mLaneOffset = tVec3f(x, y, z);
        }
        else
        {
            const f32 h = mRandom.fFloatMinusOneToOne();
            const f32 f = mRandom.fFloatMinusOneToOne();
            // The drawn pair is brought to length 1, so a ground unit's offset lies on a circle
            // round the point and not inside it. A draw of almost no length gives no offset.
            mLaneOffset = fPathDirectionOr(tVec3f(f, 0.0f, h), tVec3f(0.0f, 0.0f, 0.0f));
        }
    }
    const Ekr::Math::tMat3f& head = fRingAt(0)->fGetMatrix();
    // The offset is in the point's own space: its matrix carries it into the world, so the lane
    // turns with the point and widens with any scale in the matrix.
    mTargetPosition = head.fXformPoint(mLaneOffset);
    mTargetFacing = head.fZAxis();
    // Without a previous waypoint the segment start stays as fStartSequenceEntry set it, at the
    // owner's position.
    if (mPreviousWaypoint)
    {
        const Ekr::Math::tMat3f& previous = mPreviousWaypoint->fGetMatrix();
        mSegmentStart = previous.fXformPoint(mLaneOffset);
        mSegmentStartFacing = previous.fZAxis();
    }
    const tVec3f d = mTargetPosition - mSegmentStart;
    if (mHasDistanceBudget != 0 && mBudgetExhausted != 0)
    {
        // The cut length stays.
        mSegmentDirection = fPathDirectionOr(d, tVec3f(0.0f, 1.0f, 0.0f));
        // The target goes back to where the distance ran out; otherwise a refresh would move it on
        // to the path point itself.
        mTargetPosition = mSegmentStart + mSegmentDirection * mSegmentLength;
    }
    else
    {
        mSegmentDirection = fPathDirectionOr(d, tVec3f(0.0f, 1.0f, 0.0f), &mSegmentLength);
    }
    // With one point queued both targets coincide. The next segment's direction and length keep
    // their old values, so fProjectOntoPath must not read them below two points, and it tests for
    // that.
    if (mRingCount < 2)
    {
        mNextTargetPosition = mTargetPosition;
        mNextTargetFacing = mTargetFacing;
        return;
    }
    const Ekr::Math::tMat3f& next = fRingAt(1)->fGetMatrix();
    mNextTargetPosition = next.fXformPoint(mLaneOffset);
    mNextTargetFacing = next.fZAxis();
    mNextSegmentDirection = fPathDirectionOr(mNextTargetPosition - mTargetPosition, tVec3f(0.0f, 0.0f, 1.0f),
                                             &mNextSegmentLength);
}

// Navigation ------------------------------------------------------------------------------------

bool tUnitPath::fUseNavToWaypoint() const
{
    // A head that carries no control value falls back to 0 and so uses navigation; a value other
    // than 0 asks for the straight line.
    return mNavPathFinding != 0 && mRingCount > 0 &&
           fRingAt(0)->fQueryEnumValue(cEnumNavMeshWaypointControl, 0) == 0;
}

void tUnitPath::fRequestNavPath()
{
    const u32 status = mNavigator->fRequestPath(fTargetPosition(), fOwnerPosition());
    // The unit is told of each request that fails. As fUpdateNavigation makes a request per
    // update, a goal that stays out of reach can be reported frame after frame.
    if ((status == tNavPathFollower::cRequestNoGoal || status == tNavPathFollower::cRequestFailed) &&
        mUnitLogic != nullptr)
    {
        mUnitLogic->fOnPathFailure(1);
    }
}

// The switch and the request come before the navigator's update, so that it judges arrival by the
// present target and not by the one before.
void tUnitPath::fUpdateNavigation(f32 dt, bool& arrived)
{
    mNavigator->fSetPathFinding(fUseNavToWaypoint());
    fRequestNavPath();
    mNavigator->fUpdate(dt, fOwnerPosition(), arrived);
}

bool tUnitPath::fHasNavCorridor() const
{
    return mNavigator->fHasCorridor();
}

// Without a steering point from the navigator the unit heads straight for the target.
void tUnitPath::fNavSteerTarget(tVec3f& out) const
{
    if (!mNavigator->fSteerTarget(fOwnerPosition(), out))
    {
        out = fTargetPosition();
    }
}

f32 tUnitPath::fNavThrottle(const tVec3f& a, const tVec3f& b) const
{
    f32 value = 0.0f;
    if (mNavigator->fThrottle(a, value))
    {
        return value;
    }
    const f32 dx = a.x - b.x;
    const f32 dz = a.z - b.z;
    // Without a throttle from the navigator the squared horizontal distance serves, capped at 1:
    // 0.5 apart gives 0.25, and less than 0.1 apart gives 0, so the unit comes to rest and does
    // not creep.
    const f32 squared = std::min(dx * dx + dz * dz, 1.0f);
    return squared < 0.01f ? 0.0f : squared;
}

s32 tUnitPath::fWalkNavCorridor(tVec3f& point, f32 distance)
{
    // The point is written just when there is a corridor and a corner to walk to. Otherwise it
    // keeps the caller's value, which for fProgressAlongSegments is the place on the straight
    // segment.
    if (!mNavigator->fHasCorridor())
    {
        return 0;
    }
    const tVec3f position = fOwnerPosition();
    while (distance > 0.0f)
    {
        tVec3f corner;
        if (!mNavigator->fCurrentCorner(corner))
        {
            break;
        }
        const tVec3f v = corner - position;
        const f32 a = v.fLength();
        const f32 step = std::min(distance, a);
        point = a > cDegenerate ? position + v / a * step : corner;
        if (const s32 done = mNavigator->fCornerDone(point, 1))
        {
            return done;
        }
        if (mNavigator->fCornerValid(point, 1) == 0)
        {
            break;
        }
        mNavigator->fNextCorner();
        distance -= step;
        // A corner at the unit's own place uses up no distance, so without this exit the loop
        // could go on with nothing to end it.
        if (step <= 0.0f)
        {
            break;
        }
    }
    return 0;
}

// Sequences -------------------------------------------------------------------------------------

const tPathSequenceEntry* tUnitPath::fRunningEntry() const noexcept
{
    // Index -1 stands for no running entry. The pointer leads into the vector: adding to the
    // sequence or clearing it may leave it dangling, so it must not be kept across calls that run
    // handlers.
    return mSequenceIndex >= 0 && static_cast<size_t>(mSequenceIndex) < mSequence.size()
               ? &mSequence[static_cast<size_t>(mSequenceIndex)]
               : nullptr;
}

tPathSequenceEntry* tUnitPath::fRunningEntry() noexcept
{
    return const_cast<tPathSequenceEntry*>(static_cast<const tUnitPath*>(this)->fRunningEntry());
}

void tUnitPath::fAddPath(tPathEntity* start)
{
    if (start != nullptr)
    {
        tPathSequenceEntry entry;
        entry.mPath = tPathEntityRef(start);
        mSequence.push_back(entry);
    }
}

void tUnitPath::fSendEvent(u32 id)
{
    if (mOwnerEntity != nullptr)
    {
        // The handler runs before this returns and may wait, resume or restart the path, so
        // callers set their state first and look it up again afterwards.
        mOwnerEntity->fHandleLogicEvent(Ekr::tLogicEvent(id, mContext.fGetRawPtr()));
    }
}

void tUnitPath::fReachedWaypoint(tPathEntity* point)
{
    // Set before the call, because the handler reads the point from the context as well as from
    // its argument.
    mContext->mWaypoint = point;
    if (mUnitLogic != nullptr)
    {
        mUnitLogic->fOnWaypointReached(point, mContext.fGetRawPtr());
    }
}

void tUnitPath::fStartSequenceEntry()
{
    const tPathSequenceEntry* running = fRunningEntry();
    if (running == nullptr)
    {
        return;
    }
    // A copy: the handlers told below may change the sequence.
    const tPathSequenceEntry entry = *running;
    tPathEntity* start = entry.mPath.fGetRawPtr();
    // Empties the ring, drops the previous waypoint and lifts the used-up mark of the last budget.
    // With no previous waypoint, the refreshes below keep the segment start set here.
    fClearPath();
    mUsePointTarget = 0;
    if (entry.mUsePoint != 0)
    {
        mUsePointTarget = 1;
        mPointTarget = entry.mPoint;
    }
    // A null start is not queued. The ring then stays empty, and the next fUpdate reports the end
    // of the path.
    fPush(start);
    if (start != nullptr)
    {
        mLastStartedPathName = start->fGetNameStr();
    }
    // A name given with the entry wins over the start point's own name.
    if (!entry.mName.fEmpty())
    {
        mLastStartedPathName = entry.mName;
    }
    mSegmentStart = fOwnerPosition();
    mSegmentStartFacing =
        mOwnerEntity != nullptr ? mOwnerEntity->fGetMatrix().fZAxis() : tVec3f(0.0f, 0.0f, 1.0f);
    mPathStart = tPathEntityRef(start);
    const tWaypointLogic* waypoint = tWaypointLogic::fFromEntity(start);
    mPathType = waypoint != nullptr ? waypoint->fPathType() : 0;
    if (start != nullptr && start->fHasAnyGameTag(cTagLoop))
    {
        mLoopWaypoint = tPathEntityRef(start);
    }
    // The lane is drawn here, once for the entry. The refreshes that follow keep it.
    fRefreshSegments(true);
    fFillWaypointRing(false);
    if (mRingCount > 0)
    {
        // The start takes the first point's height, so an owner standing higher or lower does not
        // tilt the first segment. Direction and length hang on the start, hence the second
        // refresh.
        mSegmentStart.y = fRingAt(0)->fGetPosition().y;
    }
    fRefreshSegments(false);
    mNavigator->fSetPathFinding(fUseNavToWaypoint());
    fRequestNavPath();
    // A negative distance means no limit, while 0 is a real one. An entry that aims at a point of
    // its own takes no budget.
    if (entry.mUsePoint == 0 && entry.mDistance >= 0.0f)
    {
        mDistanceBudget = entry.mDistance;
        mHasDistanceBudget = 1;
    }
    else
    {
        mHasDistanceBudget = 0;
    }
    // Set before the event goes out: fWait acts just in follow mode, so a handler could not halt
    // the path otherwise.
    mPathMode = PATH_MODE_FOLLOW;
    mContext->mWaypoint = start;
    fSendEvent(GAME_EVENT_FOLLOW_PATH);
    // The start point is told as reached at once, before the unit gets there. fUpdate tells it
    // again on arrival.
    fReachedWaypoint(start);
}

void tUnitPath::fStartPathSequence()
{
    if (!mSequence.empty())
    {
        mSequenceIndex = 0;
        fStartSequenceEntry();
    }
    else
    {
        // The mode is left alone: a path that was in follow mode reports its end in the next
        // fUpdate.
        mSequenceIndex = -1;
        fClearPath();
    }
}

void tUnitPath::fAdvancePathSequence()
{
    // Stops at the last entry even when the paths loop; the wrap to the first is made in
    // fAdvanceWaypoint. A net-driven path does not move on by itself.
    if (mNetDriven == 0 && mSequenceIndex >= 0 && static_cast<size_t>(mSequenceIndex) + 1 < mSequence.size())
    {
        ++mSequenceIndex;
        fStartSequenceEntry();
    }
}

void tUnitPath::fClearPathSequence()
{
    // The ring and the index stay. With no entry left to run, a path in follow mode ends at its
    // next fUpdate.
    mSequence.clear();
}

void tUnitPath::fClearPath()
{
    for (tPathEntityRef& item : mRingItems)
    {
        item = tPathEntityRef();
    }
    mRingHead = mRingTail = mRingCount = 0;
    mPreviousWaypoint = tPathEntityRef();
    mLoopWaypoint = tPathEntityRef();
    mBudgetExhausted = 0;
}

void tUnitPath::fWait()
{
    // A path that already stands still sends no second wait event.
    if (mPathMode == PATH_MODE_FOLLOW)
    {
        mPathMode = PATH_MODE_STOP;
        fSendEvent(GAME_EVENT_PATH_WAIT);
    }
}

void tUnitPath::fResume()
{
    if (fRunningEntry() == nullptr)
    {
        return;
    }
    // The wait at the end is lifted from all entries and not just the running one, so after a
    // resume the unit walks the rest of the sequence without halting between entries.
    for (tPathSequenceEntry& entry : mSequence)
    {
        entry.mWaitAtEnd = 0;
    }
    mPathMode = PATH_MODE_FOLLOW;
    mUsePointTarget = 0;
    fSendEvent(GAME_EVENT_FOLLOW_PATH);
}

void tUnitPath::fStartNewPath(const Ekr::tStringPtr& name)
{
    fClearPath();
    fClearPathSequence();
    fAddSimpleVehiclePath(name);
    // Looping is switched off before the start, so the new path runs once unless its points carry
    // the loop tag. When no start matches the name the sequence is empty and the unit is left
    // without a path.
    mLoopPaths = 0;
    fStartPathSequence();
}

void tUnitPath::fAddSimpleVehiclePath(const Ekr::tStringPtr& name)
{
    tLevelLogic* level = tLevelLogic::fCurrent();
    if (level == nullptr)
    {
        return;
    }
    Ekr::tGrowableArray<tPathEntity*> starts;
    for (u32 i = 0; i < level->fPathStartCount(tLevelLogic::cPathStart); ++i)
    {
        starts.fPushBack(level->fPathStart(tLevelLogic::cPathStart, i));
    }
    const s32 index = fFindPathStart(fOwnerPosition(), starts, name, -1, cNoFilter, cNoFilter, -1);
    if (index < 0)
    {
        return;
    }
    fAddPath(starts[static_cast<u32>(index)]);
    // The starts were copied in the level's order, so the index found among them also fits the
    // level's own query.
    if (!level->fPathStartFlagged(static_cast<u32>(index)) && mUnitLogic != nullptr)
    {
        mUnitLogic->fSetPathStartFlag(1);
    }
}

void tUnitPath::fStartSimplePointPath(const tVec3f& point, const Ekr::tStringPtr& name)
{
    tLevelLogic* level = tLevelLogic::fCurrent();
    // Leaves before the sequence is cleared, so on a level without path starts the present path
    // goes on.
    if (level == nullptr || level->fPathStartCount(tLevelLogic::cPathStart) == 0)
    {
        return;
    }
    fClearPathSequence();
    tPathSequenceEntry entry;
    // The level's first path start just gives the ring a point, without which fUpdate would take
    // the path for ended. The unit heads for the entry's point.
    entry.mPath = tPathEntityRef(level->fPathStart(tLevelLogic::cPathStart, 0));
    entry.mUsePoint = 1;
    entry.mPoint = point;
    entry.mName = name;
    mSequence.push_back(entry);
    fStartPathSequence();
}

void tUnitPath::fRestartFromWaypoint(tPathEntity* point)
{
    // Held: clearing the sequence may drop the last count on the point.
    const tPathEntityRef held(point);
    // One entry with default settings replaces the whole sequence, so the waits and distances of
    // the old entries do not come back on the loop.
    fClearPathSequence();
    fAddPath(point);
    fStartPathSequence();
}

bool tUnitPath::fSentEvent(const Ekr::tLogicEvent& event) const noexcept
{
    const tPathContext* context = event.fContextAs<tPathContext>();
    // Other units' paths send contexts of the same class, so the path itself has to match too.
    return context != nullptr && context->mPath == this;
}

// The per-frame step ------------------------------------------------------------------------------

s32 tUnitPath::fAdvanceWaypoint()
{
    // Once the distance is used up no point is queued any more, so the ring runs down and the
    // entry ends.
    if (mBudgetExhausted == 0)
    {
        fEnqueueWaypoint();
        fFillWaypointRing(true);
    }
    // One point left after queueing means that nothing leads on. The next entry comes first, or
    // the first again when looping, then the remembered loop point; a result of 0 tells fUpdate
    // that the path is over.
    if (mRingCount <= 1)
    {
        const tPathSequenceEntry* running = fRunningEntry();
        const bool more = running != nullptr && static_cast<size_t>(mSequenceIndex) + 1 < mSequence.size();
        if (more || (mLoopPaths != 0 && !mSequence.empty()))
        {
            // Read before the next entry starts, as the events sent there may change the sequence
            // under the pointer.
            const bool waitAtEnd = running != nullptr && running->mWaitAtEnd != 0;
            // When looping with three entries, index 2 goes to (2 + 1) % 3 = 0, and a single entry
            // follows itself.
            mSequenceIndex = mLoopPaths != 0 ? (mSequenceIndex + 1) % static_cast<s32>(mSequence.size())
                                             : mSequenceIndex + 1;
            fStartSequenceEntry();
            if (waitAtEnd)
            {
                // The next entry is started and then halted, in that order: fResume needs a
                // running entry, and this way it sets off along the new one.
                mPathMode = PATH_MODE_STOP;
                fSendEvent(GAME_EVENT_PATH_WAIT);
            }
            return 1;
        }
        if (mLoopWaypoint)
        {
            fRestartFromWaypoint(mLoopWaypoint.fGetRawPtr());
            return 1;
        }
        return 0;
    }
    const bool hadPrevious = static_cast<bool>(mPreviousWaypoint);
    mPreviousWaypoint = tPathEntityRef(fRingAt(0));
    fPopHead();
    if (hadPrevious)
    {
        // What was walked beyond the old segment counts on the new one: progress 12 on a length of
        // 10 leaves 2. This has to come before the refresh, which overwrites the length.
        mSegmentProgress = std::max(mSegmentProgress - mSegmentLength, 0.0f);
    }
    fRefreshSegments(false);
    if (mHasDistanceBudget != 0)
    {
        // The budget is charged per segment as it begins, and the way to the start point is free.
        // With 25 to go and segments of 10, it falls to 15 and then 5, and the third segment is
        // cut to 5 with the target set there.
        if (mSegmentLength >= mDistanceBudget)
        {
            mSegmentLength = mDistanceBudget;
            mBudgetExhausted = 1;
            mTargetPosition = mPointTarget = mSegmentStart + mSegmentDirection * mDistanceBudget;
            mUsePointTarget = 1;
        }
        else
        {
            mDistanceBudget -= mSegmentLength;
        }
    }
    // Asked for last, when the target has its final place, cut or not.
    mNavigator->fSetPathFinding(fUseNavToWaypoint());
    fRequestNavPath();
    return 1;
}

s32 tUnitPath::fUpdate(f32 dt)
{
    if (mNetDriven != 0)
    {
        // A negative clock means that no record has come yet, and it stays that way until
        // fSetNetProgress starts it.
        mNetSince = mNetSince >= 0.0f ? mNetSince + dt : mNetSince;
        mNetRecordAge = mNetRecordAge >= 0.0f ? mNetRecordAge + dt : mNetRecordAge;
        // Once time has passed, the next record opens a new lot. Records that come between two
        // updates share one.
        mNetLotBegan = dt > 0.0f ? 0 : mNetLotBegan;
        fTrimNetTrail();
        return 0;
    }
    const tPathSequenceEntry* entry = fRunningEntry();
    if (mRingCount == 0 || entry == nullptr)
    {
        // A stopped path has nothing to report, so the end is told once and not in each frame.
        if (mPathMode == PATH_MODE_STOP)
        {
            return 0;
        }
        mPathMode = PATH_MODE_STOP;
        if (mUnitLogic != nullptr)
        {
            mUnitLogic->fFireLevelEvent(tUnitLogic::cLevelEventReachedEndOfPath);
        }
        // The level event's handler may have started another path. The end event goes out just if
        // there is still nothing to walk.
        if (mPathMode == PATH_MODE_STOP && (fRunningEntry() == nullptr || mRingCount == 0))
        {
            fSendEvent(GAME_EVENT_REACHED_END_OF_PATH);
        }
        return 0;
    }

    bool arrived = false;
    fUpdateNavigation(dt, arrived);
    const tVec3f target = fTargetPosition();
    const tVec3f position = fOwnerPosition();
    const f32 dx = target.x - position.x;
    const f32 dz = target.z - position.z;
    const bool close = std::sqrt(dx * dx + dz * dz) < mDistanceTolerance &&
                       std::fabs(target.y - position.y) < mVerticalTolerance;
    // The navigator's word counts in either mode, while passing the target or being close to it
    // counts only in follow mode.
    const bool reached = arrived || (mPathMode == PATH_MODE_FOLLOW && (mPassedTarget != 0 || close));
    if (!reached)
    {
        // For path points that move: the segment and the request follow them between arrivals.
        if (entry->mRefreshEveryFrame != 0)
        {
            fRefreshSegments(false);
            fRequestNavPath();
        }
        return 0;
    }

    // Cleared before the unit is told, so that one pass over the target counts as one arrival.
    mPassedTarget = 0;
    fReachedWaypoint(fRingAt(0));
    // The handler just called may have changed or cleared the sequence.
    entry = fRunningEntry();
    if (entry == nullptr)
    {
        return 0;
    }
    if (mUsePointTarget != 0 && entry->mWaitAtEnd != 0)
    {
        mPathMode = PATH_MODE_STOP;
        fSendEvent(GAME_EVENT_PATH_WAIT);
        return 0;
    }
    // The handler halted the path. The head is kept, so after a resume the same point is tested,
    // and told, again.
    if (mPathMode == PATH_MODE_STOP)
    {
        return 0;
    }
    if (entry->mWaitOnArrival != 0)
    {
        // The flag is used up here, so the entry halts at its first arrival and not at later ones.
        // Unlike the waits above this one goes on to advance, which readies the next target while
        // the unit stands.
        fRunningEntry()->mWaitOnArrival = 0;
        mPathMode = PATH_MODE_STOP;
        fSendEvent(GAME_EVENT_PATH_WAIT);
    }
    if (const s32 result = fAdvanceWaypoint())
    {
        return result;
    }
    // Index -1 and the stop are set before the handlers run, so that they see a finished path.
    mSequenceIndex = -1;
    mPathMode = PATH_MODE_STOP;
    if (mUnitLogic != nullptr)
    {
        mUnitLogic->fFireLevelEvent(tUnitLogic::cLevelEventReachedEndOfPath);
    }
    // A handler that started a new sequence has set the index to 0 or above, and then no end is
    // sent.
    if (mSequenceIndex == -1)
    {
        fSendEvent(GAME_EVENT_REACHED_END_OF_PATH);
    }
    return 0;
}

// Movement queries ------------------------------------------------------------------------------

void tUnitPath::fStartChase(const tVec3f& point, f32 keepDistance)
{
    mChaseMode = 1;
    mChaseKeepDistance = keepDistance;
    fSetChasePoint(point);
}

tVec3f tUnitPath::fChasePoint() const
{
    // Without a chase point the current path point serves, and without that the owner's own
    // position, so the chase leads nowhere.
    if (mHasChasePoint != 0)
    {
        return mChasePoint;
    }
    const tPathEntity* head = fWaypoint();
    return head != nullptr ? head->fGetPosition() : fOwnerPosition();
}

f32 tUnitPath::fChaseSpeedFactor(const tVec3f& position, const tVec3f& aim) const noexcept
{
    // With no distance to keep the unit goes at full speed, and the division below is avoided. For
    // a distance of 4, an aim 1 away gives 0.25 and one 10 away gives 1.
    if (!(mChaseKeepDistance > 0.0f))
    {
        return 1.0f;
    }
    return std::clamp((aim - position).fLength() / mChaseKeepDistance, 0.0f, 1.0f);
}

// Finds the nearest place on the two segments and a point lookAhead further on. The result, 1 for
// the current segment and 2 for the next, tells where that point lies, and fraction how far along
// it. On two segments of 10 with the unit at 8 and a look-ahead of 5, 8 + 5 - 10 = 3 gives result
// 2 and fraction 0.3.
s32 tUnitPath::fProjectOntoPath(const tVec3f& position, f32 lookAhead, f32& distance, tVec3f& closest,
                                tVec3f& ahead, f32& fraction) const
{
    const auto fOver = [](f32 a, f32 length) { return length > 0.0f ? a / length : 0.0f; };
    const f32 tA = (position - mSegmentStart).fDot(mSegmentDirection);
    const f32 cA = std::clamp(tA, 0.0f, mSegmentLength);
    const tVec3f a = mSegmentStart + mSegmentDirection * cA;
    const f32 dA = (a - position).fLength();
    const f32 o = tA + lookAhead;
    if (mRingCount < 2)
    {
        distance = dA;
        closest = a;
        // Until the unit's foot is at the end, the point may lie beyond it: at 8 of 10 with a
        // look-ahead of 5 it is at 13, fraction 1.3. From the end on it stays at the end.
        const f32 b = cA == mSegmentLength ? mSegmentLength : std::max(o, 0.0f);
        ahead = mSegmentStart + mSegmentDirection * b;
        fraction = fOver(b, mSegmentLength);
        return cA != mSegmentLength ? 1 : 2;
    }
    const f32 tB = (position - mTargetPosition).fDot(mNextSegmentDirection);
    const f32 cB = std::clamp(tB, 0.0f, mNextSegmentLength);
    const tVec3f bPoint = mTargetPosition + mNextSegmentDirection * cB;
    const f32 dB = (bPoint - position).fLength();
    // At equal distance, as at the shared corner, the next segment wins and the unit is taken
    // onward.
    if (dA < dB)
    {
        distance = dA;
        closest = a;
        if (mSegmentLength > o)
        {
            const f32 b = std::max(o, 0.0f);
            ahead = mSegmentStart + mSegmentDirection * b;
            fraction = fOver(b, mSegmentLength);
            return 1;
        }
        const f32 b = std::min(o - mSegmentLength, mNextSegmentLength);
        ahead = mTargetPosition + mNextSegmentDirection * b;
        fraction = fOver(b, mNextSegmentLength);
        return 2;
    }
    distance = dB;
    closest = bPoint;
    const f32 b = std::clamp(tB + lookAhead, 0.0f, mNextSegmentLength);
    ahead = mTargetPosition + mNextSegmentDirection * b;
    fraction = fOver(b, mNextSegmentLength);
    return 2;
}

tVec3f tUnitPath::fFacingAlongPath(s32 kind, f32 t) const
{
    // A target point set apart from the path has its own facing, which replaces the path point's
    // in both blends.
    const tVec3f f = mUsePointTarget != 0 ? mPointTargetFacing : mTargetFacing;
    if (kind == 1)
    {
        // Two opposite facings cancel out halfway, at t = 0.5; the fallback then gives a usable
        // direction.
        return fPathDirectionOr(fPathLerp(mSegmentStartFacing, f, t), tVec3f(0.0f, 0.0f, 1.0f));
    }
    if (kind == 2)
    {
        return fPathDirectionOr(fPathLerp(f, mNextTargetFacing, t), tVec3f(0.0f, 0.0f, 1.0f));
    }
    return mTargetFacing;
}

s32 tUnitPath::fProgressAlongSegments(f32 distance, tVec3f& position, tVec3f& facing)
{
    mSegmentProgress += distance;
    if (mBudgetExhausted != 0)
    {
        // A cut path may not run into the next segment. Held at its length it still passes the
        // test below, so the unit is put on the target and counts as arrived.
        mSegmentProgress = std::min(mSegmentProgress, mSegmentLength);
    }
    if (mSegmentProgress >= mSegmentLength)
    {
        // The surplus is taken as a share of the next segment: progress 12 with lengths 10 and 5
        // gives 2 / 5 = 0.4.
        const f32 e = mNextSegmentLength > 0.0f
                          ? std::clamp((mSegmentProgress - mSegmentLength) / mNextSegmentLength, 0.0f, 1.0f)
                          : 0.0f;
        position = fPathLerp(mTargetPosition, mNextTargetPosition, e);
        // fUpdate takes this as arrival even if the unit is no longer within the tolerance, so a
        // fast unit does not miss a point.
        mPassedTarget = 1;
    }
    else
    {
        const f32 s =
            mSegmentLength > 0.0f ? std::clamp(mSegmentProgress / mSegmentLength, 0.0f, 1.0f) : 0.0f;
        position = fPathLerp(mSegmentStart, mTargetPosition, s);
    }
    facing = mTargetFacing;
    // Where there is a corridor, a place on the way to its corner replaces the one on the straight
    // segment.
    return fWalkNavCorridor(position, distance);
}

// Network side -----------------------------------------------------------------------------------

void tUnitPath::fResetNetTarget(u32 seed, bool driven)
{
    mNetDriven = driven ? 1 : 0;
    mRandom.fSetState(seed);
    mNetDirection = mNetEnd = mNetStart = mNetFacing = tVec3f(0.0f, 0.0f, 0.0f);
    mNetProgress = 0.0f;
    mNetLead = mNetDrift = 0.0f;
    mNetSegmentLength = 0.0f;
    mNetThrottle = cNoThrottle;
    mNetTrail.clear();
    mNetTrailGone = mNetLastAlong = mNetPace = mNetPaceSpan = mNetSlowing = mNetGain = mNetGainTop =
        mNetKnownPace = 0.0f;
    // -1 stands for no record yet: fUpdate leaves both clocks alone, and fNetOwnerSpeed and
    // fNetAllowance answer 0.
    mNetSince = mNetRecordAge = -1.0f;
    mNetLot = {};
    mNetLotBegan = 0;
}

void tUnitPath::fSetNetSegment(const tVec3f& end, const tVec3f& start)
{
    mNetEnd = end;
    mNetStart = start;
    const tVec3f d = end - start;
    mNetSegmentLength = d.fLength();
    mNetDirection = std::fabs(mNetSegmentLength) <= cDegenerate ? d : d / mNetSegmentLength;
    // A segment that starts where the trail ends lengthens it: A, B and then B to C gives A, B, C.
    // One that starts elsewhere begins a new trail.
    if (mNetTrail.empty() || !mNetTrail.back().fEqual(start, cDegenerate))
    {
        // A trail begun again has no pace yet.
        mNetTrail.assign(1, start);
        mNetTrailGone = mNetPace = mNetPaceSpan = mNetSlowing = mNetGain = mNetGainTop = 0.0f;
        // With the clock at -1 the next progress is taken as the place to measure from, so
        // mNetLastAlong needs no reset here.
        mNetSince = mNetRecordAge = -1.0f;
        mNetLot = {};
        mNetLotBegan = 0;
    }
    // A segment without length adds no second point, and fNetStartPoint allows for that.
    if (!mNetTrail.back().fEqual(end, cDegenerate))
    {
        mNetTrail.push_back(end);
    }
    if (mNetTrail.size() > cNetTrailPoints)
    {
        fDropNetTrail(mNetTrail.size() - cNetTrailPoints);
    }
}

void tUnitPath::fDropNetTrail(std::size_t points)
{
    for (std::size_t i = 0; i < points && i + 1 < mNetTrail.size(); ++i)
    {
        // The dropped length is kept so that places measured from the trail's beginning do not
        // jump: a record at 12, with a first leg of 10 dropped, is 10 gone plus 2. No more points
        // may be dropped than the trail has.
        mNetTrailGone += (mNetTrail[i + 1] - mNetTrail[i]).fLength();
    }
    mNetTrail.erase(mNetTrail.begin(), mNetTrail.begin() + static_cast<std::ptrdiff_t>(points));
}

void tUnitPath::fSetNetProgress(f32 progress) noexcept
{
    mNetProgress = progress;
    // Counted from where the trail began, dropped legs included, so two records can be compared
    // even if points went in between.
    const f32 along = mNetTrailGone + fNetRecordedAlong();
    // Records that come together (a held stream lets them go a lot at a time) tell no pace among
    // themselves. The lot's newest record was sent a moment before it came, its first may have
    // waited the whole hold: the span from the last measure ends at the lot's newest (its first,
    // taken for now, told 2.6 m/s for a truck at 8), and so the next span starts there.
    const bool lotOfStart = mNetLotBegan != 0;
    if (!lotOfStart)
    {
        mNetLot = {};
        if (mNetSince >= cNetPaceSampleTime)
        {
            // Keeps the last measure as the base for the whole lot. Later records of the lot work
            // out the pace from it again, and so replace the result instead of dividing by no
            // time.
            mNetLot = {mNetLastAlong, mNetSince, mNetPace, mNetPaceSpan};
        }
    }
    if (mNetLot.mSpan > 0.0f)
    {
        // From 20 to 26 in 0.5 s is a pace of 12. A record that lies further back counts as
        // standing still.
        mNetPace = std::max(0.0f, (along - mNetLot.mFrom) / mNetLot.mSpan);
        mNetPace = mNetPaceLimit > 0.0f ? std::min(mNetPace, mNetPaceLimit) : mNetPace;
        mNetPaceSpan = mNetLot.mSpan;
        // Each pace is the mean over its span: the two lie half of each span apart. A rising
        // pace rises on by as much again at most, and never past the unit's own; a first pace
        // tells no rate (its owner's unit may be gathering speed from its start).
        const bool first = !(mNetLot.mPaceSpan > 0.0f);
        // A pace of 4 over 1 s and then 6 over 1 s has risen by 2 in the 1 s between the middles
        // of the spans, a rate of 2.
        const f32 rate =
            first ? cNetGainAtOnce : (mNetPace - mNetLot.mPace) / (0.5f * (mNetLot.mPaceSpan + mNetPaceSpan));
        mNetSlowing = std::max(0.0f, -rate);
        mNetGain = std::max(0.0f, rate);
        const f32 own = std::max(mNetPace, mNetKnownPace);
        // In that example the pace may rise to 2 * 6 - 4 = 8 at most, or to the unit's own pace if
        // that is lower.
        mNetGainTop = first ? own : std::min(own, 2.0f * mNetPace - mNetLot.mPace);
    }
    // A record that comes too soon for a measure moves neither the place nor the clock, so the
    // span grows until it is long enough.
    if (lotOfStart || mNetSince < 0.0f || mNetLot.mSpan > 0.0f)
    {
        mNetLastAlong = along;
        mNetSince = 0.0f;
        mNetLotBegan = 1;
    }
    // The age restarts with each record, mNetSince just with a new place to measure from.
    // fNetAllowance uses the difference between the two.
    mNetRecordAge = 0.0f;
}

f32 tUnitPath::fNetSpeedAt(f32 since) const noexcept
{
    // The pace holds at the middle of its span and falls on at the rate it fell by, or rises on
    // at the rate it rose by up to the unit's own pace.
    const f32 t = 0.5f * mNetPaceSpan + since;
    if (mNetGain > 0.0f)
    {
        // With pace 6, gain 2, a span of 1 and 0.5 since, t is 1 and the speed is 8, if the top
        // allows it.
        return std::min(mNetGainTop, mNetPace + mNetGain * t);
    }
    return std::max(0.0f, mNetPace - mNetSlowing * t);
}

bool tUnitPath::fNetReckonsKnownPace() const noexcept
{
    // True until a first pace has been measured, provided that the unit's usual pace is known.
    return !(mNetPaceSpan > 0.0f) && mNetKnownPace > 0.0f;
}

f32 tUnitPath::fNetOwnerSpeed() const noexcept
{
    // Without a record, or with one older than the limit, the owner's unit is taken to stand.
    if (mNetSince < 0.0f || mNetRecordAge < 0.0f || mNetRecordAge > cNetReckonLimit)
    {
        return 0.0f;
    }
    return fNetReckonsKnownPace() ? mNetKnownPace : fNetSpeedAt(mNetSince);
}

// The distance the owner's unit may have gone since the last record: the speed of fNetSpeedAt
// summed over that time, which is cut off at the reckoning limit.
f32 tUnitPath::fNetAllowance() const noexcept
{
    if (mNetSince < 0.0f || mNetRecordAge < 0.0f)
    {
        return 0.0f;
    }
    if (fNetReckonsKnownPace())
    {
        return mNetKnownPace * std::min(mNetRecordAge, cNetReckonLimit);
    }
    // Times from the end of the pace's span: the last record's, and now (or the reckoning's end).
    const f32 from = std::max(0.0f, mNetSince - mNetRecordAge);
    const f32 to = std::min(mNetSince, from + cNetReckonLimit);
    if (mNetGain > 0.0f)
    {
        // Rising to the pace it may gain, and on at that once there.
        const f32 top = mNetGainTop;
        const f32 start = std::min(top, mNetPace + mNetGain * 0.5f * mNetPaceSpan);
        const f32 reached = std::clamp((top - start) / mNetGain, from, to);
        // Rising part plus steady part. With pace 6, gain 2, span 1 and top 8 the start is 7 and
        // the top is reached at 0.5, so from 0 to 1 the way is 3.5 + 0.25 + 4 = 7.75.
        return start * (reached - from) + 0.5f * mNetGain * (reached * reached - from * from) +
               top * (to - reached);
    }
    if (!(mNetSlowing > 0.0f))
    {
        return mNetPace * (to - from);
    }
    const f32 start = mNetPace - mNetSlowing * 0.5f * mNetPaceSpan;
    // Summing ends when the speed reaches 0, or the unit would be reckoned backwards. With pace 6,
    // slowing 4 and span 1 the start is 4 and it stands after 1 s, having gone 4 - 2 = 2.
    const f32 end = std::min(to, start / mNetSlowing);
    if (!(end > from))
    {
        return 0.0f;
    }
    return start * (end - from) - 0.5f * mNetSlowing * (end * end - from * from);
}

void tUnitPath::fTrimNetTrail()
{
    // The waypoints before the leg the unit is on go; the replicated segment's start and end stay.
    const std::size_t leg = std::min(fNetTrailLeg(fOwnerPosition(), nullptr),
                                     mNetTrail.size() - std::min<std::size_t>(mNetTrail.size(), 2));
    // The bound above is the size less 2, or 0 for a shorter trail, worked out so that the
    // unsigned value cannot wrap: of five points at most three go.
    fDropNetTrail(leg);
}

std::size_t tUnitPath::fNetTrailLeg(const tVec3f& position, f32* along) const
{
    // The leg nearest the position (the later of two as near: a trail that turns back on itself
    // is walked on), and the distance along the trail of the position's foot on it (on the line
    // of the first leg before the trail, of the last beyond it).
    std::size_t nearest = 0;
    f32 best = std::numeric_limits<f32>::max();
    f32 before = 0.0f;
    f32 place = 0.0f;
    for (std::size_t i = 0; i + 1 < mNetTrail.size(); ++i)
    {
        f32 length = 0.0f;
        const tVec3f direction =
            fPathDirectionOr(mNetTrail[i + 1] - mNetTrail[i], tVec3f(0.0f, 0.0f, 0.0f), &length);
        const f32 t = (position - mNetTrail[i]).fDot(direction);
        const f32 foot = std::clamp(t, 0.0f, length);
        const f32 distance = (mNetTrail[i] + direction * foot - position).fLengthSquared();
        if (distance <= best)
        {
            best = distance;
            nearest = i;
            const bool first = i == 0;
            const bool last = i + 2 == mNetTrail.size();
            // Just the outer ends are open. On legs of 10 and 5, a position 2 before the first
            // point has place -2, and one 7 along the second leg has place 17.
            place = before + (first && t < 0.0f ? t : last && t > length ? t : foot);
        }
        before += length;
    }
    if (along != nullptr)
    {
        *along = place;
    }
    return nearest;
}

// Turns a distance along the trail into a point, the reverse of fNetTrailPlace for a point on it.
// On legs of 10 and 5, 12 lies 2 into the second leg, and 18 lies 3 beyond the end on the same
// line.
tVec3f tUnitPath::fNetTrailPoint(f32 along) const
{
    if (mNetTrail.size() < 2)
    {
        return mNetTrail.empty() ? mNetStart : mNetTrail.front();
    }
    if (along < 0.0f)
    {
        return mNetTrail[0] + fPathDirectionOr(mNetTrail[1] - mNetTrail[0], tVec3f(0.0f, 0.0f, 0.0f)) * along;
    }
    for (std::size_t i = 0; i + 1 < mNetTrail.size(); ++i)
    {
        const tVec3f leg = mNetTrail[i + 1] - mNetTrail[i];
        const f32 length = leg.fLength();
        if (along <= length || i + 2 == mNetTrail.size())
        {
            return mNetTrail[i] + fPathDirectionOr(leg, tVec3f(0.0f, 0.0f, 0.0f)) * along;
        }
        along -= length;
    }
    return mNetTrail.back();
}

f32 tUnitPath::fNetTrailPlace(const tVec3f& position) const
{
    f32 along = 0.0f;
    fNetTrailLeg(position, &along);
    return along;
}

std::size_t tUnitPath::fNetStartPoint() const noexcept
{
    // The replicated segment's start is the trail's last point but one (its last, for a segment
    // of no length).
    if (mNetTrail.empty())
    {
        return 0;
    }
    return mNetTrail.size() < 2 || mNetTrail.back().fEqual(mNetStart, cDegenerate) ? mNetTrail.size() - 1
                                                                                   : mNetTrail.size() - 2;
}

f32 tUnitPath::fNetStartAlong() const
{
    f32 start = 0.0f;
    for (std::size_t i = 0; i < fNetStartPoint(); ++i)
    {
        start += (mNetTrail[i + 1] - mNetTrail[i]).fLength();
    }
    return start;
}

f32 tUnitPath::fNetProgressOnTrail() const
{
    // From 0 on the progress is already a distance along the segment. Below 0 it is a projection
    // on the segment's direction, which is shorter than the way along a bent trail.
    if (mNetProgress >= 0.0f)
    {
        return mNetProgress;
    }
    // Walk back from the start, leg by leg, to the place whose projection is the progress; before
    // the trail's first point, on the line of its first leg. A leg that runs across the segment's
    // direction (or back along it) tells no place: from there on the progress counts as a
    // distance, as on a straight road.
    f32 back = 0.0f;
    f32 projected = 0.0f;
    f32 share = 1.0f;
    for (std::size_t i = fNetStartPoint(); i-- > 0;)
    {
        const f32 length = (mNetTrail[i + 1] - mNetTrail[i]).fLength();
        const f32 far = (mNetTrail[i] - mNetStart).fDot(mNetDirection);
        // A leg that gains less than a tenth of its length along the direction would give a tiny
        // share, and dividing by that would throw the place far back.
        if (projected - far <= 0.1f * length)
        {
            share = 1.0f;
            break;
        }
        // A leg of 10 at 60 degrees to the segment reaches back 5, so the share is 0.5 and a
        // progress of -2 lies 4 back along the trail.
        share = (projected - far) / length;
        if (mNetProgress >= far)
        {
            return -(back + (projected - mNetProgress) / share);
        }
        back += length;
        projected = far;
    }
    // Past the first point the last leg's share goes on: after that same leg, -7 becomes -10 - 2 /
    // 0.5 = -14.
    return -back + (mNetProgress - projected) / share;
}

f32 tUnitPath::fNetTargetAlong() const
{
    return fNetRecordedAlong() + fNetAheadAlong(mNetLead);
}

f32 tUnitPath::fNetOwnerAlong() const
{
    return fNetRecordedAlong() + fNetAheadAlong(0.0f);
}

f32 tUnitPath::fNetReachAlong() const
{
    return fNetRecordedAlong() +
           std::max(0.0f, std::min(fNetAllowance(), mNetSegmentLength - fNetProgressOnTrail()));
}

f32 tUnitPath::fNetAheadAlong(f32 lead) const noexcept
{
    // The lead, and what the owner's unit went at its pace since the last record (for a while;
    // at its known pace from the record while the records told none), not past the segment's end
    // unless the progress is already there.
    const f32 reckoned = fNetReckonsKnownPace() ? fNetAllowance()
                         : mNetSince > 0.0f     ? mNetPace * std::min(mNetSince, cNetReckonLimit)
                                                : 0.0f;
    // With a segment of 20, progress 18, lead 1 and 4 reckoned, just the 2 left to the end are
    // added.
    return std::max(0.0f, std::min(lead + reckoned, mNetSegmentLength - fNetProgressOnTrail()));
}

tVec3f tUnitPath::fNetTargetPosition() const
{
    if (mNetTrail.size() < 2 || mOwnerEntity == nullptr)
    {
        return mNetStart + mNetDirection * (mNetProgress + fNetAheadAlong(mNetLead));
    }
    // The target is held to a short way ahead of the unit's own place on the trail, so the unit
    // follows the bends and does not cut across to a target round the corner.
    return fNetTrailPoint(std::min(fNetTargetAlong(), fNetTrailPlace(fOwnerPosition()) + cNetTrailLookAhead));
}

bool tUnitPath::fNetBornBehind(const tVec3f& position, f32& along) const
{
    if (mNetRecordAge < 0.0f || mNetTrail.size() < 2 || !(fNetBehind(position) > mNetDrift))
    {
        return false;
    }
    // Written just when the answer is true; otherwise the caller's value stays.
    along = fNetOwnerAlong();
    return true;
}

bool tUnitPath::fNetUnrecordedTarget(const tVec3f& position, tVec3f& target, bool* walksOn) const
{
    if (walksOn != nullptr)
    {
        *walksOn = false;
    }
    // Serves until the first record arrives, after which the trail takes over.
    if (mNetDriven == 0 || mNetRecordAge >= 0.0f || mRingCount == 0)
    {
        return false;
    }
    // The waypoints themselves: the lane a copy's path drew is not its owner's (the records
    // carry the owner's lane, and the first of them puts the copy on it). On from each only
    // where one way leads on (where ways part, the owner's choice is not known here: the copy
    // waits for its record at the waypoint), and from a path's end on to the next path of the
    // sequence unless the unit waits at that end.
    std::array<const tPathEntity*, cNetUnrecordedPoints> points{};
    u32 count = 0;
    s32 entry = mSequenceIndex;
    const tPathEntity* point = fRingAt(0);
    while (point != nullptr && count < cNetUnrecordedPoints)
    {
        // The cap on the points also ends the search on a path that runs in a circle.
        points[count++] = point;
        Ekr::tGrowableArray<tPathEntity*> ways;
        fOpenWaysOn(*point, ways);
        if (ways.fCount() == 1)
        {
            point = ways[0];
            continue;
        }
        point = nullptr;
        // A path ends where no point follows at all. Ways that exist but are closed make the copy
        // wait there instead.
        const bool pathEnds = ways.fCount() == 0 && points[count - 1]->fNextPointCount() == 0;
        if (pathEnds && entry >= 0 && static_cast<std::size_t>(entry) + 1 < mSequence.size())
        {
            const tPathSequenceEntry& running = mSequence[static_cast<std::size_t>(entry)];
            const tPathSequenceEntry& next = mSequence[static_cast<std::size_t>(entry) + 1];
            if (running.mWaitAtEnd == 0 && next.mUsePoint == 0)
            {
                ++entry;
                point = next.mPath.fGetRawPtr();
            }
        }
    }
    // A point is reached within the tolerance, and passed once the unit is beyond it on the way
    // to the next.
    u32 at = 0;
    while (at + 1 < count)
    {
        const tVec3f here = points[at]->fGetPosition();
        const tVec3f from = position - here;
        const f32 flat = std::sqrt(from.x * from.x + from.z * from.z);
        // Either test passes a point: within the tolerance on the flat, or beyond it towards the
        // next one. The walk stops at the first point that fails both.
        if (!(flat < mDistanceTolerance) && !(from.fDot(points[at + 1]->fGetPosition() - here) > 0.0f))
        {
            break;
        }
        ++at;
    }
    target = points[at]->fGetPosition();
    if (walksOn != nullptr)
    {
        *walksOn = at + 1 < count;
    }
    return true;
}

// Path starts ------------------------------------------------------------------------------------

bool tUnitPath::fPathNameMatches(const tPathEntity& start, const Ekr::tStringPtr& name)
{
    // An empty name fits any start.
    if (name.fEmpty() || name == start.fGetNameStr())
    {
        return true;
    }
    const s32 value = start.fQueryEnumValue(cEnumPathNames, -1);
    return value >= 0 && GameFlags::fEnumToValueStringById(cEnumPathNames, static_cast<u32>(value)) == name;
}

// Gives the index of the nearest start that passes the filters, or -1. Height is left out of the
// distance, and of two starts equally near the earlier in the list wins.
s32 tUnitPath::fFindPathStart(const tVec3f& position, const Ekr::tGrowableArray<tPathEntity*>& starts,
                              const Ekr::tStringPtr& name, s32 unitTypeFilter, s32 playerFilter,
                              s32 teamFilter, s32 pathType)
{
    s32 best = -1;
    // Compared with squared distances, so a start 100,000 units away or more is not found.
    f32 bestDistance = 1e10f;
    for (u32 i = 0; i < starts.fCount(); ++i)
    {
        const tPathEntity* start = starts[i];
        if (start == nullptr || !fPathNameMatches(*start, name))
        {
            continue;
        }
        if (unitTypeFilter != cNoFilter && start->fQueryEnumValue(cEnumUnitType, -1) != unitTypeFilter)
        {
            continue;
        }
        if (playerFilter != cNoFilter && start->fQueryEnumValue(cEnumPlayerId, -1) != playerFilter)
        {
            continue;
        }
        if (teamFilter != cNoFilter)
        {
            // INT_MIN tells a start without a team from one with a value: it is open to any team.
            // A start without a unit type or player does not get past a filter for these.
            const s32 team = start->fQueryEnumValue(cEnumTeam, INT_MIN);
            if (team != INT_MIN && team != teamFilter)
            {
                continue;
            }
        }
        if (pathType >= 0)
        {
            const tWaypointLogic* waypoint = tWaypointLogic::fFromEntity(start);
            // A start without waypoint logic has no path type to compare and passes.
            if (waypoint != nullptr && waypoint->fPathType() != pathType)
            {
                continue;
            }
        }
        const tVec3f d = start->fGetPosition() - position;
        const f32 squared = d.x * d.x + d.z * d.z;
        if (squared < bestDistance)
        {
            bestDistance = squared;
            best = static_cast<s32>(i);
        }
    }
    return best;
}

namespace
{
// The unit path's members that take or give entities and events.
Ekr::tScriptObject fScriptPathWaypoint(tUnitPath& path)
{
    return Ekr::fEntityScriptObject(path.fWaypoint());
}

bool fScriptPathSentEvent(tUnitPath& path, const Ekr::tLogicEvent& event)
{
    return path.fSentEvent(event);
}

bool fScriptPathLoopPaths(tUnitPath& path)
{
    return path.fLoopPaths();
}

void fScriptPathSetLoopPaths(tUnitPath& path, bool loop)
{
    path.fSetLoopPaths(loop);
}

Ekr::s32 fScriptPathMode(tUnitPath& path)
{
    return path.fPathMode();
}

Ekr::tStringPtr fScriptPathLastStartedName(tUnitPath& path)
{
    return path.fLastStartedPathName();
}

Ekr::tScriptObject fScriptContextWaypoint(tPathContext& context)
{
    return Ekr::fEntityScriptObject(context.fWaypoint());
}

bool fScriptContextIsFromPath(tPathContext& context, tUnitPath* path)
{
    return context.fIsFromPath(path);
}

// "Convert": the context as a path context without owning it; null for another kind.
tPathContext* fScriptContextConvert(Ekr::tEventContext* context)
{
    return Ekr::fEventContextCast<tPathContext>(context);
}

Ekr::f32 fScriptDistanceTolerance(tUnitPath& path)
{
    return path.fDistanceTolerance();
}

Ekr::Math::tVec3f fScriptTargetPosition(tUnitPath& path)
{
    return path.fTargetPosition();
}

Ekr::f32 fScriptDistanceToTarget(tUnitPath& path)
{
    return path.fDistanceToTarget();
}
} // namespace

namespace
{
class tPathScripts final : public tUnitPathServices
{
public:
    Ekr::tScriptObject fUnitPathScript(tUnitLogic& unit) override
    {
        tUnitPath* path = unit.fUnitPath();
        // A unit without a path gives the script an empty object.
        return path != nullptr ? Ekr::fMakeScriptInstance(Ekr::fCurrentScriptVm(), path)
                               : Ekr::tScriptObject();
    }
};
} // namespace

void tUnitPath::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    // Every unit's "UnitPath" makes its path's instance of this class.
    static tPathScripts sPathScripts;
    // The services object is static, so it outlives this call, and exporting again for another
    // machine uses the same one.
    tUnitPathServices::fInstallIfNone(sPathScripts);
    // Scripts cannot build a context themselves; they get one with an event and turn it into this
    // class with Convert.
    vm.fRootTable().fBind("PathContext",
                          Ekr::tScriptClass<tPathContext, Ekr::tScriptNoConstructor<tPathContext>>(vm.fVm())
                              .fFunc("IsFromPath", &fScriptContextIsFromPath)
                              .fProp("Waypoint", &fScriptContextWaypoint)
                              .fStaticFunc("Convert", &fScriptContextConvert));
    // Properties bound with one function can just be read; DistanceTolerance, LoopPaths and
    // LastStartedPathName also take a setter.
    vm.fRootTable().fBind(
        "UnitPath",
        Ekr::tScriptClass<tUnitPath, Ekr::tScriptNoConstructor<tUnitPath>>(vm.fVm())
            .fFunc("SetOwnerEntity", &tUnitPath::fSetOwnerEntity)
            .fFunc("EnqueueWaypoint", &tUnitPath::fEnqueueWaypoint)
            .fFunc("AdvanceWaypoint", &tUnitPath::fAdvanceWaypoint)
            .fProp("Waypoint", &fScriptPathWaypoint)
            .fProp("TargetPosition", &fScriptTargetPosition)
            .fProp("DistanceToTarget", &fScriptDistanceToTarget)
            .fFunc("StartPathSequence", &tUnitPath::fStartPathSequence)
            .fFunc("Resume", &tUnitPath::fResume)
            .fFunc("Wait", &tUnitPath::fWait)
            .fFunc("ClearPathSequence", &tUnitPath::fClearPathSequence)
            .fFunc("ClearPath", &tUnitPath::fClearPath)
            .fFunc("AdvancePathSequence", &tUnitPath::fAdvancePathSequence)
            .fFunc("AddSimpleVehiclePath", &tUnitPath::fAddSimpleVehiclePath)
            .fFunc("StartSimplePointPath", &tUnitPath::fStartSimplePointPath)
            .fFunc("StartNewPath", &tUnitPath::fStartNewPath)
            .fProp("PathMode", &fScriptPathMode)
            .fFunc("SentEvent", &fScriptPathSentEvent)
            .fProp("DistanceTolerance", &fScriptDistanceTolerance, &tUnitPath::fSetDistanceTolerance)
            .fProp("LoopPaths", &fScriptPathLoopPaths, &fScriptPathSetLoopPaths)
            .fProp("LastStartedPathName", &fScriptPathLastStartedName, &tUnitPath::fSetLastStartedPathName));
    // Named constants let scripts compare PathMode without knowing the numbers.
    vm.fConstTable()
        .fSetInt("PATH_MODE_FOLLOW", tUnitPath::PATH_MODE_FOLLOW)
        .fSetInt("PATH_MODE_STOP", tUnitPath::PATH_MODE_STOP);
}
} // namespace Gav
