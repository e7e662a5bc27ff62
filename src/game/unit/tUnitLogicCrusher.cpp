// Crushing: the units inside a unit's crusher volumes, and those a vehicle's collision test
// met, are hit by its crusher weapon at most once per the weapon's fire interval, or, without
// a crusher weapon, destroyed outright; the player driving the crusher counts the turrets
// crushed (by his index here, else his seat).

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/scene/proximity/tProximity.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

namespace
{
constexpr u32 cTagCollision = 1u << 3;
constexpr u32 cTagHitDetectVolume = 1u << 20;
constexpr u32 cTagDontInstaDestroy = 1u << 23;
constexpr u32 cTagInstaDestroy = 1u << 26;
constexpr f32 cCrushRefreshSeconds = 0.25f;

// Units the crusher spares on its own team: characters, turrets, vehicles and their seats.
bool fSparedOnOwnTeam(const tUnitLogic& unit) noexcept
{
    switch (unit.fUnitType())
    {
        case UNIT_TYPE_TURRET:
        case UNIT_TYPE_VEHICLE:
        case UNIT_TYPE_INFANTRY:
        case UNIT_TYPE_AIR:
        case UNIT_TYPE_PASSENGER:
        case UNIT_TYPE_HERO:
            return true;
        default:
            // Unit types not listed above are still spared if their logic type lies below
            // cLogicTypeNone.
            return unit.fLogicType() < tUnitLogic::cLogicTypeNone;
    }
}
} // namespace

// Builds a hit record that carries no weapon and passes it to fDeliverKillingHit. The player index
// and the seat are both recorded, since a driver may be known by either one.
void tUnitLogic::fDestroyBy(tUnitLogic* attacker, bool forced, s32 player, tPlayer* seat)
{
    tUnitServices& host = tUnitServices::fGet();
    // The team is taken from the player index first, then the seat, then the attacker. With player
    // -1 and a seat on team 2 the hit belongs to team 2; with neither, playerTeam is -1 and the
    // attacker's team is used, or TEAM_NONE without an attacker.
    const s32 playerTeam = player >= 0 ? host.fPlayerTeam(player) : (seat != nullptr ? seat->fTeam() : -1);
    tHitRecord hit;
    hit.mSource.mTeam = playerTeam >= 0 ? playerTeam : (attacker != nullptr ? attacker->fTeam() : TEAM_NONE);
    hit.mSource.mAttacker.fReset(attacker != nullptr ? attacker->fOwnerEntity() : nullptr);
    hit.mSource.mAttackerPlayer = player;
    hit.mSource.mAttackerSeat.fReset(seat);
    hit.mForced = forced;
    fDeliverKillingHit(hit);
}

void tUnitLogic::fDestroyByPlayer(s32 player, bool forced)
{
    fDestroyBy(nullptr, forced, player);
}

// An empty id is a valid request to clear the weapon and returns true. An id with no description
// also clears it, but returns false. Either way fCrushTargets then destroys units outright.
bool tUnitLogic::fSetCrusherWeapon(const tStringPtr& weaponId)
{
    tWeaponDesc* desc = weaponId.fEmpty() ? nullptr : tWeaponDescTable::fInstance().fDesc(weaponId);
    fSetCrusherWeaponDesc(tWeaponDescPtr(desc));
    return desc != nullptr || weaponId.fEmpty();
}

void tUnitLogic::fSetCrusherWeaponDesc(const tWeaponDescPtr& desc)
{
    mCrusherWeapon = desc;
    // The scale is picked when the weapon is set and then kept, so it reflects whether the current
    // level was versus at that moment. Set the weapon through here so that the two members stay in
    // step.
    mCrusherDamageScale = !desc                             ? 1.0f
                          : tLevelLogic::fCurrentIsVersus() ? desc->fDamageScaleC()
                                                            : desc->fDamageScaleB();
}

tStringPtr tUnitLogic::fCrusherWeaponId() const
{
    return mCrusherWeapon ? mCrusherWeapon->mWeaponId : tStringPtr("");
}

void tUnitLogic::fSetUpCrusher()
{
    tEntity* owner = fOwnerEntity();
    static const tStringPtr cCrusher("crusher");
    tGrowableArray<tEntity*> volumes;
    if (owner != nullptr)
    {
        owner->fAllChildrenWithName(cCrusher, volumes, true);
    }
    // Without a crusher volume mCrushProximity is not created, and fTickCrusher then finds nothing
    // to crush, the entities in mCrusherEntities included.
    if (volumes.fCount() == 0)
    {
        return;
    }
    mCrushProximity = tRefCounterPtr<tProximity>(new tProximity());
    fSetUpVolumeProximity(*mCrushProximity, volumes);
    mCrushProximity->fSetRefreshFrequency(cCrushRefreshSeconds);
}

void tUnitLogic::fSetUpVolumeProximity(tProximity& proximity, const tGrowableArray<tEntity*>& volumes) const
{
    const tEntity* owner = fOwnerEntity();
    proximity.mFilterByLogicEnts = true;
    proximity.mQueryInheritedProperties = true;
    proximity.fFilter().fAddTag(cTagCollision | cTagHitDetectVolume);
    for (u32 i = 0; i < volumes.fCount(); ++i)
    {
        // The volume in the owner's space: its box carried by its placement under the owner.
        tEntity* volume = volumes[i];
        // Each ancestor's transform is multiplied on the left, so the innermost applies first: for
        // a volume under A under the owner the result is A * volume. The walk stops before the
        // owner, whose own placement must stay out for the box to remain in owner space.
        Math::tMat3f toOwner = volume->fParentRelativeXForm();
        for (const tEntity* up = volume->fParent(); up != nullptr && up != owner; up = up->fParent())
        {
            toOwner = up->fParentRelativeXForm() * toOwner;
        }
        proximity.fAddObb(Math::tObbf(volume->fCombinedObjectSpaceBox(), toOwner));
    }
}

// Counts down the wait of each unit already hit and forgets it at zero, which makes it hittable
// again. An interval of 0.5 with ticks of 0.2 leaves 0.3, then 0.1, and is erased on the third
// tick.
void tUnitLogic::fAgeCrushed(f32 dt)
{
    for (auto entry = mCrushed.begin(); entry != mCrushed.end();)
    {
        entry->second -= dt;
        // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
        entry = entry->second <= 0.0f ? mCrushed.erase(entry) : std::next(entry);
    }
}

// Rebuilds the candidate list from scratch on each call. The entries are weak pointers because
// crushing one unit may remove another before its turn comes.
void tUnitLogic::fGatherCrushCandidates(const tGrowableArray<tEntity*>& found)
{
    mCrushCandidates.clear();
    const tEntity* owner = fOwnerEntity();
    const tHitPointSyncComponent* ownComponent = fLinkedHitPointComponent();
    // When this unit's hit points are owned elsewhere, units that have a linked hit point
    // component of their own are left out below; units without one are still crushed here.
    const bool remoteCrusher = ownComponent != nullptr && !ownComponent->fIsAuthority();
    for (u32 i = 0; i < found.fCount(); ++i)
    {
        tEntity* entity = found[i];
        const tUnitLogic* other = entity != owner ? fFromEntity(entity) : nullptr;
        // The null test has to come first, as the later ones dereference the unit; it also drops
        // the crusher itself and entities without unit logic. Of the two tags, cTagInstaDestroy
        // wins: an entity carrying both remains a candidate.
        if (other == nullptr || (other->fTeam() == mTeam && fSparedOnOwnTeam(*other)) ||
            (remoteCrusher && other->fLinkedHitPointComponent() != nullptr) || !other->fIsTargetable() ||
            other->fUnitType() == UNIT_TYPE_BOSS ||
            (entity->fHasAnyGameTag(cTagDontInstaDestroy) && !entity->fHasAnyGameTag(cTagInstaDestroy)))
        {
            continue;
        }
        mCrushCandidates.emplace_back(entity);
    }
}

void tUnitLogic::fRecordCrush(const tUnitLogic& crushed, s32 driver, tPlayer* driverSeat)
{
    if (crushed.fUnitType() == UNIT_TYPE_TURRET)
    {
        tUnitServices::fGet().fCountSeatStat(driver, driverSeat,
                                             SessionStatIds::fTurretsCrushedWithHeroVehicle(), 1.0f);
    }
}

void tUnitLogic::fCrushTargets()
{
    tEntity* owner = fOwnerEntity();
    const s32 driver = fDriverPlayer();
    tPlayer* const driverSeat = fDriverSeat();
    for (const tEntityWeakPtr& candidate : mCrushCandidates)
    {
        tUnitLogic* unit = fFromEntity(candidate.fGetEntity());
        // Looked up again for each candidate, because an earlier crush in this loop may have
        // changed things. A unit already at zero hit points is passed over, so it is not crushed
        // or counted again.
        if (unit == nullptr || unit->fHitPoints() <= 0.0f)
        {
            continue;
        }
        if (!mCrusherWeapon)
        {
            // The kill is forced when the crusher is a boss or the target is a pickup. This path
            // makes no entry in mCrushed, as there is no fire interval to wait out.
            unit->fDestroyBy(this, mUnitType == UNIT_TYPE_BOSS || unit->fUnitType() == UNIT_TYPE_PICKUP,
                             driver, driverSeat);
            fRecordCrush(*unit, driver, driverSeat);
            continue;
        }
        const tEntity* key = candidate.fGetEntity();
        // The unit was hit less than one fire interval ago. Its entry goes only when fAgeCrushed
        // has run it down.
        if (mCrushed.find(key) != mCrushed.end())
        {
            continue;
        }
        tDamageSource source;
        source.mTeam = mTeam;
        source.mAttackerPlayer = driver;
        source.mAttackerSeat.fReset(driverSeat);
        source.mAttacker.fReset(owner);
        source.mDamageMultiplier = mCrusherDamageScale;
        tHitRecord hit;
        hit.fSetSource(source);
        hit.mWeapon = mCrusherWeapon;
        if (owner != nullptr)
        {
            hit.mPosition = owner->fGetMatrix().fTranslation();
        }
        const f32 damage = unit->fReceiveHit(hit);
        const tHitPointSyncComponent* component = unit->fLinkedHitPointComponent();
        // For a unit whose hit points are owned elsewhere the local value may not have dropped
        // yet, so the returned damage is compared with what is left: 80 damage against 60 hit
        // points counts as a crush. Other units are judged below by their hit points after the
        // hit.
        const bool lethal =
            component != nullptr && !component->fIsAuthority() && damage >= unit->fHitPoints();
        // A hit the unit refused waits out the interval too, so it is not retried every frame.
        mCrushed[key] = mCrusherWeapon->fFireInterval();
        if (lethal || unit->fHitPoints() <= 0.0f)
        {
            fRecordCrush(*unit, driver, driverSeat);
        }
    }
}

// Ages the waits, collects entities, filters them, then crushes. Ageing comes first so that a wait
// ending in this tick allows a hit in the same tick. While the crusher is disabled nothing runs,
// so pending waits stand still.
void tUnitLogic::fTickCrusher(f32 dt)
{
    if (!mCrusherEnabled)
    {
        return;
    }
    fAgeCrushed(dt);
    tGrowableArray<tEntity*> found;
    if (mCrushProximity)
    {
        mCrushProximity->fTestEachEntity(
            [&found](tEntity* entity)
            {
                found.fPushBack(entity);
                return true;
            });
        // The units the vehicle ran into, each once beside what the volumes found.
        for (const tEntityWeakPtr& met : mCrusherEntities)
        {
            tEntity* entity = met.fGetEntity();
            if (entity != nullptr && !found.fFind(entity))
            {
                found.fPushBack(entity);
            }
        }
    }
    fGatherCrushCandidates(found);
    fCrushTargets();
}
} // namespace Gav
