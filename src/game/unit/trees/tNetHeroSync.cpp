/*
 * Carries one hero's state from the machine that owns it to the copies on other machines. On the
 * authority, events gather in mEvents until fSerialize compares the entity's matrix and the
 * character's control block with the last sent ones and writes a single record if anything
 * differs. On a copy, fDeserialize reads that whole record first, then applies the block, the
 * events and the transform; the transform only sets mGlide, which fAdvancePlacement steps and
 * hands to the hero. fAttach has to come first, since sending and applying both reach the hero
 * through the linked unit.
 */
#include "game/unit/trees/tNetHeroSync.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/unit/damage/tNetDamageSync.hpp"
#include "game/unit/net/tNetWeaponAimSync.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/weapons/tNetWeaponBankSync.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

tNetHeroSync::tNetHeroSync(bool authority, u16 syncId, s32 playerIndex)
    : tUnitLinkedSync(authority, syncId), mPlayerIndex(playerIndex)
{
    // Ids are handed out in statement order, so these three statements must keep theirs: a swap
    // would give the children other ids than the peer's tree uses.
    mDamage = static_cast<tNetDamageSync*>(fAddChild(new tNetDamageSync(authority, fTakeNextChildId())));
    mWeaponBank =
        static_cast<tNetWeaponBankSync*>(fAddChild(new tNetWeaponBankSync(authority, fTakeNextChildId())));
    mWeaponAim =
        static_cast<tNetWeaponAimSync*>(fAddChild(new tNetWeaponAimSync(authority, fTakeNextChildId())));
}

tNetHeroSync::~tNetHeroSync() = default;

tNetHeroSync* tNetHeroSync::fAddHeroTree(tNetSyncComponent& parent, tEntity& hero, s32 playerNetId,
                                         s32 playerIndex)
{
    tUnitLogic* const unit = tUnitLogic::fFromEntity(&hero);
    if (unit == nullptr)
    {
        return nullptr;
    }
    auto* const tree = new tNetHeroSync(parent.fIsAuthority(), parent.fTakeNextChildId(), playerIndex);
    parent.fAddChild(tree);
    tree->fAttach(*unit);
    tNetObjectRegistry::fInstance().fRegister(tNetObjectRegistry::cCategoryHero, playerNetId, unit);
    return tree;
}

void tNetHeroSync::fDeleteOwnedObjects()
{
    if (tEntity* entity = fUnit() != nullptr ? fUnit()->fOwnerEntity() : nullptr)
    {
        entity->fDelete();
    }
    tNetSyncComponent::fDeleteOwnedObjects();
}

void tNetHeroSync::fAttach(tUnitLogic& hero)
{
    // Events still queued for a previous hero must not go out as this one's.
    mEvents.clear();
    mTransformAge = -1.0f;
    mGlideStartAge = -1.0f;
    fLink(hero);
    mDamage->fAttach(hero);
    mWeaponBank->fAttach(hero);
    mWeaponAim->fAttach(hero);
    // The glide starts where the entity stands, so the first transform received is measured from
    // there: from x = 0, one at 1 is glided to and one at 3 is a jump.
    if (const tEntity* entity = hero.fOwnerEntity())
    {
        const Math::tMat3f& at = entity->fGetMatrix();
        mGlide.fReset(at.fTranslation(), Math::tQuatf(at));
    }
    if (tNetHeroCharacter* character = fCharacter())
    {
        character->fKeepHeroSync(this);
    }
}

void tNetHeroSync::fDetach()
{
    if (tNetHeroCharacter* character = fCharacter())
    {
        character->fKeepHeroSync(nullptr);
    }
    // Events not sent by now are lost; one queued just before a detach never reaches the copies.
    mEvents.clear();
}

// Null both without a unit and for a unit that is no tNetHeroCharacter, as dynamic_cast passes
// null through; callers need one check for the two cases.
tNetHeroCharacter* tNetHeroSync::fCharacter() const
{
    return dynamic_cast<tNetHeroCharacter*>(fUnit());
}

void tNetHeroSync::fQueueEvent(const tNetLogicEventRecord& event)
{
    switch (event.mEvent)
    {
        case cEventControlBegin:
        case cEventControlEnd:
        case cEventThrowGrenade:
        case cEventMelee:
        case cEventExitCover:
            // A copy's hero also reports the events it hears, replayed ones included. Without this
            // check they would pile up in a queue that fSerialize does not send on a copy.
            if (fIsAuthority())
            {
                mEvents.push_back(event);
            }
            break;
        default:
            break;
    }
}

void tNetHeroSync::fQueueSwitchWeapons()
{
    if (fIsAuthority())
    {
        mEvents.push_back(tNetLogicEventRecord{cEventSwitchWeapons, {}});
    }
}

void tNetHeroSync::fOnOwnerLogicEvent(const tLogicEvent& event)
{
    // The switch has to be routed apart, because fQueueEvent drops its number in the default case.
    if (event.mId == cEventSwitchWeapons)
    {
        fQueueSwitchWeapons();
    }
    else
    {
        fQueueEvent(tNetLogicEventRecord{event.mId, {}});
    }
}

void tNetHeroSync::fInitPlacement(const Math::tQuatf& rotation, const Math::tVec3f& position)
{
    // The argument order turns round here: fReset takes the position first.
    mGlide.fReset(position, rotation);
}

bool tNetHeroSync::fAdvancePlacement(f32 dt, Math::tQuatf& rotation, Math::tVec3f& position)
{
    if (fIsAuthority())
    {
        // False leaves rotation and position unwritten, so the caller must not use them.
        return false;
    }
    mGlide.fUpdate(dt);
    // A negative age means no transform yet and must not be counted up: -1 would pass 0 after a
    // second of steps and look like a real age. The clamp keeps a negative dt from pushing a real
    // age below 0.
    if (mTransformAge >= 0.0f)
    {
        mTransformAge += std::max(dt, 0.0f);
    }
    if (mGlideStartAge >= 0.0f)
    {
        mGlideStartAge += std::max(dt, 0.0f);
    }
    rotation = mGlide.fOrientation();
    position = mGlide.fPosition();
    return true;
}

bool tNetHeroSync::fIsReady() const
{
    // A hero without a unit or entity counts as ready, so entries for one that is gone are not
    // held back; fDeserialize discards them.
    const tEntity* entity = fUnit() != nullptr ? fUnit()->fOwnerEntity() : nullptr;
    return entity == nullptr || !entity->fIsAddPending();
}

bool tNetHeroSync::fSerialize(tBinaryStream& stream)
{
    const tUnitLogic* hero = fUnit();
    const tEntity* entity = hero != nullptr ? hero->fOwnerEntity() : nullptr;
    if (!fIsAuthority() || entity == nullptr)
    {
        return false;
    }
    bool changed = false;
    const Math::tMat3f& matrix = entity->fGetMatrix();
    // The comparison is with the last sent matrix, not the last frame's, so slow drift adds up: at
    // 0.04 a call, 0.04 and 0.08 stay silent and 0.12 is sent.
    if (!mEvents.empty() || !fMatricesWithin(mSentMatrix, matrix, cNetTransformTolerance))
    {
        mSentMatrix = matrix;
        changed = true;
    }
    if (const tNetHeroCharacter* character = fCharacter())
    {
        const tNetControlBlock block = character->fNetControlBlock();
        if (!block.fSameAs(mSentBlock))
        {
            mSentBlock = block;
            changed = true;
        }
    }
    if (!changed)
    {
        return false;
    }
    tArchiveWriter archive(stream);
    // The layout is fixed, so a change of the block alone still writes a transform: the last sent
    // one, which keeps mSentMatrix equal to what the copies were told. Writing empties the queue;
    // events left in it would force a record on every call.
    fWriteMoveRecord(archive, tNetTransform::fOf(mSentMatrix), mEvents);
    mSentBlock.fArchive(archive);
    return true;
}

void tNetHeroSync::fDeserialize(tBinaryStream& stream)
{
    tNetHeroCharacter* const character = fCharacter();
    if (fIsAuthority() || character == nullptr)
    {
        return;
    }
    tArchiveReader archive(stream);
    tNetTransform transform;
    tNetLogicEventRecords events;
    // Everything is read into locals and checked once after the last field, so a record cut in its
    // control block does not get its events replayed either.
    fReadMoveRecord(archive, transform, events);
    tNetControlBlock block;
    block.fArchive(archive);
    if (!archive.fOk())
    {
        return;
    }
    // The block goes in before the events, so that they replay against the control values sent
    // with them.
    character->fApplyNetControlBlock(block);
    for (const tNetLogicEventRecord& event : events)
    {
        fReplay(event);
    }
    // A hero put somewhere at once (a level's script moving it, a teleporter) is there at once on
    // the copy too: a glide would draw it through whatever lies between.
    if ((transform.mPosition - mGlide.fTargetPosition()).fLength() > cJumpDistance)
    {
        // The distance is taken from the glide's target, not from where the copy is drawn: with
        // the target at 1, a transform at 9 is 8 m off and lands here.
        mGlide.fReset(transform.mPosition, transform.mOrientation);
        mGlideStartAge = -1.0f;
    }
    else
    {
        mGlide.fSetTarget(transform.mPosition, transform.mOrientation);
        // Must be read before mTransformAge is zeroed below. With 0.5 s since the last transform
        // this becomes 0.5; for the first transform it takes over the -1, meaning none.
        mGlideStartAge = mTransformAge;
    }
    mTransformAge = 0.0f;
}

Ekr::f32 tNetHeroSync::fPositionAge() const noexcept
{
    // mGlideStartAge goes on counting after the glide, so the elapsed time decides which age
    // holds. With a 0.2 s glide begun at age 0.5, the result is 0.6 after 0.1 s and 0.25 after
    // 0.25 s.
    const bool gliding = mGlide.fElapsed() < tNetTransformInterpolator::fGlideTime();
    return gliding && mGlideStartAge >= 0.0f ? mGlideStartAge : mTransformAge;
}

void tNetHeroSync::fReplay(const tNetLogicEventRecord& event)
{
    tUnitLogic* const hero = fUnit();
    tEntity* const entity = hero != nullptr ? hero->fOwnerEntity() : nullptr;
    if (hero == nullptr)
    {
        return;
    }
    switch (event.mEvent)
    {
        // Taking and leaving control name the hero's player here: the copy of another machine's
        // player has no index of this machine's players, and its hero is steered by its
        // transform alone.
        case cEventControlBegin:
            if (mPlayerIndex >= 0)
            {
                hero->fTryToUse(mPlayerIndex);
            }
            break;
        case cEventControlEnd:
            // The entity hears of the end only if fEndUse reports success, so an end for a player
            // who was not in control raises no event.
            if (mPlayerIndex >= 0 && hero->fEndUse(mPlayerIndex) && entity != nullptr)
            {
                entity->fHandleLogicEvent(tLogicEvent(cEventControlEnd));
            }
            break;
        case cEventThrowGrenade:
        case cEventMelee:
        case cEventExitCover:
            if (entity != nullptr)
            {
                // The event is rebuilt from its number alone; a payload in the record is not
                // passed on.
                entity->fHandleLogicEvent(tLogicEvent(event.mEvent));
            }
            break;
        case cEventSwitchWeapons:
            if (tNetHeroCharacter* character = fCharacter())
            {
                character->fNetSwitchWeapons();
            }
            break;
        default:
            break;
    }
}
} // namespace Gav
