/*
 * Gives a game unit its settings, hit points, facing, audio, linked children and place in the
 * level. Values come from a table row looked up by unit id and country through tUnitServices, and
 * some are overridden or mirrored by enum values on the owner entity. fOnSpawn runs the setup in
 * an order that matters: row settings come first, because the level lists, hit points and audio
 * read the team, type and names they fix. fOnDelete takes the unit out of the lists again and
 * releases what it holds. Several steps can be reached by more than one path, so flags such as
 * mSettingsApplied, mInLevelLists and mInAliveList make repeated calls harmless.
 */
#include "game/unit/UnitDevVars.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "game/unit/tCargo.hpp"
#include "game/unit/tHitPointSyncComponent.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/level/presentation/tDisplayCase.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tEntity.hpp"

#include "engine/audio/tAudioSystem.hpp"
#include "engine/fx/tAudioLogic.hpp"
#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/math/Math.hpp"
#include "engine/math/tQuaternion.hpp"

#include "engine/math/tRandom.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Gav
{
using namespace Ekr;

namespace
{
// The share of the maximum hit points handed to the hit-point parent, by the entity's
// DAMAGE_TRANSFER_MULTIPLIER value (its last value, "FIFTY", gives 40).
constexpr f32 cDamageTransfer[] = {0.1f, 0.5f, 1.0f, 2.0f, 3.0f, 5.0f, 10.0f, 20.0f, 30.0f, 40.0f};

// The entries of a comma-separated cell, trimmed; empty entries keep their places.
tStringArray fSplitList(const tStringPtr& text)
{
    tStringArray entries;
    if (!text.fEmpty())
    {
        StringUtil::fSplit(entries, text.fCStr(), ",", true, true);
    }
    return entries;
}

} // namespace

// Replaces the list's contents, so an empty cell leaves it empty. The order of the cell and any
// repeated names are kept.
void tUnitLogic::fParseUnitTypeList(const tStringPtr& text, tGrowableArray<u32>& list)
{
    list.fSetCount(0);
    const tStringArray types = fSplitList(text);
    for (u32 i = 0; i < types.fCount(); ++i)
    {
        // A name the game does not know (-1) is skipped.
        const s32 type = UNIT_TYPEValueStringToEnum(tStringPtr(types[i]));
        if (type >= 0 && type < 15)
        {
            list.fPushBack(static_cast<u32>(type));
        }
    }
}

namespace
{
Math::tVec3f fTeamFacing(s32 team)
{
    // When the services have no direction for the team, the facing falls back to the positive Z
    // axis.
    return tUnitServices::fGet().fTeamFacing(team).value_or(Math::tVec3f::cZAxis);
}
} // namespace

const tLogicClassToken tUnitLogic::cClassToken{"tUnitLogic"};

// Identity ------------------------------------------------------------------------------------

void tUnitLogic::fSetTeam(s32 team)
{
    // Before the spawn only the member changes; fOnSpawn puts the unit into the level's lists
    // later, under whatever team it has by then.
    if (!mSpawned)
    {
        mTeam = team;
        return;
    }
    // The unit leaves the lists while mTeam still holds the old team and enters them again under
    // the new one. Changing the member first would make the removal see the wrong team.
    fRemoveFromLevel();
    mTeam = team;
    if (tEntity* owner = fOwnerEntity())
    {
        owner->fSetEnumValue(tLevelLogic::cEnumTeam, team);
    }
    fAddToLevel();
}

void tUnitLogic::fSetUnitType(s32 type) noexcept
{
    mUnitType = type;
    // Set even when the given type is none, so that fApplyRowSettings does not replace a type
    // chosen by code with the one from the row.
    mUnitTypeSet = true;
}

void tUnitLogic::fSetUnitID(const tStringPtr& unitId)
{
    // The localisation key follows the id only while the two are equal. A key of its own, taken
    // from the row, survives a change of id.
    if (mLocKey == mUnitId)
    {
        mLocKey = unitId;
    }
    mUnitId = unitId;
}

s32 tUnitLogic::fDifficulty()
{
    // An override of -1 means there is none. The result is added to column numbers in
    // fMaxHitPoints and fUnitAttributeDestroyValue, so a value outside the known range becomes
    // casual instead of selecting an unrelated column.
    const s32 override = tUnitServices::fGet().fDifficultyOverride();
    const s32 d = override != -1 ? override : (tUnitServices::fGet().fDifficulty());
    return d >= DIFFICULTY_CASUAL && d <= DIFFICULTY_GENERAL ? d : DIFFICULTY_CASUAL;
}

namespace
{
// A unit shown in a display case is marked as a display model and drawn at its table's size.
void fPrepareDisplayedUnit(tEntity& model, Math::tMat3f& target)
{
    tUnitLogic* unit = tUnitLogic::fFromEntity(&model);
    if (unit == nullptr)
    {
        return;
    }
    // fAddToLevel turns away units with this creation type, so a displayed unit stays out of the
    // level's lists.
    unit->fSetCreationType(tUnitLogic::cCreationDisplayPurposes);
    const f32 scale = unit->fDisplayScale();
    // Only the three axes are scaled; the translation stays, so the model grows in place.
    target.fSetXAxis(target.fXAxis() * scale);
    target.fSetYAxis(target.fYAxis() * scale);
    target.fSetZAxis(target.fZAxis() * scale);
}

// Initialising this constant is what registers the preparer; its value is not read here.
[[maybe_unused]] const bool gDisplayedUnitsPrepared = []
{
    tDisplayCaseModels::fSetUnitPreparer(&fPrepareDisplayedUnit);
    return true;
}();
} // namespace

// Without tables the value is 0, so everything derived by multiplication, such as the maximum hit
// points, becomes 0 too.
f32 tUnitLogic::fRowFloat(s32 column) const
{
    const tUnitTables* tables = tUnitServices::fGet().fUnitTables();
    return tables != nullptr ? tables->fFloat(mUnitId, mCountry, column) : 0.0f;
}

// Picks one column and then scales its value. Versus wins over everything, then the selectable
// tag, then one column per difficulty: difficulty 2 reads cColumnMaxHitPoints + 2. The result is
// computed afresh on each call, so it follows a change of difficulty or modifier.
f32 tUnitLogic::fMaxHitPoints() const
{
    const s32 d = fDifficulty();
    const tEntity* owner = fOwnerEntity();
    s32 column = cColumnMaxHitPoints + d;
    if (tLevelLogic::fCurrentIsVersus())
    {
        column = cColumnMaxHitPointsVersus;
    }
    else if (owner != nullptr && owner->fHasAnyGameTag(cTagSelectable))
    {
        column = cColumnMaxHitPointsSelectable;
    }
    f32 value = fRowFloat(column);
    if (mUnitType == UNIT_TYPE_TOY_BOX)
    {
        // A negative lobby percentage means no lobby setting, so no scaling. For a row value of
        // 1000, a box factor of 2 and 50 percent, the result is 1000 * 2 * 0.5 = 1000, before the
        // unit's own modifier.
        value *= static_cast<f32>(tUnitServices::fGet().fGoalBoxFactor(d));
        const f32 percent = tUnitServices::fGet().fGoalBoxLobbyPercent();
        if (percent >= 0.0f)
        {
            value *= percent / 100.0f;
        }
    }
    return value * mHitPointsModifier;
}

// Versus has a single column, other modes one per difficulty. The selectable tag plays no part
// here, unlike in fMaxHitPoints.
f32 tUnitLogic::fUnitAttributeDestroyValue() const
{
    return fRowFloat(tLevelLogic::fCurrentIsVersus() ? cColumnDestroyValueVersus
                                                     : cColumnDestroyValue + fDifficulty());
}

f32 tUnitLogic::fSellValue() const
{
    return fRowFloat(cColumnSellValue);
}

f32 tUnitLogic::fRepairCost() const
{
    return fRowFloat(cColumnRepairCost);
}

// Both fOnSpawn and fAddToAliveList call this, and whichever comes first does the work. An id,
// country or entity value changed after that is not read again here, so they must be in place
// before either call.
void tUnitLogic::fApplyRowSettings()
{
    if (mSettingsApplied)
    {
        return;
    }
    mSettingsApplied = true;
    tEntity* owner = fOwnerEntity();
    if (owner != nullptr && mTeam == TEAM_NONE)
    {
        // Only a unit without a team takes the entity's. The default, TEAM_NONE + 1, lies just
        // outside the accepted range and so stands for an entity that carries no team value.
        const s32 team = owner->fQueryEnumValue(tLevelLogic::cEnumTeam, TEAM_NONE + 1);
        if (team >= 0 && team <= TEAM_NONE)
        {
            mTeam = team;
        }
    }
    const tUnitTables* tables = tUnitServices::fGet().fUnitTables();
    const bool hasRow = tables != nullptr && tables->fRow(mUnitId, mCountry) >= 0;
    const tStringPtr locKey = hasRow ? tables->fString(mUnitId, mCountry, cColumnLocKey) : tStringPtr();
    // A missing row or an empty cell leaves the unit id itself as the key, which fSetUnitID relies
    // on when it decides whether the key follows the id.
    mLocKey = locKey.fEmpty() ? mUnitId : locKey;
    if (!mUnitTypeSet)
    {
        // A type the game does not know counts as none.
        const s32 type =
            hasRow ? UNIT_TYPEValueStringToEnum(tables->fString(mUnitId, mCountry, cColumnUnitType)) : 0;
        // Zero is also what a unit without a row gets above, so it counts as none along with the
        // negative result for an unknown name.
        mUnitType = type > 0 ? type : UNIT_TYPE_NONE;
    }
    if (hasRow)
    {
        // Comma-separated lists: further unit types; the delivery box's audio events.
        fParseUnitTypeList(tables->fString(mUnitId, mCountry, cColumnExtraUnitTypes), mExtraUnitTypes);
        const s32 size =
            NAVMESH_UNIT_SIZEValueStringToEnum(tables->fString(mUnitId, mCountry, cColumnNavMeshSize));
        mNavMeshSize = size > 0 ? static_cast<u32>(size) : 0;
        const tStringArray audio = fSplitList(tables->fString(mUnitId, mCountry, cColumnDeliveryAudio));
        // A cell of "a,b,c" gives b as the spawn event and c as the remove event; the first entry
        // is not read here. A shorter list leaves the missing events as they were.
        if (audio.fCount() > 1)
        {
            mSpawnAudioEvent = tStringPtr(audio[1]);
        }
        if (audio.fCount() > 2)
        {
            mRemoveAudioEvent = tStringPtr(audio[2]);
        }
        // The table holds degrees and the member radians: 90 becomes about 1.571.
        mFacingStepAngle = fRowFloat(cColumnFacingStep) * Math::cPi / 180.0f;
        const f32 fadeIn = fRowFloat(cColumnFadeIn);
        // Exactly -1 stands for no fade-in; any other number, 0 included, starts one.
        if (fadeIn != -1.0f)
        {
            fStartFadeIn(fadeIn);
        }
    }
    if (owner != nullptr)
    {
        // The settled type and size are written back to the entity, so code that holds just the
        // entity can query them. This has to follow the row's values above.
        owner->fSetEnumValue(tLevelLogic::cEnumUnitType, mUnitType);
        owner->fSetEnumValue(cEnumNavMeshUnitSize, static_cast<s32>(mNavMeshSize));
        const s32 personality = owner->fQueryEnumValue(cEnumPersonalityType, -1);
        if (personality >= 0)
        {
            mPersonalityName = PERSONALITY_TYPEEnumToValueString(static_cast<u32>(personality));
        }
        const s32 transfer = owner->fQueryEnumValue(cEnumDamageTransferMultiplier, -1);
        // The entity's value is used as an index into the table, so both ends are checked. Value
        // 2, for example, gives a factor of 1.0.
        if (transfer >= 0 && transfer < static_cast<s32>(std::size(cDamageTransfer)))
        {
            mDamageTransferModifier = cDamageTransfer[transfer];
        }
        const s32 fire = owner->fQueryEnumValue(cEnumFireEffectOverride, -1);
        if (fire >= 0)
        {
            mFireEffects[PERSISTENT_EFFECT_BEHAVIOR_FIRE] =
                tGameEffectRef(tStringPtr(FIREEFFECTOVERRIDEEnumToValueString(static_cast<u32>(fire))), true);
        }
        const s32 friendly = owner->fQueryEnumValue(cEnumFriendlyFire, 2);
        // The value 2 doubles as the query's default and as the sign to leave the member alone.
        if (friendly != 2)
        {
            mFriendlyFire = friendly;
        }
    }
}

void tUnitLogic::fSetLogicType(s32 type)
{
    // The member is kept even without an entity; fOnSpawn calls this again with it, which brings a
    // type chosen early onto the entity.
    mLogicType = type;
    if (tEntity* owner = fOwnerEntity())
    {
        owner->fSetEnumValue(cEnumLogicType, type);
    }
}

// Children by name ----------------------------------------------------------------------------

void tUnitLogic::fFindNamedChildren()
{
    static const tStringPtr cTargetOffset("targetOffset");
    static const tStringPtr cCollision("collision");
    static const tStringPtr cHealthBar("healthBar");
    // The position of a name here is also its slot in mCameraAnchors, so the order must agree with
    // the tCameraAnchor values. Reordering one without the other would swap cameras.
    static const tStringPtr cAnchors[] = {tStringPtr("useCamNear"), tStringPtr("useCamFar"),
                                          tStringPtr("useCamTarget"), tStringPtr("useCamCinematic")};
    static const tStringPtr cScopeAnchor("useCamScopeAnchor");
    // The default places the health bar 2.5 units up; a child named "healthBar" replaces it below.
    mHealthBarOffset = Math::tVec3f(0.0f, 1.0f, 0.0f) * 2.5f;
    tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    owner->fForEachChild(
        [&](tEntity& child)
        {
            const tStringPtr& name = child.fGetNameStr();
            if (name == cTargetOffset)
            {
                mTargetOffset = child.fParentRelativeXForm().fTranslation();
            }
            else if (name == cCollision)
            {
                // Every child of this name is collected, whereas for the offsets and anchors the
                // last one visited wins.
                mCollisionShapes.fPushBack(tRefCounterPtr<tEntity>(&child));
            }
            else if (name == cHealthBar)
            {
                mHealthBarOffset = child.fParentRelativeXForm().fTranslation();
            }
            else if (name == cScopeAnchor)
            {
                mScopeAnchor = tEntityWeakPtr(&child);
            }
            for (u32 i = 0; i < std::size(cAnchors); ++i)
            {
                if (name == cAnchors[i])
                {
                    mCameraAnchors[i] = tRefCounterPtr<tEntity>(&child);
                }
            }
        });
    if (!mAltDebrisParentName.fEmpty())
    {
        mAltDebrisParent = tRefCounterPtr<tEntity>(owner->fFirstChildWithName(mAltDebrisParentName, true));
    }
}

// Rebuilds the list and the radius from nothing, so it may be called again after the children
// change. Children named "selection" that are not shapes are ignored.
void tUnitLogic::fBuildSelectionShapes()
{
    static const tStringPtr cSelection("selection");
    tEntity* owner = fOwnerEntity();
    mSelectionShapes.fSetCount(0);
    mSelectionRadius = 0.0f;
    if (owner == nullptr)
    {
        return;
    }
    // One sphere about the shapes' spheres, grown shape by shape from the origin.
    Math::tVec3f centre(0.0f, 0.0f, 0.0f);
    f32 radius = 0.0f;
    owner->fForEachChildWithName(
        [&](tEntity& child)
        {
            const tShapeEntity* shape = fLogicCast<tShapeEntity>(&child);
            if (shape == nullptr)
            {
                return;
            }
            mSelectionShapes.fPushBack(tRefCounterPtr<tEntity>(&child));
            const Math::tAabbf& box = shape->fObjectSpaceBox();
            const Math::tMat3f& placement = child.fParentRelativeXForm();
            const Math::tVec3f shapeCentre = placement.fXformPoint(box.fComputeCenter());
            // Half the diagonal is passed through the child's placement before it is measured, so
            // scaling on the child counts.
            const f32 shapeRadius = placement.fXformVector(box.fComputeDiagonal() * 0.5f).fLength();
            const f32 apart = (shapeCentre - centre).fLength();
            // A shape whose centre lies inside the sphere only widens it; one outside also moves
            // the centre halfway towards itself. A first shape at (4, 0, 0) with radius 1 gives
            // centre (2, 0, 0) and radius 2 + 1 + 0 = 3. A second at (3, 0, 0) with radius 1 is
            // then 1 away, and max(3, 1 + 1) leaves the radius at 3.
            if (radius * radius >= apart * apart)
            {
                radius = std::max(radius, apart + shapeRadius);
            }
            else
            {
                centre = (centre + shapeCentre) * 0.5f;
                radius = apart * 0.5f + shapeRadius + radius;
            }
        },
        cSelection);
    // The stored radius is measured from the unit's origin, not from the sphere's centre. In the
    // example above it is 2 + 3 = 5, which still reaches the far side of the first shape.
    mSelectionRadius = centre.fLength() + radius;
}

const tStringPtr& tUnitLogic::fNoUnitId()
{
    static tNeverDestroyed<tStringPtr> none("NONE");
    return none.fGet();
}

tLocalizedString tUnitLogic::fLocNameOf(const tStringPtr& unitId)
{
    // A unit given no id has no name to ask the tables for.
    if (unitId.fNull() || unitId.fView().empty() || unitId == fNoUnitId())
    {
        return tLocalizedString::fEmptyString();
    }
    return tLocMgr::fInstance().fLocString(unitId);
}

tLocalizedString tUnitLogic::fLocClassOf(const tStringPtr& unitId)
{
    // The key is the id with a suffix: the id "Tank" asks for "Tank_Class".
    return tLocMgr::fInstance().fLocString(tStringPtr(std::string(unitId.fCStr()) + "_Class"));
}

tLocalizedString tUnitLogic::fLocPurchaseDescriptionOf(const tStringPtr& unitId)
{
    return tLocMgr::fInstance().fLocString(tStringPtr(std::string(unitId.fCStr()) + "_PurchaseDescription"));
}

bool tUnitLogic::fOwnedByUser() const
{
    // A negative index means no owner, and the services are then not asked at all.
    return mSharedState->mOwningPlayer >= 0 && tUnitServices::fGet().fHasUser(mSharedState->mOwningPlayer);
}

bool tUnitLogic::fOwnedByLocalUser() const
{
    return mSharedState->mOwningPlayer >= 0 &&
           tUnitServices::fGet().fIsLocalUser(mSharedState->mOwningPlayer);
}

bool tUnitLogic::fOwnedByRemoteUser() const
{
    // An owner index with no user behind it is not remote either.
    return fOwnedByUser() && !fOwnedByLocalUser();
}

void tUnitLogic::fAddDefaultCollisionBox()
{
    tEntity* owner = fOwnerEntity();
    // A box is added only when no collision shape is known. Running this before fFindNamedChildren
    // would therefore put a box beside the unit's real shapes.
    if (owner == nullptr || mCollisionShapes.fCount() != 0)
    {
        return;
    }
    // The bounds are taken before the box is attached, so it does not count itself.
    tBoxEntity* box = new tBoxEntity(owner->fCombinedObjectSpaceBox(), false);
    box->fAddGameTags(cTagDummy);
    box->fAttachAndSpawn(owner);
    mCollisionShapes.fPushBack(tRefCounterPtr<tEntity>(box));
}

Math::tAabbf tUnitLogic::fSelectionBox() const
{
    Math::tAabbf box;
    // The box starts invalid so that the first shape alone sets its bounds. Without shapes it is
    // returned invalid, which callers have to check. It is built from the collision shapes, not
    // the selection shapes, and lies in the unit's own space.
    box.fInvalidate();
    for (u32 i = 0; i < mCollisionShapes.fCount(); ++i)
    {
        tEntity* child = mCollisionShapes[i].fGetRawPtr();
        if (const tShapeEntity* shape = fLogicCast<tShapeEntity>(child))
        {
            box.fGrow(shape->fObjectSpaceBox().fTransform(child->fParentRelativeXForm()));
        }
    }
    return box;
}

Math::tVec3f tUnitLogic::fCameraTargetPosition() const
{
    const tEntity* target = mCameraAnchors[cCamTarget].fGetRawPtr();
    return target != nullptr ? target->fGetPosition() : Math::tVec3f(0.0f, 0.0f, 1.0f);
}

// Works in the unit's own space. Without a near anchor the eye sits 10 up and 25 behind, looking
// slightly downwards. With a far anchor as well, mCamZoom blends between them: 0 is the near
// anchor and 1 the far one.
void tUnitLogic::fCameraViewLocal(Math::tVec3f& direction, Math::tVec3f& position) const
{
    const tEntity* nearAnchor = mCameraAnchors[cCamNear].fGetRawPtr();
    if (nearAnchor == nullptr)
    {
        direction = Math::tVec3f(0.0f, -0.25f, 1.0f);
        direction = direction / direction.fLength();
        position = Math::tVec3f(0.0f, 10.0f, -25.0f);
        return;
    }
    const auto axis = [](const tEntity& anchor)
    {
        const Math::tVec3f z = anchor.fParentRelativeXForm().fZAxis();
        const f32 length = z.fLength();
        // An axis scaled to almost nothing cannot be normalised, so forward is used instead of
        // dividing by about zero.
        return length > 1e-6f ? z / length : Math::tVec3f(0.0f, 0.0f, 1.0f);
    };
    direction = axis(*nearAnchor);
    position = nearAnchor->fParentRelativeXForm().fTranslation();
    if (const tEntity* farAnchor = mCameraAnchors[cCamFar].fGetRawPtr())
    {
        // With the near anchor at z -10, the far one at z -30 and a zoom of 0.25, the eye is at
        // -10 + (-20 * 0.25) = -15. A straight blend of two unit directions is shorter than 1,
        // hence the second normalisation below.
        direction = direction + (axis(*farAnchor) - direction) * mCamZoom;
        position = position + (farAnchor->fParentRelativeXForm().fTranslation() - position) * mCamZoom;
        const f32 length = direction.fLength();
        direction = length > 1e-6f ? direction / length : Math::tVec3f(0.0f, 0.0f, 1.0f);
    }
}

void tUnitLogic::fZoomCamera(f32 dt, f32 input) noexcept
{
    // Input below a quarter is ignored, so a stick that rests slightly off centre does not creep.
    // Positive input moves towards the near anchor: a zoom of 0.5 with dt 0.1 and input 1 becomes
    // 0.425.
    if (std::fabs(input) >= 0.25f)
    {
        mCamZoom = std::clamp(mCamZoom - dt * input * 0.75f, 0.0f, 1.0f);
    }
}

f32 tUnitLogic::fPlaneDistance(const Math::tVec3f& point, const Math::tVec3f& normal) noexcept
{
    // The lower limit of 0.1 keeps the distance above zero even for a point lying on the plane.
    return std::max(std::fabs(point.fDot(normal)), 0.1f);
}

void tUnitLogic::fOnPickedUp()
{
    const tEntity* owner = fOwnerEntity();
    if (owner != nullptr && owner->fLogicHolder().fHasScriptObject())
    {
        tScriptFunction(owner->fLogicHolder().fScriptObject(), "OnPickedUp").fCall();
    }
}

Math::tVec3f tUnitLogic::fClosestCollisionPoint(const Math::tVec3f& point) const
{
    const tEntity* owner = fOwnerEntity();
    // The answer when there is no usable shape: the entity's position, or the given point itself
    // without an entity.
    Math::tVec3f closest = owner != nullptr ? owner->fGetPosition() : point;
    f32 best = -1.0f;
    for (u32 i = 0; i < mCollisionShapes.fCount(); ++i)
    {
        if (const tShapeEntity* shape = fLogicCast<tShapeEntity>(mCollisionShapes[i].fGetRawPtr()))
        {
            const Math::tVec3f candidate = shape->fClosestPoint(point);
            const f32 distance = (candidate - point).fLengthSquared();
            // A negative best means nothing has been found yet. Squared distances are enough for
            // comparing and spare the square root.
            if (best < 0.0f || distance < best)
            {
                best = distance;
                closest = candidate;
            }
        }
    }
    return closest;
}

tEntity* tUnitLogic::fCameraAnchor(tCameraAnchor anchor) const noexcept
{
    // The scope anchor is held weakly, apart from the array, so it reads null once that child is
    // gone. Values beyond it also give null, which keeps the array index in range.
    if (anchor == cCamScopeAnchor)
    {
        return mScopeAnchor.fGetEntity();
    }
    return anchor < cCamScopeAnchor ? mCameraAnchors[anchor].fGetRawPtr() : nullptr;
}

// Facing --------------------------------------------------------------------------------------

void tUnitLogic::fRotateFacing(s32 steps, bool initialise)
{
    const Math::tVec3f team = fTeamFacing(mTeam);
    tEntity* owner = fOwnerEntity();
    // mFacingSteps divides here and in the wrap below, so it must not be zero.
    const f32 step = Math::c2Pi / static_cast<f32>(mFacingSteps);
    if (initialise && mCreationType == cCreationFromLevel && owner != nullptr)
    {
        Math::tVec3f forward = owner->fGetMatrix().fZAxis();
        forward.fNormalizeSafe(Math::tVec3f::cZAxis);
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives
        // no number; the clamp prevents that.
        const f32 theta = std::acos(std::clamp(forward.fDot(team), -1.0f, 1.0f));
        // Rounds to the nearest step. With 8 steps and a placement 90 degrees off the team's
        // direction, 1.571 / 0.785 = 2 gives index -2, which the next line wraps to 6.
        mFacingIndex = -static_cast<s32>(std::floor(theta / step + 0.5f));
    }
    // The remainder of a negative number is negative in C++, so the step count is added and the
    // remainder taken again. The index always ends between 0 and mFacingSteps - 1, for negative
    // steps too.
    mFacingIndex = ((mFacingIndex + steps) % mFacingSteps + mFacingSteps) % mFacingSteps;
    const Math::tQuatf turn(Math::tAxisAnglef(Math::tVec3f::cYAxis, step * static_cast<f32>(mFacingIndex)));
    mFacingDir = turn.fRotate(team);
    // Only a ghost is turned at once. For other units the new direction is just stored in
    // mFacingDir, and the entity stays as it is.
    if (mCreationType == cCreationGhost && owner != nullptr)
    {
        Math::tMat3f matrix = owner->fGetMatrix();
        matrix.fSetOrientation(mFacingDir, matrix.fYAxis());
        owner->fMoveToXForm(matrix);
    }
}

f32 tUnitLogic::fFacingAngle() const noexcept
{
    // With 8 steps, index 2 gives a quarter turn. The index is read as a signed byte, so an unset
    // -1 gives minus one step.
    return Math::c2Pi / static_cast<f32>(mFacingSteps) * static_cast<f32>(static_cast<s8>(mFacingIndex));
}

// Clears the AI overrides on every weapon, even idle ones, and ends fire only on those that are
// firing. The entity and the hit-point-linked children are then told as well, because the
// children's weapons belong to other units.
void tUnitLogic::fCancelAllWeaponFire()
{
    tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    std::vector<tWeapon*> weapons;
    fAllWeapons(weapons);
    for (tWeapon* weapon : weapons)
    {
        weapon->fSetAIFireOverride(false);
        weapon->fSetAITargetOverride(nullptr);
        if (weapon->fFiring())
        {
            weapon->fEndFire();
        }
    }
    owner->fHandleLogicEvent(tLogicEvent(GAME_EVENT_USER_FIRE_END));
    // A weapon index of -1 addresses all the child lists.
    fForwardWeaponAction(WEAPON_ACTION_END_FIRE, -1);
}

void tUnitLogic::fForwardWeaponAction(s32 action, s32 weaponIndex)
{
    // One event for every child.
    const tLogicEvent event(GAME_EVENT_WEAPON_ACTION, new tIntEventContext(action));
    for (u32 list = 0; list < mLinkedChildren.size(); ++list)
    {
        // A negative index reaches every list, any other only the list of that number. Children
        // without a usable weapon index sit in the last list, as fFindHitpointLinkedChildren sorts
        // them. Without linked children there are no lists and the loop does nothing.
        if (weaponIndex >= 0 && list != static_cast<u32>(weaponIndex))
        {
            continue;
        }
        for (const tEntityWeakPtr& child : mLinkedChildren[list])
        {
            if (tEntity* entity = child.fGetEntity())
            {
                entity->fHandleLogicEvent(event);
            }
        }
    }
}

void tUnitLogic::fAddExplicitTarget(tEntity* entity)
{
    if (entity != nullptr)
    {
        // The list holds counted references, so a target object stays alive while it is listed;
        // fOnDelete empties the list.
        mExplicitTargets.fPushBack(tRefCounterPtr<tEntity>(entity));
    }
}

namespace
{
// Every descendant of the entity: its children in order, then each child's descendants.
template <typename tVisit>
void fVisitDescendants(const tEntity& entity, const tVisit& visit)
{
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        visit(*entity.fChild(i));
    }
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        fVisitDescendants(*entity.fChild(i), visit);
    }
}
} // namespace

// Appends the passenger seats below the unit to the given list and deals each a personality. The
// first four seats get the values 0 to 3 without repetition; once the pool is empty, later seats
// draw freely and may repeat. The caller's list is not cleared first.
void tUnitLogic::fAssignPassengerPersonalities(std::vector<tRefCounterPtr<tEntity>>& seats)
{
    const tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    std::vector<s32> pool{0, 1, 2, 3};
    fVisitDescendants(*owner,
                      [&](tEntity& entity)
                      {
                          tUnitLogic* seat = fLogicCast<tUnitLogic>(entity.fLogic());
                          if (seat == nullptr || !seat->fIsPassengerSeat())
                          {
                              return;
                          }
                          seats.emplace_back(&entity);
                          // Each seat takes exactly one draw, whether the pool is empty or not.
                          // The order in which the descendants are visited thus decides which seat
                          // gets which draw.
                          const f32 r = tRandom::fObjectiveRand().fFloatZeroToOne();
                          s32 value = 0;
                          if (pool.empty())
                          {
                              value = static_cast<s32>(std::floor(r * 3.98f - 0.49f + 0.5f));
                          }
                          else
                          {
                              const f32 n = static_cast<f32>(pool.size());
                              // For a full pool and r = 0.6: 0.6 * 3.98 - 0.49 + 0.5 = 2.398, so
                              // index 2 and value 2 are taken. The last value then fills the gap,
                              // leaving 0, 1, 3.
                              size_t index =
                                  static_cast<size_t>(std::floor(r * (n - 1.0f + 0.98f) - 0.49f + 0.5f));
                              index = std::min(index, pool.size() - 1);
                              value = pool[index];
                              pool[index] = pool.back();
                              pool.pop_back();
                          }
                          seat->fSetPersonalityType(value);
                      });
}

void tUnitLogic::fSetPersonalityType(s32 value)
{
    // A negative value clears the name. If the audio source does not exist yet, the switch is left
    // out here and fSetupVoice passes the stored name on later.
    mPersonalityName = value >= 0 ? PERSONALITY_TYPEEnumToValueString(static_cast<u32>(value)) : tStringPtr();
    if (tEntity* owner = fOwnerEntity())
    {
        owner->fSetEnumValue(cEnumPersonalityType, value);
    }
    if (mAudioSource)
    {
        mAudioSource->fSetSwitchByName(tStringPtr("Personality_Type"), mPersonalityName);
    }
}

void tUnitLogic::fSetupVoice()
{
    constexpr u32 cVoiceParameter = 0x26341EDE;
    // Needs the source made by fSetUpAudio, so calling it earlier has no effect.
    if (!mAudioSource)
    {
        return;
    }
    mAudioSource->fSetSwitchByName(tStringPtr("Personality_Type"), mPersonalityName);
    mAudioSource->fSetAudioParam(cVoiceParameter, 1.0f);
    // The source is lifted above the unit's origin, so the voice does not come from the ground
    // point.
    Math::tMat3f raised = Math::tMat3f::cIdentity;
    raised.fSetTranslation(Math::tVec3f(0.0f, UnitDevVars::gCharacterEmitterHeight, 0.0f));
    mAudioSource->fSetParentRelativeXForm(raised);
}

// Audio ---------------------------------------------------------------------------------------

void tUnitLogic::fSetUpAudio()
{
    tEntity* owner = fOwnerEntity();
    // An existing source ends the call, so the spawn events below are not posted twice.
    if (owner == nullptr || mAudioSource)
    {
        return;
    }
    mAudioSource = tRefCounterPtr<tAudioSource>(new tAudioSource(mUnitId.fCStr()));
    mAudioSource->fAttachAndSpawn(owner);
    // The switches are set before the first event is posted, so that event already sounds with
    // them.
    mAudioSource->fSetSwitchByName(tStringPtr("UNIT_ID"), fUnitIdSwitch());
    mAudioSource->fSetSwitchByName(tStringPtr("Barrage_Faction"), mCountry);
    if (!fIsCharacter())
    {
        fPostAudioEvent(cAudioSpawned);
    }
    if (mLogicType == LOGIC_TYPE_CHARACTER && mUnitType == UNIT_TYPE_VEHICLE)
    {
        fPostAudioEvent(cAudioVehicleCharacterSpawned);
    }
    // A unit delivered in a box.
    if (mUseDeliveryBoxSpawnAnimation != 0)
    {
        if (mSharedState->mOwningPlayer >= 0)
        {
            tUnitServices::fGet().fPlayerAudioSwitch(mSharedState->mOwningPlayer, cDeliverySwitch,
                                                     cDeliverySpawned);
        }
        // Played on the audio system's master source, not on the unit's own. The event name comes
        // from the table row, so fApplyRowSettings must have run before.
        fPostMasterAudio(mSpawnAudioEvent);
    }
}

tStringPtr tUnitLogic::fUnitIdSwitch() const
{
    const tEntity* owner = fOwnerEntity();
    // An audio type on the entity takes the place of the unit id, so units with different ids can
    // share one set of sounds.
    const s32 audioType = owner != nullptr ? owner->fQueryEnumValue(cEnumAudioTypeId, -1) : -1;
    return audioType >= 0 ? AUDIO_TYPE_IDEnumToValueString(static_cast<u32>(audioType)) : mUnitId;
}

void tUnitLogic::fPostMasterAudio(const tStringPtr& eventName)
{
    const tRefCounterPtr<tAudioSystem>& audio = tAudioSystem::fInstance();
    // Without a name, an audio system or a master source, the event is dropped silently.
    if (!eventName.fEmpty() && audio && audio->fMasterSource())
    {
        audio->fMasterSource()->fPostEventByName(eventName);
    }
}

void tUnitLogic::fAudioEvent(const tStringPtr& eventName)
{
    if (mAudioSource)
    {
        mAudioSource->fPostEventByName(eventName);
    }
}

void tUnitLogic::fAddAudioChild(tEntity& child, tUnitAudioLinker::tLists lists)
{
    if (mAudioLinker)
    {
        mAudioLinker->fAdd(child, lists);
        return;
    }
    // Until fSetUpAudioLinker has run there is no linker, so the child waits here, held weakly,
    // and is handed over then.
    mPendingAudioChildren.fPushBack(tUnitAudioLinker::tPending{tEntityWeakPtr(&child), lists});
}

void tUnitLogic::fLinkChildAudioLogics(s32 first, s32 second)
{
    tEntity* owner = fOwnerEntity();
    if (!mAudioSource || owner == nullptr)
    {
        return;
    }
    // The first argument chooses the source's event children, the second its parameter children;
    // any nonzero value counts as yes.
    const tUnitAudioLinker::tLists lists{first != 0, second != 0};
    fVisitDescendants(*owner,
                      [&](tEntity& entity)
                      {
                          if (fLogicCast<tAudioLogic>(entity.fLogic()) != nullptr)
                          {
                              fAddAudioChild(entity, lists);
                          }
                      });
    // The audio logics that have their sources link now; the others as theirs come.
    if (mAudioLinker)
    {
        mAudioLinker->fTick();
    }
    if (first != 0)
    {
        mAudioSource->fSetSwitchByName(tStringPtr("UNIT_ID"), fUnitIdSwitch());
    }
}

void tUnitLogic::fSetUpAudioLinker()
{
    // The linker takes the source as it is now, so this must follow fSetUpAudio. Given a null
    // source, it would link nothing.
    mAudioLinker = tUnitAudioLinkerPtr(new tUnitAudioLinker(mAudioSource));
    for (const tUnitAudioLinker::tPending& pending : mPendingAudioChildren)
    {
        // A child deleted while it was waiting reads null and is left out.
        if (tEntity* child = pending.mEntity.fGetEntity())
        {
            mAudioLinker->fAdd(*child, pending.mLists);
        }
    }
    mPendingAudioChildren.fSetCount(0);
}

void tUnitLogic::fDeliveryBoxRemoved()
{
    if (mUseDeliveryBoxSpawnAnimation == 0)
    {
        return;
    }
    if (mSharedState->mOwningPlayer >= 0)
    {
        tUnitServices::fGet().fPlayerAudioSwitch(mSharedState->mOwningPlayer, cDeliverySwitch,
                                                 cDeliveryRemoved);
    }
    fPostMasterAudio(mRemoveAudioEvent);
}

void tUnitLogic::fDebugText(std::ostream& out)
{
    out << "Team " << mTeam << "\nAI Flags Set: ";
    for (u32 i = 0; i < mAIData.fFlagCount(); ++i)
    {
        if (mAIData.fValue(i) != 0)
        {
            out << "\n  " << AIFLAGEnumToValueString(i);
        }
    }
}

void tUnitLogic::fSetOwningPlayer(s32 player)
{
    mSharedState->mOwningPlayer = player;
    // An owner given by index alone has no seat, so the seat of an earlier owner must not linger.
    mSharedState->mOwningSeat.fReset(nullptr);
    const s32 team = player >= 0 ? tUnitServices::fGet().fPlayerTeam(player) : -1;
    // A negative team, as for no owner, leaves the unit in the team it already has.
    if (team >= 0)
    {
        fSetTeam(team);
    }
}

void tUnitLogic::fSetOwner(s32 index, tPlayer& seat)
{
    mSharedState->mOwningPlayer = index;
    mSharedState->mOwningSeat.fReset(&seat);
    // Without an index the services cannot be asked, so the seat itself supplies the team.
    const s32 team = index >= 0 ? tUnitServices::fGet().fPlayerTeam(index) : seat.fTeam();
    if (team >= 0)
    {
        fSetTeam(team);
    }
}

void tUnitLogic::fSetOwningPlayer(tPlayer& player)
{
    tUnitServices& host = tUnitServices::fGet();
    const s32 id = player.fPlayerId();
    const tPlayer* const holder = host.fPlayerAt(id);
    // A player's id serves as the owner index when nobody else is found under it. If a player has
    // id 1 but another player is at 1, the services are asked for the real index instead.
    fSetOwner(holder == nullptr || holder == &player ? id : host.fPlayerIndexOf(player), player);
}

void tUnitLogic::fSetUserTeam(tPlayer& player)
{
    fSetTeam(player.fTeam());
    // This sets the team again from the services when they know one for the index, so their answer
    // has the last word.
    fSetOwningPlayer(player);
}

void tUnitLogic::fSetPickup(s32 pickup)
{
    mPickup = pickup;
    if (tEntity* owner = fOwnerEntity())
    {
        owner->fSetEnumValue(cEnumPickups, pickup);
    }
}

void tUnitLogic::fAssignPickup(s32 pickup)
{
    // The first pickup wins: -1 means none, and a unit that has one keeps it. fSetPickup has no
    // such check and overwrites.
    if (mPickup != -1)
    {
        return;
    }
    fSetPickup(pickup);
    if (tUnitServices::fGet().fShowPickupIcon(*this, pickup))
    {
        // Remembered only when the services really showed the icon, so fRemovePickupIcon asks for
        // removal only in that case.
        mPickupIconShown = true;
    }
}

void tUnitLogic::fRollRandomPickup()
{
    tUnitServices& services = tUnitServices::fGet();
    const tEntity* const owner = fOwnerEntity();
    if (!services.fRandomPickupsAllowed() || fTeam() == services.fMainPlayerTeam())
    {
        return;
    }
    // The draw stands first in the condition, so it is used up even when the entity's values then
    // refuse the pickup. Moving those checks forward would change how many draws the stream sees.
    // With a frequency of 0.25, a draw of 0.2 passes and 0.3 does not.
    if (services.fRandom().fFloatZeroToOne() <= UnitDevVars::gRandomPickupFreq.mValue && owner != nullptr &&
        owner->fQueryEnumValue(cEnumSpecialLevelObject, -1) == -1 &&
        owner->fQueryEnumValue(cEnumLinkedHitPoints, -1) == -1)
    {
        fAssignPickup(PICKUPS_BARRAGE_ROLL);
    }
}

void tUnitLogic::fRemovePickupIcon()
{
    if (mPickupIconShown)
    {
        // Cleared before the call, so a second removal, such as the one in fOnDelete, does
        // nothing.
        mPickupIconShown = false;
        tUnitServices::fGet().fRemovePickupIcon(*this);
    }
}

void tUnitLogic::fSetInAlarmZone(s32 in)
{
    // Only the step from outside to inside sends the event; staying inside or leaving is silent.
    // The new state is stored before the event, so its handlers already see it.
    const bool entering = mInAlarmZone == 0 && in != 0;
    mInAlarmZone = in != 0 ? 1 : 0;
    tEntity* owner = fOwnerEntity();
    if (entering && owner != nullptr)
    {
        owner->fHandleLogicEvent(tLogicEvent(GAME_EVENT_REAPPLY_MOTION_STATE));
    }
}

void tUnitLogic::fResetHitPoints()
{
    // Writes the value directly and records no gain or loss, unlike fSetHitPointsAsDecided.
    mHitPoints = fMaxHitPoints();
}

// Takes a final value and records the difference on the linked sync component, if there is one.
// Going from 80 to 65 records a loss of 15; an unchanged value is recorded as a loss of 0. The
// value is not limited to the maximum here.
void tUnitLogic::fSetHitPointsAsDecided(f32 hitPoints)
{
    // A value that is not a finite number is ignored and the old hit points stay, because it would
    // spoil every later sum.
    if (!std::isfinite(hitPoints))
    {
        return;
    }
    if (tHitPointSyncComponent* const component = fLinkedHitPointComponent())
    {
        if (hitPoints > mHitPoints)
        {
            component->fRecordGain(hitPoints - mHitPoints);
        }
        else
        {
            component->fRecordLoss(mHitPoints - hitPoints);
        }
    }
    // Must come last: the differences above need the old value.
    mHitPoints = hitPoints;
}

bool tUnitLogic::fIsRegeneratingHealth() const
{
    // Needs a positive rate, an expired delay and health under 99 percent, so a unit that is
    // nearly full does not count as regenerating.
    return mRegenRate > 0.0f && mRegenTimer <= 0.0f && fHealthPercent() < 0.99f;
}

tWeaponStation& tUnitLogic::fCrusherStation()
{
    // Created on first use, so units that crush nothing carry no extra station; fOnDelete clears
    // its banks only if it exists.
    if (!mCrusher)
    {
        mCrusher = tWeaponStationPtr(new tWeaponStation(this));
    }
    return *mCrusher;
}

void tUnitLogic::fFindHitpointLinkedChildren()
{
    tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    for (u32 i = 0; i < owner->fChildCount(); ++i)
    {
        tEntity* child = owner->fChild(i);
        // A proxy stands in for what it spawned, so the search steps down through first children
        // until it meets an entity that is not a proxy. The limit of 16 levels bounds the walk.
        for (u32 depth = 0; child != nullptr && child->fProxySpawnData() != nullptr && depth < 16; ++depth)
        {
            child = child->fChildCount() != 0 ? child->fChild(0) : nullptr;
        }
        tUnitLogic* unit = fFromEntity(child);
        if (unit == nullptr || unit == this || child->fQueryEnumValue(cEnumLinkedHitPoints, -1) < 0)
        {
            continue;
        }
        unit->fSetHitPointParent(this);
        // The lists are made at the first linked child, so units without any keep an empty vector.
        if (mLinkedChildren.empty())
        {
            mLinkedChildren.resize(cLinkedChildLists);
        }
        const s32 weapon = child->fQueryEnumValue(cEnumWeaponIndex, -1);
        // The last list gathers children without a usable weapon index. If there were 5 lists,
        // weapon 3 would go to list 3, while 4 and -1 would both go to list 4.
        const u32 list = weapon >= 0 && weapon < static_cast<s32>(cLinkedChildLists) - 1
                             ? static_cast<u32>(weapon)
                             : cLinkedChildLists - 1;
        mLinkedChildren[list].emplace_back();
        mLinkedChildren[list].back().fReset(child);
        // A second, flat list in the order found, used by fHitpointLinkedChild and for letting the
        // children go in fOnDelete.
        mAllLinkedChildren.emplace_back();
        mAllLinkedChildren.back().fReset(child);
    }
}

tEntity* tUnitLogic::fHitpointLinkedChild(u32 index) const noexcept
{
    // Null has two meanings here: the index is past the end, or the child has been deleted since.
    return index < mAllLinkedChildren.size() ? mAllLinkedChildren[index].fGetEntity() : nullptr;
}

void tUnitLogic::fVocDeath()
{
    tEntity* owner = fOwnerEntity();
    // The entity is tested first, so a unit without one does not use up a death voice that the
    // services would grant.
    if (owner != nullptr && tUnitServices::fGet().fTakeDeathVoice())
    {
        tUnitServices::fGet().fSpawnEffect(tStringPtr("Voc_Death"), *owner, owner->fGetPosition(), 1.0f);
    }
}

bool tUnitLogic::fWeaponBankIsValid(s32 station, s32 bank) const noexcept
{
    // The sign is tested before the cast, since -1 would otherwise become a huge unsigned index.
    const tWeaponStation* const found = station >= 0 ? fWeaponStationPtr(static_cast<u32>(station)) : nullptr;
    return found != nullptr && found->fIsValidBankIndex(bank);
}

bool tUnitLogic::fWeaponBankIsValid(s32 station, s32 bank, s32 weapon) const noexcept
{
    // The shorter check runs first, and only its success lets the station and bank pointers be
    // used without null tests.
    return fWeaponBankIsValid(station, bank) && fWeaponStationPtr(static_cast<u32>(station))
                                                    ->fBankPtr(static_cast<u32>(bank))
                                                    ->fIsValidWeaponIndex(weapon);
}

bool tUnitLogic::fEnableSelection() const noexcept
{
    const tEntity* owner = fOwnerEntity();
    return mSelectionEnabled && owner != nullptr && owner->fHasAnyGameTag(cTagSelectable);
}

tFilePathPtr tUnitLogic::fRowPath(s32 column) const
{
    const tUnitTables* tables = tUnitServices::fGet().fUnitTables();
    // An empty path is also the answer without tables, which fOnSpawn reads as a unit with no
    // strategy icon.
    return tables != nullptr ? tables->fPath(mUnitId, mCountry, column) : tFilePathPtr();
}

Math::tVec2f tUnitLogic::fRowPair(s32 column) const
{
    const tUnitTables* tables = tUnitServices::fGet().fUnitTables();
    return tables != nullptr ? tables->fPair(mUnitId, mCountry, column) : Math::tVec2f(0.0f, 0.0f);
}

tStringPtr tUnitLogic::fRowString(s32 column) const
{
    const tUnitTables* tables = tUnitServices::fGet().fUnitTables();
    return tables != nullptr ? tables->fString(mUnitId, mCountry, column) : tStringPtr();
}

// Life ----------------------------------------------------------------------------------------

void tUnitLogic::fAddToLevel()
{
    // Display models stay out of the level, and a unit already listed is not added twice. The flag
    // is set only when a level took the unit, so a call made without a level can be repeated
    // later.
    if (mCreationType == cCreationDisplayPurposes || mInLevelLists != 0)
    {
        return;
    }
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        level->fAddToAliveLists(*this);
        mInLevelLists = 1;
    }
}

void tUnitLogic::fRemoveFromLevel()
{
    if (mInLevelLists == 0)
    {
        return;
    }
    // Cleared even when the level is already gone, so the unit does not believe it is still
    // listed.
    mInLevelLists = 0;
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        level->fRemoveFromAliveLists(*this);
    }
}

void tUnitLogic::fAddToAliveList()
{
    // The count is kept under the localisation key, country and team, which the row settings may
    // still change. Counting before them could raise one entry and later lower another.
    fApplyRowSettings();
    tLevelLogic* level = tLevelLogic::fCurrent();
    if (level != nullptr && !mInAliveList)
    {
        level->fCountAlive(mLocKey, mCountry, mTeam, mWaveListLooping, true);
        mInAliveList = true;
    }
}

void tUnitLogic::fRemoveFromAliveList()
{
    // Reached both from the destroyed event and from fOnDelete; the flag makes sure a unit is
    // counted out once.
    if (!mInAliveList)
    {
        return;
    }
    mInAliveList = false;
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        level->fCountAlive(mLocKey, mCountry, mTeam, mWaveListLooping, false);
    }
}

// Key-frame events and the goal box are answered here and do not reach the base. The destroyed
// event updates the alive count and then goes on to the base, as does an animation event without a
// key-frame context.
bool tUnitLogic::fHandleLogicEvent(const tLogicEvent& event)
{
    if (event.mId == GAME_EVENT_ANIMATION)
    {
        if (const tKeyFrameEventContext* context = event.fContextAs<tKeyFrameEventContext>())
        {
            return fHandleKeyFrameEvent(context->mValue);
        }
    }
    else if (event.mId == GAME_EVENT_UNIT_DESTROYED)
    {
        fRemoveFromAliveList();
    }
    else if (event.mId == GAME_EVENT_REACHED_GOAL_BOX)
    {
        // The first arrival handles the goal itself; once mReachedGoal is set, another such event
        // starts the fade-out.
        if (!mReachedGoal)
        {
            fReachedEnemyGoal();
        }
        else
        {
            fStartFadeOut(UnitDevVars::gReachedGoalFadeTime.mValue);
        }
        return true;
    }
    return tLevelUnit::fHandleLogicEvent(event);
}

bool tUnitLogic::fHandleKeyFrameEvent(const Anim::tKeyFrameEvent& keyFrame)
{
    tEntity* owner = fOwnerEntity();
    switch (keyFrame.mType)
    {
        case cKeyFrameEffect:
            if (owner != nullptr)
            {
                tUnitServices::fGet().fSpawnEffect(keyFrame.mTag, *owner, owner->fGetPosition(), 1.0f);
            }
            return true;
        case cKeyFrameChangeState:
            // An override wins over the normal sequence of states, and the answer is then false
            // although the state was changed.
            if (mStateOverride != cNoStateOverride)
            {
                fChangeDamageState(mStateOverride, Math::tVec3f(0.0f, 0.0f, 0.0f));
                return false;
            }
            // A unit whose damage state has moved away from the first one is not advanced by its
            // animation.
            if (mDamageState != mFirstDamageState)
            {
                return false;
            }
            // Moves the starting state on by one but not past the last: with a last state of 2, 0
            // becomes 1 and 2 stays 2.
            mFirstDamageState = std::min(mFirstDamageState + 1, mLastDamageState);
            fReapplyChangeState();
            return true;
        case cKeyFrameRealDeath:
            return owner != nullptr && owner->fLogicHolder().fCallScript("RealDeath");
        case cKeyFrameCargoDrop:
            // fCargo makes the cargo if there is none, whereas the end event below looks at mCargo
            // directly and so does not create one.
            fCargo().fDropCargo(0);
            return true;
        case cKeyFrameCargoEnd:
            if (mCargo && mCargo->fWaitingForEnd())
            {
                mCargo->fCancelCargoDrop();
            }
            return true;
        default:
            return false;
    }
}

void tUnitLogic::fOnPause(u32 pauseMask)
{
    // A mask of 0 means running, which is how fOnSpawn uses it; any set bit counts as paused.
    fRunListsInsertOrRemove(cRunLists, static_cast<u32>(std::size(cRunLists)), pauseMask != 0);
}

void tUnitLogic::fSetGoalDriven(tGoalDrivenLogic* logic) noexcept
{
    mGoalDriven = logic;
    // Noted only when the logic differs from the unit's own in mGoalDrivenRef; setting that one
    // again clears the note.
    mWrittenGoalDriven = logic != mGoalDrivenRef.fNative() ? logic : nullptr;
}

void tUnitLogic::fOnSpawn()
{
    // From here on fSetTeam also moves the unit between the level's lists instead of changing just
    // the member.
    mSpawned = true;
    fOnPause(0);
    tLevelUnit::fOnSpawn();
    // The goal-driven AI joins the entity once, beside the unit as its logic (the entity then
    // spawns, pauses and deletes it with the unit and offers it the logic events the unit
    // leaves). A unit held as an extra logic spawns inside the entity's pass over its extra
    // logics, which must not grow under it: such a unit keeps its AI off the entity.
    if (tEntity* owner = fOwnerEntity(); owner != nullptr && owner->fLogic() == this)
    {
        // An AI that already has an owner entity is not added again.
        if (tGoalDrivenLogic* own = mGoalDrivenRef.fNative();
            own != nullptr && own->fOwnerEntity() == nullptr)
        {
            owner->fAddExtraLogic(own);
        }
    }
    // Has to come before the next two calls: the level lists see the team, and the maximum hit
    // points depend on the type.
    fApplyRowSettings();
    fAddToLevel();
    mHitPoints = fMaxHitPoints();
    // Units of either team whose row names a strategy icon carry an icon marker.
    if ((mTeam == TEAM_0 || mTeam == TEAM_1) &&
        (!fRowPath(cColumnStrategyCamIcon).fEmpty() || !fRowPath(cColumnStrategyCamIconTint).fEmpty()))
    {
        fAddIconMarker(cIconMarkerScript);
        tUnitServices::fGet().fRegisterIconMarker(*this, true);
    }
    if (mCreationType == cCreationGhost ||
        (fOwnerEntity() != nullptr && fOwnerEntity()->fHasAnyGameTag(cTagSelectable)))
    {
        fBuildSelectionShapes();
    }
    fFindNamedChildren();
    // Every child named "cargoDrop" is a drop point of the unit's cargo.
    if (tEntity* owner = fOwnerEntity())
    {
        static const tStringPtr cCargoDrop("cargoDrop");
        // fCargo is called inside the loop body, so a unit without drop points does not get a
        // cargo here.
        owner->fForEachChildWithName([this](tEntity& point) { fCargo().fAddDropPoint(&point); }, cCargoDrop);
    }
    mAIData.fSetFlagCount(cAIFlagCount);
    fSetUpDamageStates();
    fSetUpAudio();
    const u32 players = mTeam == TEAM_0 || mTeam == TEAM_1 ? tUnitServices::fGet().fPlayerCount() : 0;
    if (players > 0)
    {
        mPlayerLooks = std::make_unique<tUnitPlayerLooks>(players);
    }
    // A unit whose facing step has an integer part turns in steps; the others face their team's
    // direction. The cell may hold any number a file holds.
    if (fTruncateSaturated<s32>(fRowFloat(cColumnFacingStep)) != 0)
    {
        // An unset index starts at the team's own direction, while one chosen before the spawn is
        // kept.
        if (mFacingIndex == -1)
        {
            mFacingIndex = 0;
        }
        // Zero steps turn nothing, but with the second argument set a unit placed in the level
        // takes its index from its placement.
        fRotateFacing(0, true);
    }
    else
    {
        mFacingDir = fTeamFacing(mTeam);
    }
    const tEntity* owner = fOwnerEntity();
    if (owner != nullptr && owner->fHasAnyGameTag(cTagDoesntTakeDamage))
    {
        // Units with this tag take damage scaled by zero.
        mDamageModifier = 0.0f;
    }
    fSetLogicType(mLogicType);
    if (const tUnitTables* tables = tUnitServices::fGet().fUnitTables())
    {
        // The persistent-effect visuals of the row: fire, gas, stun.
        const s32 slots[] = {PERSISTENT_EFFECT_BEHAVIOR_FIRE, PERSISTENT_EFFECT_BEHAVIOR_GAS,
                             PERSISTENT_EFFECT_BEHAVIOR_STUN};
        for (s32 i = 0; i < 3; ++i)
        {
            // The three columns stand next to each other in the same order as the slots above, so
            // the loop index serves both.
            const tStringPtr effect = tables->fString(mUnitId, mCountry, cColumnPersistentEffects + i);
            if (!effect.fEmpty())
            {
                mFireEffects[slots[i]] = tGameEffectRef(effect, true);
            }
        }
        // The pair holds the delay and then the rate. A rate of 0 means the unit does not count as
        // regenerating.
        const Math::tVec2f regen = tables->fPair(mUnitId, mCountry, cColumnRegeneration);
        mRegenDelay = regen.x;
        mRegenRate = regen.y;
    }
    const bool selectable = owner != nullptr && owner->fHasAnyGameTag(cTagSelectable);
    for (u32 i = 0; i < mWeaponStations.fCount(); ++i)
    {
        mWeaponStations[i]->fRefresh(selectable);
    }
    fSetUpCrusher();
    // Needs the source from fSetUpAudio and takes over the children that were waiting for it.
    fSetUpAudioLinker();
    if (mUnitType == UNIT_TYPE_BOSS)
    {
        tUnitServices::fGet().fBossStageNotice(*this, 0);
    }
    // A script class of the entity's logic may tick and hear stages.
    if (owner != nullptr && owner->fLogic() == this && owner->fLogicHolder().fHasScriptObject())
    {
        // Both hooks are looked up once here and released in fOnDelete. A unit held as an extra
        // logic skips this, because the script object belongs to the entity's main logic.
        mOnTick = tScriptFunction(owner->fLogicHolder().fScriptObject(), "OnTick");
        mSharedState->mOnStageChanged =
            tScriptFunction(owner->fLogicHolder().fScriptObject(), "OnStageChanged");
    }
}

void tUnitLogic::fOnDelete()
{
    mPlayerLooks.reset();
    // The removal events need the unit's audio source, so they are posted before it is released
    // further down.
    if (!fIsCharacter())
    {
        fPostAudioEvent(cAudioRemoved);
    }
    if (mLogicType == LOGIC_TYPE_CHARACTER && mUnitType == UNIT_TYPE_VEHICLE)
    {
        fPostAudioEvent(cAudioVehicleCharacterRemoved);
    }
    fDeliveryBoxRemoved();
    fLeaveWaveSpawn(nullptr);
    mHitPoints = 0.0f;
    for (u32 i = 0; i < mWeaponStations.fCount(); ++i)
    {
        mWeaponStations[i]->fClearBanks();
    }
    if (mCrusher)
    {
        mCrusher->fClearBanks();
    }
    fRemoveFromLevel();
    if (mIconMarker)
    {
        tUnitServices::fGet().fRegisterIconMarker(*this, false);
    }
    fRemoveFromAliveList();
    // A ghost is not released from the owner, even when it carries an owner index.
    if (mCreationType != cCreationGhost && mSharedState->mOwningPlayer >= 0)
    {
        tUnitServices::fGet().fReleaseFromPlayer(mSharedState->mOwningPlayer, *this);
    }
    // The linked children credit themselves again; this unit, as a child, leaves its parent.
    for (const tEntityWeakPtr& child : mAllLinkedChildren)
    {
        // A child may be gone, or may have been given another parent since, so only children that
        // still name this unit are let go.
        if (tUnitLogic* unit = fFromEntity(child.fGetEntity());
            unit != nullptr && unit->fHitPointParent() == this)
        {
            unit->fSetHitPointParent(nullptr);
        }
    }
    mLinkedChildren.clear();
    mAllLinkedChildren.clear();
    // The unit's own parent link is cut only after its children have been released.
    mHitPointParent.fDetach();
    mAltDebrisParent.fRelease();
    fRemovePickupIcon();
    mAudioSource.fRelease();
    mPendingAudioChildren.fSetCount(0);
    mAudioLinker.fRelease();
    mHealthBar.fRelease();
    mIconMarker.fRelease();
    mCrushProximity.fRelease();
    mCrushCandidates.clear();
    mCrushed.clear();
    mCrusherWeapon.fRelease();
    mExplicitTargets.fSetCount(0);
    for (tRefCounterPtr<tEntity>& anchor : mCameraAnchors)
    {
        anchor.fRelease();
    }
    mScopeAnchor.fDetach();
    mCollisionShapes.fSetCount(0);
    mSelectionShapes.fSetCount(0);
    mPersistentHit.fRelease();
    mPersistentEffectEntity.fRelease();
    mLevelEvents.fRelease();
    mStats.fRelease();
    mOnTick.fRelease();
    mSharedState->mOnStageChanged.fRelease();
    if (mCargo)
    {
        // The cargo is reset but the object is kept.
        mCargo->fReset();
    }
    tLevelUnit::fOnDelete();
}

tCargo& tUnitLogic::fCargo()
{
    // Created on first use. Code that only wants to know whether there is a cargo should look at
    // mCargo instead, as fOnDelete does.
    if (!mCargo)
    {
        mCargo = tCargoPtr(new tCargo(this));
    }
    return *mCargo;
}

EquipmentManager& tUnitLogic::fEquipment()
{
    if (!mEquipment)
    {
        mEquipment = EquipmentManagerPtr(new EquipmentManager());
    }
    return *mEquipment;
}

void tUnitLogic::fSpawnEquipment()
{
    // Tests the member and not fEquipment, which would create an empty manager.
    if (mEquipment && fOwnerEntity() != nullptr)
    {
        mEquipment->fSpawn(fOwnerEntity());
    }
}

Ekr::tEntity* tUnitLogic::fFocusEntity() const
{
    static const Ekr::tStringPtr cFocalPoint("focalPoint");
    Ekr::tEntity* self = fOwnerEntity();
    Ekr::tEntity* focus = self != nullptr ? self->fFirstChildWithName(cFocalPoint, false) : nullptr;
    // Falls back to the unit's own entity, so the result is null only when the unit has none.
    return focus != nullptr ? focus : self;
}

void tUnitLogic::fFocusCamera(const Ekr::tStringPtr& item)
{
    if (!item.fEmpty() && fOwnerEntity() != nullptr)
    {
        tUnitServices::fGet().fFocusTarget(*this, item);
    }
}

void tUnitLogic::fEquipmentMotionState(const Ekr::tStringPtr& name)
{
    // The local reference keeps the manager alive if a motion state makes the unit let go of it.
    const EquipmentManagerPtr equipment = mEquipment;
    HSQUIRRELVM vm = fCurrentScriptVm();
    if (!equipment || vm == nullptr)
    {
        return;
    }
    sq_newtable(vm);
    sq_pushstring(vm, "OwnerLogic", -1);
    fPushScriptInstance(vm);
    // The stack now holds the table, the key and the instance, so the table is at -3. The call
    // takes the key and value off and leaves the table on top.
    sq_newslot(vm, -3, SQFalse);
    // The script object takes hold of the table before the pop; popping first would leave it
    // pointing at whatever lay beneath. Afterwards the stack is back at its starting height.
    const Ekr::tScriptObject parameters(vm, static_cast<SQInteger>(-1));
    sq_pop(vm, 1);
    // As with the events, an item's state may change the list: the count is read again.
    for (Ekr::u32 i = 0; i < equipment->fItemCount(); ++i)
    {
        const Ekr::tRefCounterPtr<Ekr::tEntity> spawned = equipment->fItem(i)->mSpawned;
        Ekr::tLogic* const logic = spawned ? spawned->fLogic() : nullptr;
        Ekr::tAnimatable* const animatable = logic != nullptr ? logic->fAnimatable() : nullptr;
        // Items that are not spawned, have no animatable or have no motion map are passed over.
        if (animatable != nullptr && animatable->fMotionMapNative() != nullptr)
        {
            animatable->fExecuteMotionState(name, parameters);
        }
    }
}

void tUnitLogic::fEquipmentLogicEvent(const Ekr::tLogicEvent& event)
{
    // An item's handler may change the list: the manager and the spawned entity are held while
    // it runs, and the count is read again after each.
    const EquipmentManagerPtr equipment = mEquipment;
    for (Ekr::u32 i = 0; equipment && i < equipment->fItemCount(); ++i)
    {
        const Ekr::tRefCounterPtr<Ekr::tEntity> spawned = equipment->fItem(i)->mSpawned;
        if (spawned)
        {
            spawned->fHandleLogicEvent(event);
        }
    }
}
} // namespace Gav
