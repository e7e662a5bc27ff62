#pragma once

// The AI targets of the weapons of a networked unit's first weapon station. The owner sends,
// per weapon whose target changed since its last send, the target's network id (0xFFFFFFFF for
// none, or a target without an id); a copy makes each weapon target the object of that id on
// its machine, or nothing when the id is unknown there. At its first send a copy lets go of the
// station's triggers: the copy's weapons never fire on their own.
//
// Record: bank (u8), weapon (u8), target id (u32); a send is a counted array of them.

#include "game/level/net/tNetSyncComponent.hpp"
#include "game/unit/net/tUnitLinkedSync.hpp"

#include "engine/scene/world/tEntityWeakPtr.hpp"

#include <vector>

namespace Gav
{
struct tNetWeaponTargetRecord
{
    static constexpr Ekr::u32 cMinWireBytes = 6;
    static constexpr Ekr::u32 cNoTarget = 0xffffffffu;
    Ekr::u8 mBank = 0;
    Ekr::u8 mWeapon = 0;
    Ekr::u32 mTarget = cNoTarget;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU8(mBank);
        archive.fU8(mWeapon);
        archive.fU32(mTarget);
    }
};

class tNetWeaponTargetSync : public tUnitLinkedSync<tNetSyncComponent>
{
public:
    using tUnitLinkedSync::tUnitLinkedSync;
    void fAttach(tUnitLogic& unit) { fLink(unit); }

    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;

private:
    // The last target sent of each weapon, by bank and weapon, with its id: a target that
    // died reads as none in both the weapon and the cell, and the id tells that its end is
    // still to be sent.
    struct tCell
    {
        Ekr::tEntityWeakPtr mTarget;
        Ekr::u32 mId = tNetWeaponTargetRecord::cNoTarget;
    };
    std::vector<std::vector<tCell>> mSent;
    bool mFirstSendDone = false;
};
} // namespace Gav
