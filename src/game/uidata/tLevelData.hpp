#pragma once

// The level a lobby is about to play: the mode flags, the candidate maps its players vote on,
// the table of the level-resources file (its map type) and the row of the chosen level with
// the medal and decorations reached on it, the customise values (map, goal-box hit points,
// starting money, theme), the weekly-war keys the level was chosen from, and a 12-byte block
// carried unchanged (the network manager keeps the values it draws for each fresh level data
// there). The reset record (table 0, the front end's, and no candidates) names no level.
//
// `fArchive` visits the members in the order in which they travel between machines: the mode
// byte, the candidate list (its count checked against the bytes left), four 32-bit values, the
// decorations byte, three 32-bit values, three length-prefixed texts and the 12 bytes.

#include "engine/base/core/Types.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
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
    // The places of the customise values.
    static constexpr Ekr::u32 cCustomiseMapId = 0;
    static constexpr Ekr::u32 cCustomiseGoalBoxHitPoints = 1;
    static constexpr Ekr::u32 cCustomiseStartingMoney = 2;
    // The places of the keys.
    static constexpr Ekr::u32 cKeyTheme = 0;
    static constexpr Ekr::u32 cKeyWar = 1;
    static constexpr Ekr::u32 cKeyWeek = 2;
    // The head-to-head table of the level-table file, which the candidate maps index.
    static constexpr Ekr::s32 cHeadToHeadTable = 1;
    static constexpr const char* cDataStoreName = "struct Gav::tLevelData";

    // Everything but the 12-byte block back to the values of a new record.
    void fReset() noexcept;
    void fCopy(const tLevelData& other) { *this = other; }

    // A level was chosen (a table past the front end's), or maps were put up for the vote.
    bool fHasLevel() const noexcept { return mLevelTableIndex > 0 || !mMapIds.empty(); }
    // Candidate map i; -1 past the list.
    Ekr::s32 fMapId(Ekr::u32 index) const noexcept { return index < mMapIds.size() ? mMapIds[index] : -1; }
    // The localised name of the chosen level (co-op) or of candidate map i of the head-to-head
    // table; empty for a candidate of id -1.
    Ekr::tLocalizedString fMapName(Ekr::s32 index) const;

    // Stores the level; a host then sends the level data to the other machines. True.
    bool fSetLevel(Ekr::s32 row, Ekr::s32 tableIndex, Ekr::s32 medal = 0, Ekr::u8 decorationBits = 0);
    bool fSetLevelWithKeys(Ekr::s32 row, Ekr::s32 tableIndex, Ekr::u8 decorationBits, const Ekr::tStringPtr& warKey,
                           const Ekr::tStringPtr& weekKey);

    // The customise setters act on the host only: 1 when the value was stored and sent, else 0.
    Ekr::s32 fSetMapIdCustomize(Ekr::s32 mapId);
    Ekr::s32 fSetToyBoxHP(Ekr::s32 percent);
    Ekr::s32 fSetStartingMoney(Ekr::s32 money);
    Ekr::s32 fSetTheme(const Ekr::tStringPtr& theme);

    bool fIsCoop() const noexcept { return (mModeFlags & cModeCoop) != 0; }
    bool fIsOnlineMode() const noexcept { return (mModeFlags & cModeOnline) != 0; }
    bool fIsOnlineRankedMode() const noexcept
    {
        return (mModeFlags & (cModeOnline | cModeCoop | cModeCustomised)) == cModeOnline;
    }
    bool fIsOfflineCoopMode() const noexcept { return (mModeFlags & (cModeOnline | cModeCoop)) == cModeCoop; }
    bool fIsOnlineCoopMode() const noexcept
    {
        return (mModeFlags & (cModeOnline | cModeCoop)) == (cModeOnline | cModeCoop);
    }
    bool fIsCustomizeMode() const noexcept { return (mModeFlags & cModeCustomised) != 0; }

    // The UI class: "MapID", "MapName", the mode tests and the customise values.
    static void fExportFuiInterface();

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
        archive.fU32(mReserved);
        archive.fS32(mLevelTableIndex);
        archive.fS32(mLevelRow);
        archive.fS32(mMedal);
        archive.fU8(mDecorationBits);
        for (Ekr::s32& value : mCustomise)
        {
            archive.fS32(value);
        }
        for (Ekr::tStringPtr& key : mKeys)
        {
            archive.fText(key);
        }
        archive.fBytes(reinterpret_cast<Ekr::u8*>(mDrawn), sizeof(mDrawn));
    }

    Ekr::u8 mModeFlags = 0;
    std::vector<Ekr::s32> mMapIds;
    // Carried with the record; no reader gives it a meaning.
    Ekr::u32 mReserved = 0;
    Ekr::s32 mLevelTableIndex = 0;
    Ekr::s32 mLevelRow = 0;
    // 0 (none) to 4 (platinum).
    Ekr::s32 mMedal = 0;
    // Bit k: decoration k of the level (k = 0, 1) is earned.
    Ekr::u8 mDecorationBits = 0;
    // A customised game's values: the map, the goal box's hit points in percent, the starting
    // money.
    Ekr::s32 mCustomise[3] = {0, 1, 0};
    // The theme, the weekly-war entry's row name and the week's row name.
    Ekr::tStringPtr mKeys[3];
    // The 12-byte block, carried byte for byte: the three values the network manager draws for
    // each fresh level data, in this machine's byte order.
    Ekr::s32 mDrawn[3] = {0, 0, 0};
};
static_assert(sizeof(tLevelData::mDrawn) == 12);
} // namespace Gav
