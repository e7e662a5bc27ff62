#pragma once

// The mode a level is played in: a state (front end, a normal level, or not yet known) and the
// bits that say how it is played. It is stored as one 32-bit word in the level records and in
// rewind saves.

#include "engine/base/core/Types.hpp"

namespace Gav
{
struct tGameMode
{
    static constexpr Ekr::u8 cStateFrontEnd = 0;
    static constexpr Ekr::u8 cStateNormal = 1;
    static constexpr Ekr::u8 cStateInvalid = 2;

    static constexpr Ekr::u8 cCoOp = 0x01;
    static constexpr Ekr::u8 cVersus = 0x02;
    static constexpr Ekr::u8 cNetworked = 0x04;
    static constexpr Ekr::u8 cSurvival = 0x08;
    static constexpr Ekr::u8 cOffense = 0x10;
    static constexpr Ekr::u8 cClassic = 0x20;
    static constexpr Ekr::u8 cCustomise = 0x40;
    static constexpr Ekr::u8 cRoundBased = 0x80;

    Ekr::u8 mState = cStateInvalid;
    Ekr::u8 mFlags = 0;
    Ekr::u8 mPad[2] = {0, 0};

    bool fHas(Ekr::u8 bits) const noexcept { return (mFlags & bits) != 0; }
    void fAdd(Ekr::u8 bits) noexcept { mFlags = static_cast<Ekr::u8>(mFlags | bits); }
    // Sets the flag of the bit number; a number past the byte (8 or more) changes nothing.
    void fAddFlag(Ekr::u32 bit) noexcept
    {
        if (bit < 8)
        {
            fAdd(static_cast<Ekr::u8>(1u << bit));
        }
    }
    // Whether the flag of the bit number is set; false for 8 or more.
    bool fHasFlag(Ekr::u32 bit) const noexcept { return bit < 8 && fHas(static_cast<Ekr::u8>(1u << bit)); }

    bool fInvalid() const noexcept { return mState == cStateInvalid; }

    bool fIsFrontEnd() const noexcept { return mState == cStateFrontEnd; }
    bool fIsCoOp() const noexcept { return fHas(cCoOp); }
    bool fIsVersus() const noexcept { return fHas(cVersus); }
    bool fIsNetworked() const noexcept { return fHas(cNetworked); }
    bool fIsSurvival() const noexcept { return fHas(cSurvival); }
    bool fIsOffense() const noexcept { return fHas(cOffense); }
    bool fIsRoundBased() const noexcept { return fHas(cRoundBased); }
    bool fIsMultiPlayer() const noexcept { return fHas(cCoOp | cVersus | cNetworked); }
    bool fIsSinglePlayer() const noexcept { return !fIsMultiPlayer(); }
    bool fIsSinglePlayerOrCoop() const noexcept { return fIsSinglePlayer() || fIsCoOp(); }
    bool fIsCustomise() const noexcept { return fHas(cCustomise); }
    bool fIsSplitScreen() const noexcept { return fHas(cCoOp | cVersus | cNetworked) && !fIsNetworked(); }
    bool fIsLocal() const noexcept { return !fIsNetworked(); }
};
static_assert(sizeof(tGameMode) == 4);
} // namespace Gav
