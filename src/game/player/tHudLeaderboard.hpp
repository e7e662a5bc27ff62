#pragma once

// The leaderboard screen's one object, published as "HudLeaderboard": the boards of a group of
// the leaderboard table, each viewed through a filter (0 friends, 1 around the user, 2 overall,
// 3 clan), the overall view paged by rank. Reads go through the engine leaderboard; the movie
// advances them with "Update" and asks for the rows once the data is ready.

#include "engine/app/steam/tLeaderboard.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Ekr
{
class tUser;
namespace lip
{
struct tDataTable;
}
} // namespace Ekr

namespace Gav
{
class tHudLeaderboard
{
public:
    static constexpr const char* cDataStoreName = "class Gav::tHudLeaderboard";
    static constexpr const char* cInstanceName = "HudLeaderboard";
    static constexpr Ekr::s32 cFilterFriends = 0;
    static constexpr Ekr::s32 cFilterAroundUser = 1;
    static constexpr Ekr::s32 cFilterOverall = 2;
    static constexpr Ekr::s32 cFilterClan = 3;
    static constexpr Ekr::u32 cMostRowsPerRead = 100;
    static constexpr Ekr::s32 cStateFailed = 6;

    tHudLeaderboard();
    static tHudLeaderboard& fInstance();

    // The leaderboard and group tables; the board list is rebuilt.
    void fSetTables(const Ekr::lip::tDataTable* boards, const Ekr::lip::tDataTable* groups);
    // The user reads are made for (the primary player's); none stops every read.
    void fSetUserSource(std::function<Ekr::tUser*()> source) { mUserSource = std::move(source); }
    // The id texts of the members of the user's clan, for the clan filter.
    void fSetClanSource(std::function<std::vector<std::string>()> source) { mClanSource = std::move(source); }
    // The users the clan filter reads: each member's id text as an unsigned decimal number (a
    // leading "+" allowed; anything else, or a number past 64 bits, reads 0), then the user's
    // own id unless listed; at most cMostRowsPerRead of them.
    static std::vector<Ekr::u64> fClanUserIds(const std::vector<std::string>& members, Ekr::u64 own);
    static Ekr::u64 fParseUserId(std::string_view text) noexcept;
    // Makes the leaderboard object of each read (a plain one by default).
    void fSetLeaderboardMaker(std::function<Ekr::tLeaderboardPtr()> maker) { mMaker = std::move(maker); }
    // The leaderboards of the level-load record of a level row of a hero's campaign table (the
    // application fills the record as it does for a level load); none without a source.
    using tHeroLevelBoards = std::function<std::vector<Ekr::tStringPtr>(Ekr::s32 hero, Ekr::s32 level)>;
    void fSetHeroLevelBoardSource(tHeroLevelBoards source) { mHeroLevelBoards = std::move(source); }
    // "HeroLevelBoardCount": how many boards that record lists; "HeroLevelBoardName": the first
    // of them that contains the name and one of "Campaign", "Coop" or "Side_Mission_Survival"
    // (empty when none does).
    Ekr::s32 fHeroLevelBoardCount(Ekr::s32 hero, Ekr::s32 level) const;
    std::string fHeroLevelBoardName(Ekr::s32 hero, Ekr::s32 level, std::string_view name) const;
    // "ShowGamerCardUI": the platform profile of the row's user, shown to the user; nothing
    // without a read, a user or a row holding a user.
    void fShowGamerCard(Ekr::s32 row) const;
    // The two error-report variables of "ChangeBoardByName", made at its first call; no report
    // is made through them.
    static constexpr const char* cUnknownBoardReport = "HudLeaderboard_Errors_ChangeBoard_UnknownBoardName";
    static constexpr const char* cUnknownGroupReport = "HudLeaderboard_Errors_ChangeBoard_UnknownGroupName";

    Ekr::s32 fRead();
    Ekr::s32 fReadUp();
    Ekr::s32 fReadDown();
    Ekr::s32 fReadTop();
    Ekr::s32 fReadBottom();
    void fUpdate();
    void fChangeFilter() noexcept { mFilter = (mFilter + 1) % 4; }
    void fChangeFilterByFlag(Ekr::s32 filter) noexcept { mFilter = filter; }
    void fChangeLeaderboardLeft() noexcept;
    void fChangeLeaderboardRight() noexcept;
    void fSetBoard(Ekr::u32 index, Ekr::s32 filter, Ekr::u32 rows);
    void fSetGroup(Ekr::u32 index);
    void fChangeBoardByName(const Ekr::tStringPtr& board);
    void fRebuildBoards();

    Ekr::s32 fGroupCount() const noexcept;
    Ekr::tLocalizedString fGroupTitle(Ekr::s32 group) const;
    Ekr::s32 fBoardCount(Ekr::s32 group) const;
    Ekr::tLocalizedString fBoardTitle(Ekr::s32 group, Ekr::s32 board) const;
    Ekr::tLocalizedString fFilterName() const;
    Ekr::s32 fNumColumns() const noexcept;
    Ekr::tLocalizedString fGetColumnName(Ekr::s32 column) const;
    Ekr::s32 fRowsAvailable() const noexcept;
    Ekr::s32 fRowsTotal() noexcept;
    Ekr::tLocalizedString fGetRowCol(Ekr::s32 row, Ekr::s32 column) const;
    Ekr::s32 fPlayerIndex() const;
    bool fFailed() const noexcept { return mLeaderboard && mLeaderboard->fState() == cStateFailed; }

    // The current board's id; empty when the index is past the list.
    Ekr::tStringPtr fBoard() const;
    // Seconds as hours, minutes and seconds, each at least two digits.
    static Ekr::tLocalizedString fDurationText(Ekr::s64 seconds);

    static void fExportFuiInterface();

    Ekr::u32 mGroupIndex = 0;
    std::vector<Ekr::tStringPtr> mBoards;
    Ekr::u32 mRowsPerRead = cMostRowsPerRead;
    Ekr::u32 mBoardIndex = 0;
    Ekr::u32 mFirstRow = 0;
    Ekr::u32 mTotalRows = 0;
    Ekr::s32 mFilter = cFilterOverall;
    bool mDataReady = false;
    bool mReading = false;
    Ekr::tLeaderboardPtr mLeaderboard;

private:
    Ekr::tStringPtr fBoardCell(const Ekr::tStringPtr& board, const char* column) const;
    Ekr::tStringPtr fGroupName(Ekr::s32 group) const;
    // A new leaderboard object on the board, read by rank from the first row.
    Ekr::s32 fReadPage(Ekr::tUser* user);

    const Ekr::lip::tDataTable* mBoardTable = nullptr;
    const Ekr::lip::tDataTable* mGroupTable = nullptr;
    std::function<Ekr::tUser*()> mUserSource;
    std::function<std::vector<std::string>()> mClanSource;
    std::function<Ekr::tLeaderboardPtr()> mMaker;
    tHeroLevelBoards mHeroLevelBoards;
};
} // namespace Gav
