#pragma once

// The root of a player's hero's state tree: children damage 0, weapon bank 1 and weapon aim 2,
// made with it and attached to the hero with it. Only the hero's owner sends: the hero's
// transform when a matrix element moved by more than 0.1 since the last send (or whenever an
// event goes), its character's control block when it changed, and the events of taking and
// leaving control, grenades, melee, leaving cover and weapon switches. A copy replays the
// events, takes the control block and glides its hero to the transform (the character places
// its entity from `fGlide` every frame), whether or not its player is one of this machine's
// players (taking and leaving control are replayed only for a player of this machine's list). The hero's
// children are never ticked or dropped by it; it is finished once the hero is gone.
//
// Hero record: the transform (tNetTransform), the events (a counted array, at most 255 a send),
// the control block (eight 32-bit values). A record that is cut, lies about its count or holds
// a non-finite transform is applied not at all.

#include "game/level/net/tNetSyncComponent.hpp"
#include "game/unit/net/tNetHeroCharacter.hpp"
#include "game/unit/net/tNetLogicEventRecord.hpp"
#include "game/unit/net/tNetTransformInterpolator.hpp"
#include "game/unit/net/tUnitLinkedSync.hpp"

#include "engine/math/tMatrix3.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tNetDamageSync;
class tNetWeaponAimSync;
class tNetWeaponBankSync;

class tNetHeroSync : public tUnitLinkedSync<tNetSyncComponent>
{
public:
    // The events that travel.
    static constexpr Ekr::u32 cEventControlBegin = 4;
    static constexpr Ekr::u32 cEventControlEnd = 5;
    static constexpr Ekr::u32 cEventThrowGrenade = 15;
    static constexpr Ekr::u32 cEventMelee = 16;
    static constexpr Ekr::u32 cEventSwitchWeapons = 43;
    static constexpr Ekr::u32 cEventExitCover = 44;

    // For the player of that index (-1: none; a copy then reads nothing).
    tNetHeroSync(bool authority, Ekr::u16 syncId, Ekr::s32 playerIndex = -1);
    ~tNetHeroSync() override;

    // A tree for the hero's entity below the parent (the player's root), with the parent's
    // authority and next child id, attached and added; the hero registered in the hero
    // category with the player's network id as base. Null, taking no id, for an entity that
    // carries no unit.
    static tNetHeroSync* fAddHeroTree(tNetSyncComponent& parent, Ekr::tEntity& hero, Ekr::s32 playerNetId,
                                      Ekr::s32 playerIndex = -1);

    // Links the hero, attaches the children to it and becomes its character's hero state; the
    // event queue empties.
    void fAttach(tUnitLogic& hero);
    // Forgets the hero (its character lets go of this component).
    void fDetach();
    tNetDamageSync* fDamage() const noexcept { return mDamage; }
    tNetWeaponBankSync* fWeaponBank() const noexcept { return mWeaponBank; }
    tNetWeaponAimSync* fWeaponAim() const noexcept { return mWeaponAim; }
    Ekr::s32 fPlayerIndex() const noexcept { return mPlayerIndex; }
    tNetTransformInterpolator& fGlide() noexcept { return mGlide; }
    // On a copy, the seconds of move steps since the last transform came (below 0 before the
    // first, and always on the owner): how long the copy has known its hero no better.
    // A transform farther than this from the one before (metres) is a jump, which the copy takes
    // at once: a hero walks a fraction of it between two of its sends.
    static constexpr Ekr::f32 cJumpDistance = 2.0f;
    Ekr::f32 fTransformAge() const noexcept { return mTransformAge; }
    // How old what the copy's place is made of is: while it glides to its newest transform (over
    // the glide time), it stands between that and where it was when the transform came, which the
    // one before put it at: that one's age then; otherwise, or after a jump, fTransformAge. A
    // transform that came after a gap (a lost datagram, a hero that stood) leaves the copy near
    // where the gap began for a glide's time.
    Ekr::f32 fPositionAge() const noexcept;

    // The owner's event for the next send: control begin and end, grenade, melee and exit cover
    // here, the weapon switch through its own entry; anything else, and anything on a copy, is
    // ignored.
    void fQueueEvent(const tNetLogicEventRecord& event);
    void fQueueSwitchWeapons();
    const tNetLogicEventRecords& fQueuedEvents() const noexcept { return mEvents; }

    // What the hero tells its state: each logic event it hears (queued as above, the weapon
    // switch as its own entry), the placement it spawned at (the glide starts there) and, each
    // move step on a copy, the glide advanced by dt, which the hero takes.
    void fOnOwnerLogicEvent(const Ekr::tLogicEvent& event) override;
    void fInitPlacement(const Ekr::Math::tQuatf& rotation, const Ekr::Math::tVec3f& position) override;
    bool fAdvancePlacement(Ekr::f32 dt, Ekr::Math::tQuatf& rotation, Ekr::Math::tVec3f& position) override;

    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;
    // Not while the hero's entity is still being added to its scene.
    bool fIsReady() const override;
    bool fIsFinished() const override { return fUnit() == nullptr; }
    void fTick() override {}
    // The hero's entity is deleted first.
    void fDeleteOwnedObjects() override;

private:
    tNetHeroCharacter* fCharacter() const;
    void fReplay(const tNetLogicEventRecord& event);

    Ekr::s32 mPlayerIndex;
    // Held by the child list; these name them.
    tNetDamageSync* mDamage = nullptr;
    tNetWeaponBankSync* mWeaponBank = nullptr;
    tNetWeaponAimSync* mWeaponAim = nullptr;
    tNetControlBlock mSentBlock;
    tNetLogicEventRecords mEvents;
    // Nothing sent yet: the first send carries the transform.
    Ekr::Math::tMat3f mSentMatrix = Ekr::Math::tMat3f(0.0f);
    tNetTransformInterpolator mGlide;
    Ekr::f32 mTransformAge = -1.0f;
    // The age of the transform before the newest while the copy glides from it (below 0: none,
    // or the newest was a jump).
    Ekr::f32 mGlideStartAge = -1.0f;
};
} // namespace Gav
