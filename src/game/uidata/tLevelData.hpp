#pragma once

// The level a lobby is about to play: the mode flags, the candidate maps its players vote on,
// the table of the level-resources file (its map type) and the row of the chosen level, the
// customise values (toy-box health, starting money), the theme and the other keys of the level,
// and three values drawn when the lobby gets fresh level data. The reset record (table 0, the
// front end's, and no candidates) names no level.
//
// `fArchive` visits the members in the order in which they travel between machines: the mode
// byte, the candidate list, four 32-bit values, a byte, three 32-bit values, three texts and the
// three drawn values.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <vector>

namespace Gav
{
struct tLevelData
{
    // Bits of the mode byte.
    static constexpr Ekr::u8 cModeCoop = 1u << 0;
    static constexpr Ekr::u8 cModeOnline = 1u << 2;
    static constexpr Ekr::u8 cModeCustomised = 1u << 6;
    static constexpr Ekr::u8 cModeCarriedIntoLoad = 1u << 7;

    // A level was chosen (a table past the front end's), or maps were put up for the vote.
    bool fHasLevel() const noexcept { return mLevelTableIndex > 0 || !mMapIds.empty(); }
    // Candidate map i; -1 past the list.
    Ekr::s32 fMapId(Ekr::u32 index) const noexcept { return index < mMapIds.size() ? mMapIds[index] : -1; }
    // Stores the chosen level.
    void fSetLevel(Ekr::s32 row, Ekr::s32 tableIndex) noexcept
    {
        mLevelRow = row;
        mLevelTableIndex = tableIndex;
    }
    bool fIsCoop() const noexcept { return (mModeFlags & cModeCoop) != 0; }
    bool fIsOnlineMode() const noexcept { return (mModeFlags & cModeOnline) != 0; }

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU8(mModeFlags);
        Ekr::u32 count = static_cast<Ekr::u32>(mMapIds.size());
        if (archive.fCountOf(count, 4))
        {
            if constexpr (tArchive::cReading)
            {
                std::vector<Ekr::s32> read(count, 0);
                for (Ekr::s32& id : read)
                {
                    archive.fS32(id);
                }
                if (archive.fOk())
                {
                    mMapIds = std::move(read);
                }
            }
            else
            {
                for (Ekr::s32& id : mMapIds)
                {
                    archive.fS32(id);
                }
            }
        }
        archive.fS32(mLevelTableIndex);
        archive.fS32(mLevelRow);
        for (Ekr::s32& value : mLevelValues)
        {
            archive.fS32(value);
        }
        archive.fU8(mLevelByte);
        for (Ekr::s32& value : mCustomise)
        {
            archive.fS32(value);
        }
        for (Ekr::tStringPtr& key : mKeys)
        {
            archive.fText(key);
        }
        for (Ekr::s32& value : mDrawn)
        {
            archive.fS32(value);
        }
    }

    Ekr::u8 mModeFlags = 0;
    std::vector<Ekr::s32> mMapIds;
    Ekr::s32 mLevelTableIndex = 0;
    Ekr::s32 mLevelRow = 0;
    // The third and fourth of the level's 32-bit values; the lobby screens give them meaning.
    Ekr::s32 mLevelValues[2] = {0, 0};
    Ekr::u8 mLevelByte = 0;
    // A customised game's values: the first is the lobby screens', then the toy box's health and
    // the starting money.
    Ekr::s32 mCustomise[3] = {0, 0, 0};
    // The theme first, then two more keys of the level.
    Ekr::tStringPtr mKeys[3];
    // The three values a lobby draws for each fresh level data.
    Ekr::s32 mDrawn[3] = {0, 0, 0};
};
} // namespace Gav
