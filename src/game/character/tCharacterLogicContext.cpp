// The soldier's context animations: the context boxes it stands in, the START and END events
// that make its animation play the move of the box's row of "DataTables/ContextAnims.tab", the
// jump across a box, and the surface type under its feet.

#include "game/character/CharacterDevVars.hpp"
#include "game/character/tCharacterLogic.hpp"
#include "game/character/tCharacterServices.hpp"
#include "game/world/tContextAnimEvent.hpp"
#include "game/world/tContextBoxLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"

#include "engine/math/Ballistics.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/proximity/tProximity.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace Gav
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tVec3f;

namespace
{

// The table's cell, or the default of its kind past the row's columns or rows.
Ekr::tStringPtr fContextString(const Ekr::lip::tDataTable& table, s32 row, s32 column)
{
    return row >= 0 && static_cast<u32>(row) < table.fRowCount() &&
                   static_cast<u32>(column) < table.fColCount()
               ? table.fReadString(row, column)
               : Ekr::tStringPtr("");
}
f32 fContextFloat(const Ekr::lip::tDataTable& table, s32 row, s32 column)
{
    // A row without column 6 gives fChooseContext an allowed angle of 0, which no facing passes;
    // one without column 11 gives fContextAnimJump a sideways limit of 0.
    return row >= 0 && static_cast<u32>(row) < table.fRowCount() &&
                   static_cast<u32>(column) < table.fColCount()
               ? table.fReadFloat(row, column)
               : 0.0f;
}
s32 fContextInt(const Ekr::lip::tDataTable& table, s32 row, s32 column)
{
    return row >= 0 && static_cast<u32>(row) < table.fRowCount() &&
                   static_cast<u32>(column) < table.fColCount()
               ? table.fReadInt(row, column)
               : 0;
}

// The record a context's START carries, from its row.
tContextAnimEvent* fContextRecord(const Ekr::lip::tDataTable& table, s32 row, f32 height)
{
    // Nothing owns the record yet, so the caller has to take it into a counted pointer, as
    // fUpdateContextAnim does. Columns 6, 9 and 11 are not copied: fChooseContext and
    // fContextAnimJump read them from the table.
    tContextAnimEvent* record = new tContextAnimEvent();
    record->mAnimBegin = fContextString(table, row, 0);
    record->mAnimEnd = fContextString(table, row, 1);
    record->mAnimLoop = fContextString(table, row, 2);
    record->mAnimMoveTo = fContextString(table, row, 3);
    record->mAnimAlignTo = fContextString(table, row, 4);
    const std::string_view filters = fContextString(table, row, 5).fView();
    std::size_t start = 0;
    // Splits the cell at its commas and drops empty pieces: "A,,B" gives A and B, with start going
    // 0, 2, 3 and then 5, past the size of 4. Spaces stay part of a tag.
    while (start <= filters.size() && !filters.empty())
    {
        const std::size_t comma = std::min(filters.find(',', start), filters.size());
        if (comma > start)
        {
            record->mFilterTags.fPushBack(Ekr::tStringPtr(filters.substr(start, comma - start)));
        }
        start = comma + 1;
    }
    record->mDisablePhysics = fContextInt(table, row, 7);
    record->mJumping = fContextInt(table, row, 8);
    record->mPathing = fContextInt(table, row, 10);
    record->mTeleport = fContextInt(table, row, 12);
    record->mRowScalar = fContextFloat(table, row, 13);
    record->mHeight = height;
    record->mForceAlign = fContextInt(table, row, 14);
    return record;
}
} // namespace

const Ekr::lip::tDataTable* tCharacterLogic::fContextTable() noexcept
{
    return tCharacterServices::fGet().fContextTable();
}

// Types 0 to 8 are row numbers themselves, so 3 means row 3; with any other value the row is
// looked up by the entity's name. Without an entity, or without a table for the lookup, the result
// is -1 and fChooseContext passes over the box.
s32 tCharacterLogic::fContextRowOf(const tContextBoxLogic& box) noexcept
{
    const Ekr::tEntity* entity = box.fOwnerEntity();
    s32 type = entity != nullptr ? entity->fQueryEnumValue(tContextBoxLogic::cEnumContextAnimType, -1) : -1;
    if (type > 8 || type < 0)
    {
        const Ekr::lip::tDataTable* table = fContextTable();
        type = table != nullptr && entity != nullptr ? table->fRowIndex(entity->fGetNameStr()) : -1;
    }
    return type;
}

tContextBoxLogic* tCharacterLogic::fContextBox() const noexcept
{
    return tContextBoxLogic::fFromEntity(mContext.fGetEntity());
}

// The list holds plain pointers that keep no box alive, so it must not be used after one of its
// boxes is gone.
void tCharacterLogic::fScanContext()
{
    mContextList.clear();
    const Ekr::tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    // The boxes whose centre lies within the scan radius plus the box's own reach.
    const tVec3f p = mPhysics.fPosition();
    const f32 radius = CharacterDevVars::gContextRadius.mValue;
    for (tContextBoxLogic* box : tContextBoxLogic::fSpawned())
    {
        const Ekr::tEntity* entity = box->fOwnerEntity();
        if (entity == nullptr)
        {
            continue;
        }
        const f32 reach = radius + box->mHalfExtents.fLength();
        // A coarse test that fChooseContext refines: with a radius of 2 and half extents of 1, 2
        // and 2, whose length is 3, a box is kept up to 5 away.
        if ((entity->fGetPosition() - p).fLengthSquared() <= reach * reach)
        {
            mContextList.push_back(box);
        }
    }
}

// The celebrating run needs both a path with a waypoint and a matching entity in the sphere. While
// that holds, each call raises the enemy alert again.
void tCharacterLogic::fScanCelebrationZones()
{
    Ekr::tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    // Built on first use and kept, so a later change of gContextRadius does not reach this sphere.
    if (!mCelebrateProximity)
    {
        mCelebrateProximity = Ekr::tRefCounterPtr<Ekr::tProximity>(new Ekr::tProximity());
        mCelebrateProximity->fAddSphere(
            Ekr::Math::tSpheref(tVec3f(0.0f, 0.0f, 0.0f), CharacterDevVars::gContextRadius.mValue));
        mCelebrateProximity->fFilter().fAddProperty(cEnumRunAnimOverride, RUN_ANIM_OVERRIDE_CELEBRATE);
    }
    Ekr::Math::tMat3f at = Ekr::Math::tMat3f::cIdentity;
    at.fSetTranslation(mPhysics.fPosition());
    mCelebrateProximity->fRefresh(owner, &at);
    const bool onPath = mUnitPath.fGetRawPtr() != nullptr && mUnitPath->fWaypoint() != nullptr;
    const bool celebrate = onPath && mCelebrateProximity->fEntityCount() > 0;
    mCelebrateProximity->fClear();
    mRunCelebrate = celebrate ? 1.0f : 0.0f;
    tLevelLogic* level = tLevelLogic::fCurrent();
    if (celebrate && level != nullptr)
    {
        level->fRaiseEnemyAlert(fTeam());
    }
}

// Takes the first box in list order that holds the soldier and that it faces; later ones are not
// weighed against it. Row 0 stands for no context and remains when no box fits.
void tCharacterLogic::fChooseContext()
{
    mContextCandidateRow = 0;
    mContextCandidate.fReset(nullptr);
    const Ekr::lip::tDataTable* table = fContextTable();
    const tVec3f p = mPhysics.fPosition();
    // The inflation applies only while a context is held, so that a soldier at a box's edge does
    // not drop in and out of it with each small move.
    const f32 inflate = mContextRow != 0 ? CharacterDevVars::gContextInflate.mValue : 0.0f;
    for (tContextBoxLogic* box : mContextList)
    {
        if (box->mDisabled || box->fOwnerEntity() == nullptr)
        {
            continue;
        }
        tVec3f centre;
        tVec3f axes[3];
        tVec3f half;
        box->fBox(centre, axes, half, inflate);
        const tVec3f d = p - centre;
        if (std::fabs(d.fDot(axes[0])) > half.x || std::fabs(d.fDot(axes[1])) > half.y ||
            std::fabs(d.fDot(axes[2])) > half.z)
        {
            continue;
        }
        const s32 row = fContextRowOf(*box);
        if (row == -1 || table == nullptr)
        {
            continue;
        }
        // Column 6 is in degrees: 45 becomes 0.785 radians, the furthest the soldier may be turned
        // from the box's Z axis to either side.
        const f32 allowed = fContextFloat(*table, row, 6) * 0.017453292f;
        tVec3f facing = mPhysics.mTransform.fZAxis();
        const f32 length = facing.fLength();
        facing = length > 0.0f ? facing / length : tVec3f(0.0f, 0.0f, 1.0f);
        // Rounding can push the dot product of two unit vectors just past 1, where acos would give
        // NaN.
        const f32 angle = std::acos(std::clamp(axes[2].fDot(facing), -1.0f, 1.0f));
        if (allowed > angle)
        {
            mContextCandidate.fReset(box->fOwnerEntity());
            mContextCandidateRow = row;
            // The height from the soldier up to the box's top: with a half height of 1 and the
            // soldier 0.75 below the centre, 1.75. It becomes mHeight of the START record.
            mContextCandidateDepth = half.y - d.fDot(axes[1]);
            break;
        }
    }
}

// Turns the choice of fChooseContext into events, so it has to run after it. Rows are compared,
// not boxes: stepping between two boxes of one row sends nothing, and going straight from one row
// to another sends START with no END before it.
void tCharacterLogic::fUpdateContextAnim()
{
    Ekr::tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    if (mContextAnimActive == 0 && mContextCandidateRow != mContextRow && mContextAnimJump == 0)
    {
        const Ekr::lip::tDataTable* table = fContextTable();
        const tContextBoxLogic* candidate = tContextBoxLogic::fFromEntity(mContextCandidate.fGetEntity());
        if (mContextCandidateRow != 0 && table != nullptr && candidate != nullptr)
        {
            const Ekr::tRefCounterPtr<tContextAnimEvent> record(
                fContextRecord(*table, mContextCandidateRow, mContextCandidateDepth));
            tVec3f centre;
            tVec3f axes[3];
            tVec3f half;
            candidate->fBox(centre, axes, half, 0.0f);
            if (mUnitPath.fGetRawPtr() != nullptr)
            {
                mUnitPath->fSetFacing(axes[2]);
            }
            bool allowed = mContextAnimFilters.fCount() == 0;
            for (u32 i = 0; !allowed && i < mContextAnimFilters.fCount(); ++i)
            {
                for (u32 j = 0; !allowed && j < record->mFilterTags.fCount(); ++j)
                {
                    allowed = mContextAnimFilters[i] == record->mFilterTags[j];
                }
            }
            if (allowed)
            {
                // Both flags are set before the event goes out, so its handlers already see them.
                // A row without a loop animation blocks further context changes until
                // mContextAnimActive is 0 again; a looping one can be left at once.
                mContextAnimActive = record->mAnimLoop.fEmpty() ? 1 : 0;
                mContextAnimJump = record->mJumping != 0 ? 1 : 0;
                const s32 forceAlign = record->mForceAlign;
                owner->fHandleLogicEvent(
                    Ekr::tLogicEvent(GAME_EVENT_CONTEXT_ANIM_START, record.fGetRawPtr()));
                if (forceAlign != 0 && fCreationType() != cCreationDisplayPurposes)
                {
                    Ekr::Math::tMat3f matrix = owner->fGetMatrix();
                    matrix.fSetOrientation(fGroundDirection(axes[2]), tVec3f(0.0f, 1.0f, 0.0f));
                    owner->fMoveToXForm(matrix);
                }
            }
        }
        else if (mContextCandidateRow == 0)
        {
            owner->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_CONTEXT_ANIM_END));
        }
        // The row is taken over even when the filters refused it, so START is not tried again
        // until the candidate row changes.
        mContextRow = mContextCandidateRow;
        mContext = mContextCandidate;
    }
    if (const Ekr::tEntity* ground = mPhysics.fGroundEntity())
    {
        const s32 surface = ground->fQueryEnumValue(cEnumSurfaceType, -1);
        // Ground without a surface type answers -1 and leaves the last surface in force.
        if (surface != -1 && surface != mSurfaceType)
        {
            mSurfaceType = surface;
            fApplySurfaceSwitch();
            owner->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_REAPPLY_MOTION_STATE));
        }
    }
}

void tCharacterLogic::fApplySurfaceSwitch()
{
    static const Ekr::tStringPtr cGroup("SURFACE_TYPE");
    Ekr::tAudioSource* source = fAudioSource();
    const Ekr::tStringPtr& state =
        GameFlags::fEnumToValueStringById(static_cast<u32>(cEnumSurfaceType), static_cast<u32>(mSurfaceType));
    if (source != nullptr && !state.fEmpty())
    {
        source->fSetSwitchByName(cGroup, state);
    }
}

// Works from mContext and mContextRow, so fUpdateContextAnim has to have taken the box over first.
// If the landing point is out of reach at the row's speed, the physics stay untouched.
void tCharacterLogic::fContextAnimJump()
{
    const tContextBoxLogic* box = fContextBox();
    const Ekr::lip::tDataTable* table = fContextTable();
    if (box == nullptr || box->mDisabled || table == nullptr)
    {
        return;
    }
    const f32 speed = fContextFloat(*table, mContextRow, 9);
    const f32 limit = fContextFloat(*table, mContextRow, 11);
    tVec3f centre;
    tVec3f axes[3];
    tVec3f half;
    box->fBox(centre, axes, half, 0.0f);
    const tVec3f p = mPhysics.fPosition();
    f32 side = (p - centre).fDot(axes[0]);
    // Limits how far off the middle the soldier lands: 1.2 with a limit of 0.5 becomes 0.5, while
    // a negative limit leaves the side free.
    if (limit >= 0.0f)
    {
        side = std::clamp(side, -limit, limit);
    }
    const tVec3f landing = centre + axes[1] * half.y + axes[0] * side;
    tVec3f flat = landing - p;
    flat.y = 0.0f;
    const f32 horizontal = flat.fLength();
    f32 angle = 0.0f;
    if (!Ekr::fBallisticLaunchAngle(angle, speed, Ekr::Math::tVec2f(horizontal, landing.y - p.y),
                                    mPhysics.mGravity, false))
    {
        return;
    }
    const tVec3f u = horizontal > 0.0f ? flat / horizontal : tVec3f(0.0f, 0.0f, 1.0f);
    // As u has length 1, the velocity keeps the row's speed: at 10 and 30 degrees, 8.66 goes
    // forward and 5 up.
    mPhysics.mPendingVelocity =
        tVec3f(std::cos(angle) * u.x * speed, std::sin(angle) * speed, std::cos(angle) * u.z * speed);
    mPhysics.fSetFlag(Ekr::Physics::tStandard::STANDARD_PHYSICS_PENDING_VELOCITY);
    mPhysics.mFallTime = 0.0f;
}
} // namespace Gav
