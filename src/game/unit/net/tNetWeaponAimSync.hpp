#pragma once

// The aim points of the weapons of a networked unit's first weapon station, in both directions:
// a machine sends the aim of each weapon that aims at a set point, or that a player of this
// machine uses, when it moved by more than 0.1 on an axis since the point last sent or
// received; the other side holds its weapon on the point. A point received counts as sent, so
// it is not sent back.
//
// Record: bank (u8), weapon (u8), the point (three f32); a send is a counted array of them. A
// point read from a peer that is not finite fails the read.

#include "game/level/net/tNetSyncComponent.hpp"
#include "game/unit/net/tUnitLinkedSync.hpp"

#include "engine/math/tVector.hpp"

#include <cmath>
#include <vector>

namespace Gav
{
struct tNetWeaponAimRecord
{
    static constexpr Ekr::u32 cMinWireBytes = 14;
    Ekr::u8 mBank = 0;
    Ekr::u8 mWeapon = 0;
    Ekr::Math::tVec3f mPoint{0.0f, 0.0f, 0.0f};
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU8(mBank);
        archive.fU8(mWeapon);
        archive.fF32(mPoint.x);
        archive.fF32(mPoint.y);
        archive.fF32(mPoint.z);
        if constexpr (tArchive::cReading)
        {
            if (archive.fOk() &&
                !(std::isfinite(mPoint.x) && std::isfinite(mPoint.y) && std::isfinite(mPoint.z)))
            {
                archive.fStream().fSetFailed();
            }
        }
    }
};

class tNetWeaponAimSync : public tUnitLinkedSync<tNetSyncComponent>
{
public:
    static constexpr Ekr::f32 cTolerance = 0.1f;

    using tUnitLinkedSync::tUnitLinkedSync;
    void fAttach(tUnitLogic& unit) { fLink(unit); }

    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;

private:
    struct tCell
    {
        Ekr::Math::tVec3f mPoint{0.0f, 0.0f, 0.0f};
        bool mSet = false;
    };
    tCell& fCell(Ekr::u32 bank, Ekr::u32 weapon);
    std::vector<std::vector<tCell>> mSent;
};
} // namespace Gav
