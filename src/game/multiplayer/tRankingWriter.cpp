/*
 * Turns players' match stats into leaderboard records and holds them until a write queue takes
 * them. For each player with a user it collects the candidate ranking rows, drops those whose
 * filter tags do not fit the match, and reads one stat value per remaining row. The records wait
 * in a pending list together with a counted reference to their user, and queueing them empties
 * that list. Tags are compared by string id throughout.
 */
#include "game/multiplayer/tRankingWriter.hpp"

#include "game/player/stats/tLeaderboardWriteQueue.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/base/localisation/tDateTime.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace Gav
{
namespace
{
const Ekr::tStringPtr& fFiltersColumn()
{
    static const Ekr::tStringPtr name("Filters");
    return name;
}
const Ekr::tStringPtr& fStatIdColumn()
{
    static const Ekr::tStringPtr name("RankingStatId");
    return name;
}
const Ekr::tStringPtr& fAggregationColumn()
{
    static const Ekr::tStringPtr name("RankingStatAggregation");
    return name;
}

// The row's filter tags: a list of strings, or one string of comma-separated tags.
std::vector<Ekr::u32> fFilters(const Ekr::lip::tDataTable& table, Ekr::s32 row)
{
    std::vector<Ekr::u32> tags;
    const Ekr::s32 column = table.fColIndex(fFiltersColumn());
    const Ekr::lip::tDataTableCellArray* const cells = table.fColumn(column);
    Ekr::tDataTableList<Ekr::lip::Str> list;
    // A cell that can be read as a list is used as it is; the text form is parsed only when that
    // read fails.
    if (cells != nullptr && cells->fReadAs(static_cast<Ekr::u32>(row), list))
    {
        for (const Ekr::lip::Str& tag : list)
        {
            tags.push_back(tag.fId());
        }
        return tags;
    }
    const std::string text(table.fReadString(row, column).fView());
    std::size_t start = 0;
    // For "A, B" the first pass takes "A" and moves start to 2, the second takes " B", trims it to
    // "B" and moves start to 5, past the end. A trailing comma yields one empty tag, which is
    // skipped.
    while (start <= text.size() && !text.empty())
    {
        // Without another comma find returns npos, and min turns that into the end of the text.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string tag = text.substr(start, comma - start);
        // For a tag of blanks alone the first erase removes everything, and the second then gets
        // npos + 1, which is 0, on an empty string.
        tag.erase(0, tag.find_first_not_of(' '));
        tag.erase(tag.find_last_not_of(' ') + 1);
        if (!tag.empty())
        {
            tags.push_back(Ekr::tStringPtr(tag.c_str()).fId());
        }
        start = comma + 1;
    }
    return tags;
}

bool fHasTag(const std::vector<Ekr::u32>& tags, Ekr::u32 tag)
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

Ekr::tStringPtr fHeroKey(tPlayer& player)
{
    // A player without a current hero config gets a default key.
    const tHeroConfigInfo* const config = player.fProfile().fCurrentHeroConfig();
    return config != nullptr ? config->fHeroKey() : Ekr::tStringPtr();
}

// The stem brings its own opening parenthesis: "OnlyVsHero(" with key "Abc" gives
// "OnlyVsHero(Abc)", which has to match the spelling in the table.
Ekr::u32 fTag(const char* stem, const Ekr::tStringPtr& key)
{
    return Ekr::tStringPtr((std::string(stem) + std::string(key.fView()) + ")").c_str()).fId();
}
} // namespace

// Collects rows first and filters afterwards, so the rows added for the front end go through the
// same exclusions as the level's own.
std::vector<Ekr::tStringPtr> tRankingWriter::fRankingRowsForPlayer(const tRankingInputs& inputs,
                                                                   tPlayer& player,
                                                                   const std::vector<tPlayer*>& players,
                                                                   bool incomplete)
{
    std::vector<Ekr::tStringPtr> rows = inputs.mLevelRows;
    const Ekr::lip::tDataTable* const table = inputs.mRankingTable;
    // Without a table there are no tags to judge by, so the level's rows are returned unfiltered.
    if (table == nullptr)
    {
        return rows;
    }
    if (inputs.mFrontEndMode)
    {
        const Ekr::u32 frontEnd = Ekr::tStringPtr("OrFrontend").fId();
        for (Ekr::u32 row = 0; row < table->fRowCount(); ++row)
        {
            if (fHasTag(fFilters(*table, static_cast<Ekr::s32>(row)), frontEnd))
            {
                rows.push_back(table->fRowName(row));
            }
        }
    }
    // Holds the tags that do not apply to this player in this match. Without a hero table no hero
    // tags are added, and rows limited to a hero stay in.
    std::vector<Ekr::u32> excluded;
    if (inputs.mHeroTable != nullptr)
    {
        const Ekr::tStringPtr own = fHeroKey(player);
        for (Ekr::u32 row = 0; row < inputs.mHeroTable->fRowCount(); ++row)
        {
            const Ekr::tStringPtr hero = inputs.mHeroTable->fRowName(row);
            // Just players on another team count, so a hero played by a team mate is not an
            // opponent. With own hero A, opponent B and a table of A, B and C, the excluded tags
            // are OnlyVsHero for A and C and OnlyAsHero for B and C.
            const bool opponentPlays = std::any_of(
                players.begin(), players.end(),
                [&](tPlayer* other)
                { return other != nullptr && other->fTeam() != player.fTeam() && fHeroKey(*other) == hero; });
            if (!opponentPlays)
            {
                excluded.push_back(fTag("OnlyVsHero(", hero));
            }
            if (hero != own)
            {
                excluded.push_back(fTag("OnlyAsHero(", hero));
            }
        }
    }
    if (incomplete)
    {
        excluded.push_back(Ekr::tStringPtr("CompleteOnly").fId());
    }
    // One excluded tag is enough to drop a row, so a row with several tags must satisfy all of
    // them.
    std::erase_if(rows,
                  [&](const Ekr::tStringPtr& name)
                  {
                      const Ekr::s32 row = table->fRowIndex(name);
                      // Names the table does not know have no tags and stay in the list;
                      // fRecordsForPlayer skips them later.
                      if (row < 0)
                      {
                          return false;
                      }
                      const std::vector<Ekr::u32> tags = fFilters(*table, row);
                      return std::any_of(tags.begin(), tags.end(),
                                         [&](Ekr::u32 tag) { return fHasTag(excluded, tag); });
                  });
    return rows;
}

std::vector<Ekr::tLeaderboardWriteDesc>
tRankingWriter::fRecordsForPlayer(const tRankingInputs& inputs, tPlayer& player,
                                  const std::vector<tPlayer*>& players, bool incomplete)
{
    std::vector<Ekr::tLeaderboardWriteDesc> records;
    const Ekr::lip::tDataTable* const table = inputs.mRankingTable;
    if (table == nullptr)
    {
        return records;
    }
    for (const Ekr::tStringPtr& name : fRankingRowsForPlayer(inputs, player, players, incomplete))
    {
        const Ekr::s32 row = table->fRowIndex(name);
        if (row < 0)
        {
            continue;
        }
        const Ekr::tStringPtr statId = table->fReadStringByName(row, fStatIdColumn());
        // A row without a stat id, or with a stat this player does not have, yields no record, not
        // a zero.
        if (statId.fEmpty() || !player.fStats().fHasStat(statId))
        {
            continue;
        }
        const Ekr::tStringPtr aggregation = table->fReadStringByName(row, fAggregationColumn());
        Ekr::tLeaderboardWriteDesc record;
        record.mDueTime = Ekr::Time::fUtcNow();
        record.mBoardName = name;
        // Fractions are cut toward zero: 12.9 becomes 12 and -3.7 becomes -3.
        const Ekr::f64 value =
            std::trunc(static_cast<Ekr::f64>(player.fStats().fAggStat(statId, aggregation.fView())));
        Ekr::tLeaderboardValue cell;
        // Converting NaN or an out-of-range double to an integer is undefined, so NaN becomes 0
        // and the rest is clamped. The upper bound is 2^63 - 1024, the largest double below 2^63,
        // since 2^63 itself does not fit a signed 64-bit value.
        cell.mValue.fSetS64(std::isnan(value)
                                ? 0
                                : static_cast<Ekr::s64>(std::clamp(value, -9.2233720368547748e18,
                                                                   9.2233720368547748e18 - 1024.0)));
        record.mValues.push_back(cell);
        records.push_back(std::move(record));
    }
    return records;
}

void tRankingWriter::fSubmitRankingStats(const tRankingInputs& inputs, const std::vector<tPlayer*>& players,
                                         bool incomplete)
{
    for (tPlayer* const player : players)
    {
        // Players without a user get no records of their own, but they stay in the list passed on
        // and still count as opponents.
        if (player != nullptr && player->fUserPtr() != nullptr)
        {
            fWrite(player->fUserPtr(), fRecordsForPlayer(inputs, *player, players, incomplete));
        }
    }
}

// The counted reference keeps the user alive until the records are queued. Empty record lists are
// not stored.
void tRankingWriter::fWrite(Ekr::tUser* user, std::vector<Ekr::tLeaderboardWriteDesc> records)
{
    if (user != nullptr && !records.empty())
    {
        mPending.emplace_back(Ekr::tRefCounterPtr<Ekr::tUser>(user), std::move(records));
    }
}

void tRankingWriter::fQueueLocalWrites(tLeaderboardWriteQueue& queue)
{
    // Taken first: a queue that calls back cannot see a half-emptied list.
    const auto pending = std::move(mPending);
    // Makes the member empty whatever state the move left it in. Writes added while the loop runs
    // land there and wait for the next call.
    mPending.clear();
    for (const auto& [user, records] : pending)
    {
        // The record pointer is valid only while the local list lives, which ends with this
        // function.
        queue.fEnqueue(user.fGetRawPtr(), records.data(), static_cast<Ekr::u32>(records.size()));
    }
}
} // namespace Gav
