// The application's level records and level tables.

#include "game/app/tGameApp.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/camera/tGamePostEffectManager.hpp"
#include "game/app/session/tRewindSave.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayer.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/app/tGameLevelLoadState.hpp"
#include "game/app/tGameFuiDataStore.hpp"

#include "engine/app/steam/tLeaderboard.hpp"
#include "engine/fx/tGameEffects.hpp"
#include "engine/gfxscene/tEnvironmentSceneEntity.hpp"
#include "engine/gfxscene/tGroundCoverCloud.hpp"
#include "engine/gfx/screen/tAppScreen.hpp"
#include "engine/scene/render/tViewport.hpp"

#include "engine/resource/depot/LoadFailureReport.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/files/tSceneRefEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "game/level/data/tResourceSwaps.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/uidata/tLevelData.hpp"
#include "platform/window/Window.hpp"

#include <algorithm>
#include <cmath>

namespace
{
// Read in fStartLevel, so a change shows from the next level start on: set, the distance override
// becomes 0.0; otherwise it is -1.0.
Ekr::tDevVarBool gGroundCoverForceForever("Game_Renderer_GroundCover_ForceForever", false);
} // namespace

namespace Gav
{
using namespace Ekr;

namespace
{
// Runs one of the level hooks on every player, in list order.
void fRunPlayerHook(const tGrowableArray<tPlayerPtr>& players, void (tPlayer::*hook)())
{
    // The entries are called through without a null test, so the roster must hold no empty entry
    // when a hook runs, and a hook must not add or remove players while the list is being walked.
    for (const tPlayerPtr& player : players)
    {
        ((*player).*hook)();
    }
}
} // namespace

// Returns null for an index past the tables and for a slot that was not set or was released, as
// fBeginLevelSwitch does with the current level's table. Callers pass that null on to the table
// readers or test it first.
const lip::tDataTableFile* tGameApp::fLevelTable(u32 index) const
{
    if (index >= cDataTableCount || !mDataTables[index])
    {
        return nullptr;
    }
    tResource& resource = *mDataTables[index];
    // A table whose read is still under way is waited for here, so the first caller after a load
    // request may stall the frame.
    if (resource.fIsLoading())
    {
        resource.fBlockUntilLoaded();
    }
    return resource.fFileAs<lip::tDataTableFile>(Rtti::FixedId::tDataTableFile);
}

// The upgrades are the first table of their file; a file that is absent or holds no table gives
// null, so callers need a single test.
const lip::tDataTable* tGameApp::fUpgradesTable() const
{
    const lip::tDataTableFile* const file = fLevelTable(cUpgradesTable);
    return file != nullptr && file->fTableCount() > 0 ? file->fTable(0) : nullptr;
}

void tGameApp::fSetDataTable(u32 index, const tResourcePtr& resource)
{
    // An index past the tables is ignored and the resource is not kept.
    if (index < cDataTableCount)
    {
        mDataTables[index] = resource;
    }
}

namespace
{
// Holds the current difficulty itself, not just its first value: fSetCurrentDifficulty writes into
// it and fCurrentDifficulty reads it back.
Ekr::tDevVarU32 gInitialDifficulty("Game_InitialDifficulty", 1);
} // namespace

s32 tGameApp::fCurrentDifficulty() noexcept
{
    return static_cast<s32>(gInitialDifficulty.mValue);
}

// The variable is unsigned, so a negative value is stored wrapped and comes back through the cast
// in fCurrentDifficulty: -1 is kept as 4294967295 and read as -1 again.
void tGameApp::fSetCurrentDifficulty(s32 difficulty) noexcept
{
    gInitialDifficulty.mValue = static_cast<u32>(difficulty);
}

// Fills the record from its row for the current difficulty, then adjusts the environment and adds
// the leaderboards. The environment step needs the path that the fill put there, so the order
// matters.
void tGameApp::fGetLevelLoadInfo(tLevelLoadInfo& record, s32 mapType, s32 row) const
{
    // The caller's record is reset first, so nothing from an earlier use survives where the row
    // gives no value.
    record = tLevelLoadInfo();
    record.fFillFromTable(fLevelTable(cLevelResourcesTable), mapType, row, fCurrentDifficulty());
    // A customised or online-ranked game lobby draws its environment among the teams' countries;
    // the draw is the view's own (subjective), so the match's shared stream is not moved by it.
    const tLevelData& lobby =
        mNetwork ? mNetwork->fGameLobby().mLevelData : mSessionData->mLobbyInfos[1].mLevelData;
    // Without a network manager the lobby data comes from the session data's second entry. An
    // empty environment path skips the swap, and with it the draw.
    if ((lobby.fIsCustomizeMode() || lobby.fIsOnlineRankedMode()) && !record.mEnvironmentPath.fEmpty())
    {
        record.mEnvironmentPath =
            fSwapEnvironmentPath(record.mEnvironmentPath, Ekr::tRandom::fSubjectiveRand());
    }
    // There may be no board table yet; the record is then built with null in its place.
    Ekr::tLeaderboardBoardTable* const boards = Ekr::tLeaderboard::fBoardTable();
    record.fBuildLeaderboards(fLevelTable(cLevelResourcesTable),
                              boards != nullptr ? &boards->fTable() : nullptr);
}

void tGameApp::fFindLevelByPath(tLevelLoadInfo& record, const tFilePathPtr& mapPath,
                                s32 preferredMapType) const
{
    // The front-end player's country goes into the search; with no such player it is an empty
    // string.
    tPlayer* const frontEnd = mRoster.fFrontEndPlayer();
    const tStringPtr country = frontEnd != nullptr ? frontEnd->fCountry() : tStringPtr();
    fLevelTables().fFindLevelByPath(record, mapPath, preferredMapType, country, fCurrentDifficulty());
}

bool tGameApp::fIsFinalCampaignLevel() const
{
    return fLevelTables().fIsFinalCampaignLevel(mCurrentLevelLoadInfo.mMapType,
                                                mCurrentLevelLoadInfo.mLevelIndex);
}

tLocalizedString tGameApp::fCurrentLevelName() const
{
    // A record that names no table of the level tables, below 0 or past their count, has an empty
    // name, whatever display name it carries.
    const s32 mapType = mCurrentLevelLoadInfo.mMapType;
    if (mapType < 0 || static_cast<u32>(mapType) >= fLevelTables().fTableCount())
    {
        return tLocalizedString();
    }
    return mCurrentLevelLoadInfo.mMapDisplayName;
}

tLocalizedString tGameApp::fCurrentLevelLoadText() const
{
    return fLevelTables().fLevelLoadText(mCurrentLevelLoadInfo.mMapType, mCurrentLevelLoadInfo.mLevelIndex);
}

bool tGameApp::fLevelLoadTextCheck(const tLevelLoadInfo&) const
{
    return false;
}

s32 tGameApp::fCurrentLevelLoadTextPosition() const
{
    return fLevelTables().fLevelLoadTextPosition(mCurrentLevelLoadInfo.mMapType,
                                                 mCurrentLevelLoadInfo.mLevelIndex);
}

// The draw comes from the caller's generator, so the caller decides which random stream moves.
s32 tGameApp::fPickRandomLevel(tRandom& random, s32 mapType) const
{
    return tLevelTables::fPickRandomRow(random, fNumLevelsInTable(mapType));
}
} // namespace Gav

namespace Gav
{
namespace
{
// Turns any stored pick into a member by wrapping it round the list: with two members, a pick of 3
// gives 3 % 2 = 1, and -3 gives the same member. The empty list is answered first, since a
// remainder by 0 is undefined.
tPlayer* fPick(const Ekr::tGrowableArray<tPlayer*>& members, Ekr::s32 pick)
{
    if (members.fCount() == 0)
    {
        return nullptr;
    }
    return members[static_cast<Ekr::u32>(pick < 0 ? -pick : pick) % members.fCount()];
}
} // namespace

// While a load is pending its record answers; once fBeginLevelSwitch has moved that record over
// and reset it, the current one does. The redirects applied during a request therefore follow the
// level to come. A pending level without a country falls back to the current level's.
Ekr::tStringPtr tGameApp::fLevelCountry() const
{
    return mNextLevelLoadInfo.mCountry.fEmpty() ? mCurrentLevelLoadInfo.mCountry
                                                : mNextLevelLoadInfo.mCountry;
}

// Chooses the one member whose country dresses the whole team, using the pick stored for that
// team. Null for a team out of range or without players.
tPlayer* tGameApp::fGetThemeControllingTeamPlayer(Ekr::s32 team) const
{
    if (team < 0 || static_cast<Ekr::u32>(team) >= cTeamCount)
    {
        return nullptr;
    }
    Ekr::tGrowableArray<tPlayer*> members;
    fTeamPlayers(team, members);
    // In a networked game the members are ordered by their network slot, so the same pick names
    // the same player whatever the order of the local roster.
    if (mCurrentLevelLoadInfo.mGameMode.fIsNetworked())
    {
        std::stable_sort(members.begin(), members.end(),
                         [](const tPlayer* a, const tPlayer* b)
                         { return a->fNetSlotIndex() < b->fNetSlotIndex(); });
    }
    return fPick(members, mThemePlayerPicks[team]);
}

// Gives the country whose look a resource should take, by the behaviour its override row asks for.
// An empty string means that no swap applies.
Ekr::tStringPtr tGameApp::fSwapCountry(bool hasDescription, Ekr::s32 team, Ekr::s32 playerId,
                                       Ekr::s32 behaviour) const
{
    Ekr::tStringPtr country;
    // Team and hero swaps depend on properties of an entity's description; without one, just the
    // map's country can be told.
    if (!hasDescription && behaviour != tResourceSwaps::cByMap)
    {
        return country;
    }
    switch (behaviour)
    {
        case tResourceSwaps::cByTeam:
            if (team >= 0 && static_cast<Ekr::u32>(team) < cTeamCount)
            {
                if (const tPlayer* player = fGetThemeControllingTeamPlayer(team))
                {
                    // In networked co-op the defenders look as the host's hero does.
                    const tGameMode& mode = mCurrentLevelLoadInfo.mGameMode;
                    const tPlayer* host = team == 0 && mode.fIsNetworked() && mode.fIsCoOp() && mNetwork
                                              ? mNetwork->fHostPlayer()
                                              : nullptr;
                    // With no host player known, the team's controlling player decides, as outside
                    // networked co-op.
                    country = (host != nullptr ? host : player)->fCountry();
                }
                else
                {
                    // A team without players still needs a look: team 0 takes the level's own
                    // country and the other side the enemy's.
                    country =
                        team == 0 ? mCurrentLevelLoadInfo.mCountry : mCurrentLevelLoadInfo.mEnemyCountry;
                }
            }
            break;
        case tResourceSwaps::cByHero:
            // Ids outside 0 to 7 match nobody, so the -1 of an entity without a player ends here
            // with an empty country.
            if (playerId >= 0 && playerId < 8)
            {
                for (const tPlayerPtr& player : mRoster.fPlayers())
                {
                    if (player && player->fPlayerId() == playerId)
                    {
                        country = player->fCountry();
                        break;
                    }
                }
            }
            break;
        case tResourceSwaps::cByMap:
            country = fLevelCountry();
            break;
        default:
            break;
    }
    // Whatever the branch found, such as a level field that holds another word, passes this test,
    // so callers get a known country or an empty string.
    return tResourceSwaps::fIsCountry(country) ? country : Ekr::tStringPtr();
}

// Replaces the depot's redirects by those of the level's country. The country comes from
// fLevelCountry, so fRequestLevelLoad must have stored the new record before it calls this.
void tGameApp::fApplyLevelResourceOverrides()
{
    Ekr::tResourceDepot& depot = fResourceDepot();
    depot.fClearRedirects();
    const tResourceSwaps swaps(fLevelTable(cResourceOverridesTable));
    // The map's country depends on neither team nor player, hence the two -1 values.
    for (const tResourceSwaps::tOverride& entry :
         swaps.fLevelOverrides(fSwapCountry(false, -1, -1, tResourceSwaps::cByMap)))
    {
        depot.fAddRedirect(entry.mFrom, entry.mTo);
    }
}

// The country is worked out on demand: the swap table hands the lambda the behaviour it wants, and
// fSwapCountry answers for this team and player. The result tells whether swapped was given a path
// to use.
bool tGameApp::fSwapEntityPath(const Ekr::tFilePathPtr& path, Ekr::s32 team, Ekr::s32 playerId,
                               Ekr::tFilePathPtr& swapped) const
{
    const tResourceSwaps swaps(fLevelTable(cResourceOverridesTable));
    return swaps.fSwapPath(
        path, [&](Ekr::s32 behaviour) { return fSwapCountry(true, team, playerId, behaviour); }, swapped);
}

void tGameApp::fSwapEntityResource(const Ekr::lip::tEntityDef& description, Ekr::tResourceId& id) const
{
    // Properties the description gives its entities: 1 its team, 60 its player's id (the
    // "none" word reads as -1, which chooses nothing).
    const Ekr::s32 team =
        static_cast<Ekr::s32>(description.mProperties.fQueryEnumValue(tLevelLogic::cEnumTeam));
    const Ekr::s32 playerId =
        static_cast<Ekr::s32>(description.mProperties.fQueryEnumValue(tLevelLogic::cEnumPlayerId));
    Ekr::tFilePathPtr swapped;
    // Without a swap the id is left as it came, type included. With one, both parts are replaced,
    // since the swapped path names a scene graph file.
    if (fSwapEntityPath(id.mPath, team, playerId, swapped))
    {
        id = {Ekr::Rtti::FixedId::tSceneGraphFile, swapped};
    }
}

// The hook keeps a bare pointer to this application as its context, so the application must stay
// alive for as long as entity descriptions can load through it. The lambda captures nothing and
// finds the application through that context.
void tGameApp::fInstallEntitySwapHook()
{
    Ekr::fSetEntityDescLoadHook(
        {this, [](void* app, const Ekr::lip::tEntityDef& description, Ekr::tResourceId& id)
         { static_cast<const tGameApp*>(app)->fSwapEntityResource(description, id); }});
}

// Maps a draw from 0 to 1 onto a team index. The remainder is below cTeamCount, so
// fSwapEnvironmentPath can index the picks with it unchecked. A draw of 0.5 scales to 2147483648,
// and a draw of 1 to 4294967296, one more than 32 bits hold.
Ekr::u32 tGameApp::fTeamOfDraw(Ekr::f32 r) noexcept
{
    // The product reaches 2^32 for draws near 1, so it is taken in 64 bits before the remainder.
    const Ekr::u64 scaled = static_cast<Ekr::u64>(std::floor(static_cast<Ekr::f64>(r) * 4294967296.0 + 0.5));
    return static_cast<Ekr::u32>(scaled % cTeamCount);
}

// Takes one draw from the generator for the team, then uses that team's stored pick for the
// member. Here the members stay in the order fTeamPlayers gave them, also in a networked game.
Ekr::tFilePathPtr tGameApp::fSwapEnvironmentPath(const Ekr::tFilePathPtr& path, Ekr::tRandom& random) const
{
    const Ekr::u32 team = fTeamOfDraw(random.fFloatZeroToOne());
    Ekr::tGrowableArray<tPlayer*> members;
    fTeamPlayers(static_cast<Ekr::s32>(team), members);
    const tPlayer* player = fPick(members, mThemePlayerPicks[team]);
    // A drawn team without players leaves the environment as the level's row names it; there is no
    // second draw for the other team.
    if (player == nullptr)
    {
        return path;
    }
    return tResourceSwaps(fLevelTable(cResourceOverridesTable)).fSwapForCountry(path, player->fCountry());
}
} // namespace Gav

namespace Gav
{
namespace
{
Ekr::tDevVarBool gForceCoOp("GameApp_ForceCoOp", false);
Ekr::tDevVarBool gForceNetworked("GameApp_ForceNetworked", false);
} // namespace

// Prepares the switch but does not perform it: the current record and level stay in place until
// fBeginLevelSwitch, while the new record waits in mNextLevelLoadInfo. Several steps below compare
// the two, so the current one must still be intact.
void tGameApp::fRequestLevelLoad(const tLevelLoadInfo& record)
{
    mLevelLoadRequested = true;
    for (const tPlayerPtr& player : mRoster.fPlayers())
    {
        if (player && player->fIsLocalUser())
        {
            player->fSaveProfile();
        }
    }
    // The level hears that it is being left while it and its players are still whole; fUnloadLevel
    // ends its play later.
    if (mCurrentLevel)
    {
        mCurrentLevel->fOnLevelLeave();
    }
    // A tree without the overrides table still loads its levels, only without swaps.
    if (!tResourceSwaps(fLevelTable(cResourceOverridesTable)).fHasIndividualTable())
    {
        Ekr::fLogRaw(0, "Warning: no resource override table; the level loads without overrides\n");
    }
    // The last level's redirects go before the defaults are applied, so the file checks made there
    // ask the depot without them.
    fResourceDepot().fClearRedirects();
    mNextLevelLoadInfo = record;
    mNextLevelLoadInfo.fApplyDefaults([this](const tFilePathPtr& table)
                                      { return fResourceDepot().fFileExists(table); });
    // The second argument tells whether the way leads to the front end, which is map type 0;
    // fUnloadLevel passes the same for the pending record.
    fSubmitRankingStats(false, record.mMapType == 0);
    fApplyLevelResourceOverrides();

    tGameMode& mode = mNextLevelLoadInfo.mGameMode;
    // The forced flags are added to the pending record after its defaults, so they come on top of
    // the mode the level's row gave.
    if (gForceCoOp)
    {
        mode.fAdd(tGameMode::cCoOp);
    }
    if (gForceNetworked)
    {
        mode.fAdd(tGameMode::cNetworked);
    }
    // Two or more local players cannot share a single-player mode, so it becomes co-op. The front
    // end is left out and keeps its mode however many have joined.
    if (mRoster.fLocalPlayerCount() > 1 && mode.fIsSinglePlayer() && !mode.fIsFrontEnd())
    {
        mode.fAdd(tGameMode::cCoOp);
    }
    mLevelSwitchPending = 1;

    // Winning the campaign's last level shows its ending on the way back to the front end.
    const tGameMode& current = mCurrentLevelLoadInfo.mGameMode;
    // Asked of the level being left, which is why it is done here and not after the switch: the
    // current record tells whether it was the last campaign level, and its logic whether it was
    // won.
    if (mCurrentLevel && (current.fIsLocal() || current.fIsCoOp()) && fIsFinalCampaignLevel() &&
        mCurrentLevel->fIsLevelWon() && mNextLevelLoadInfo.mMapType == 0)
    {
        for (const tPlayerPtr& player : mRoster.fPlayers())
        {
            // One player who has finished the campaign is enough to show the ending.
            if (player && player->fCampaignFinished())
            {
                mNextLevelLoadInfo.mLoadScript = Ekr::tFilePathPtr(cCampaignEndingLoadScript);
                break;
            }
        }
    }
    fFadeToBlack(1.0f);
}

void tGameApp::fLoadLevel(Ekr::s32 mapType, Ekr::s32 row)
{
    tLevelLoadInfo record;
    fGetLevelLoadInfo(record, mapType, row);
    fRequestLevelLoad(record);
}

// As the other fLoadLevel, but a script may change the filled record before it is requested. A
// null function, or one that is no longer live, leaves the row's values as they are.
void tGameApp::fLoadLevel(Ekr::s32 mapType, Ekr::s32 row, const Ekr::tScriptFunction& adjust)
{
    tLevelLoadInfo record;
    fGetLevelLoadInfo(record, mapType, row);
    if (!adjust.fIsNull() && adjust.fIsLive())
    {
        // The instance refers to the local record itself, so what the script writes is what gets
        // requested below.
        const Ekr::tScriptObject instance = Ekr::fMakeScriptInstance(adjust.fVm(), &record);
        adjust.fCall(instance);
        // The record lives on this stack: a script that kept the instance must not reach it.
        Ekr::fDetachScriptInstance(instance);
    }
    fRequestLevelLoad(record);
}

// Tells three cases apart: no start level named gives row 0, a name found gives its row, and an
// unknown name gives -1, which fStartLevelRow turns into an exit.
Ekr::s32 tGameApp::fFindStartLevelRow() const
{
    if (mStartLevel.empty())
    {
        return 0;
    }
    const tLevelTables tables = fLevelTables();
    const Ekr::s32 rows = static_cast<Ekr::s32>(tables.fNumLevelsInTable(tLevelTables::cDebugMapType));
    for (Ekr::s32 row = 0; row < rows; ++row)
    {
        // The name must match exactly, letter case included; the first matching row wins.
        if (tables.fLevelNameInTable(tLevelTables::cDebugMapType, row).fView() == mStartLevel)
        {
            return row;
        }
    }
    return -1;
}

bool tGameApp::fIsHeadless() noexcept
{
    return !Platform::fRealWindowsInUse();
}

// On an unknown name this asks for the exit with status 2 and still returns, so callers must be
// ready for -1.
Ekr::s32 tGameApp::fStartLevelRow()
{
    const Ekr::s32 row = fFindStartLevelRow();
    if (row >= 0)
    {
        return row;
    }
    Ekr::fLogRaw(Ekr::LOG_GROUP_NONE, "gavrolt: --level names \"%s\", which is no level of the table Dev\n",
                 mStartLevel.c_str());
    fExitGame(2);
    return -1;
}

void tGameApp::fReloadCurrentLevel()
{
    // Both changes go into the current record before it is copied, so the request carries them
    // too: no wave to rewind to, and no briefing on the second time through.
    mCurrentLevelLoadInfo.mHighestRewindableWaveIndex = -1;
    mCurrentLevelLoadInfo.mSkipBriefing = 1;
    const tLevelLoadInfo record = mCurrentLevelLoadInfo;
    fRequestLevelLoad(record);
}

void tGameApp::fLoadNextCampaignLevel()
{
    const s32 row =
        fLevelTables().fNextCampaignRow(mCurrentLevelLoadInfo.mMapType, mCurrentLevelLoadInfo.mLevelIndex);
    // After the last campaign level there is no next row: neither the progress nor the level
    // changes.
    if (row < 0)
    {
        return;
    }
    for (const tPlayerPtr& player : mRoster.fPlayers())
    {
        if (player)
        {
            // Set ahead of the request, because fRequestLevelLoad saves the local players'
            // profiles and those saves should run with the new row in place.
            player->mCampaignProgress = row;
        }
    }
    fRequestRowOfCurrentTable(row, 1);
}

// Uses the same lookup as fPlayNextLevel, so a true answer means that fPlayNextLevel has a row to
// request.
bool tGameApp::fHasNextLevel() const
{
    return fLevelTables().fNextPlayableRow(mCurrentLevelLoadInfo.mMapType,
                                           mCurrentLevelLoadInfo.mLevelIndex) >= 0;
}

void tGameApp::fPlayNextLevel()
{
    const s32 row =
        fLevelTables().fNextPlayableRow(mCurrentLevelLoadInfo.mMapType, mCurrentLevelLoadInfo.mLevelIndex);
    if (row >= 0)
    {
        // Unlike the campaign's way on, this one keeps the next level's briefing.
        fRequestRowOfCurrentTable(row, 0);
    }
}

// The row counts within the table of the current map type, so this moves on within one table and
// cannot cross into another.
void tGameApp::fRequestRowOfCurrentTable(s32 row, u32 skipBriefing)
{
    tLevelLoadInfo record;
    fGetLevelLoadInfo(record, mCurrentLevelLoadInfo.mMapType, row);
    record.mHighestRewindableWaveIndex = -1;
    record.mSkipBriefing = skipBriefing;
    fRequestLevelLoad(record);
}

void tGameApp::fStartLevelLoadState()
{
    fSetLevelLoadState(tGameLevelLoadStatePtr(new tGameLevelLoadState(*this)));
}

void tGameApp::fSetLevelLoadState(const tGameLevelLoadStatePtr& state)
{
    // A load that is replaced is aborted before its reference is dropped. Setting the same state
    // again must not abort it, hence the comparison.
    if (mLevelLoadState && mLevelLoadState != state)
    {
        mLevelLoadState->fAbort();
    }
    mLevelLoadState = state;
    if (state)
    {
        // The state machine is given the raw pointer, while mLevelLoadState holds a reference to
        // the state. A null state clears the member without queuing anything.
        fSetNextState(state.fGetRawPtr());
    }
}

// Drops the reference without aborting, for a load that needs no stopping; fCancelLevelLoadState
// is the one that stops a load still under way.
void tGameApp::fForgetLevelLoadState() noexcept
{
    mLevelLoadState.fRelease();
}

void tGameApp::fCancelLevelLoadState()
{
    if (mLevelLoadState)
    {
        mLevelLoadState->fAbort();
        mLevelLoadState.fRelease();
    }
}

// The point where the pending level becomes the current one. From here on the mode, country and
// map type read elsewhere are the new level's, and the pending record is back to its defaults.
void tGameApp::fBeginLevelSwitch()
{
    mLevelPhases.fPushBack("BeginLevelSwitch");
    mCurrentLevelLoadInfo = mNextLevelLoadInfo;
    mNextLevelLoadInfo = tLevelLoadInfo();
    const tGameMode& mode = mCurrentLevelLoadInfo.mGameMode;
    // Several local players outside versus, or a co-op mode, play at difficulty 2 whatever the row
    // said: a co-op record filled at difficulty 1 starts at 2.
    if ((mRoster.fLocalPlayerCount() > 1 && !mode.fIsVersus()) || mode.fIsCoOp())
    {
        mCurrentLevelLoadInfo.mDifficulty = 2;
    }
    mLevelNameReadyToRead = 1;
    if (mCurrentLevel)
    {
        mCurrentLevel->fReleasePlayers();
    }
    // The old level's own table must not answer for the new one; until another is set, fLevelTable
    // gives null for this slot.
    mDataTables[cCurrentLevelTable].fRelease();
    // Callbacks the last level scheduled would otherwise still come due in the next one.
    mTimedCallbacks.fClear();
    for (const tPlayerPtr& player : mRoster.fPlayers())
    {
        player->fResetForLevel();
        player->fSetupPerks();
        // Comes after fResetForLevel and reads the current record's mode, so that record must
        // already be the new level's.
        fSetUpLocalTeam(*player);
    }
}

void tGameApp::fSetUpLocalTeam(tPlayer& player) const
{
    const tGameMode& mode = mCurrentLevelLoadInfo.mGameMode;
    // Remote players, networked games and modes in another state than the normal one keep the
    // teams they have.
    if (!player.fIsLocalUser() || mode.mState != tGameMode::cStateNormal || mode.fIsNetworked())
    {
        return;
    }
    if (mode.fIsSinglePlayerOrCoop())
    {
        player.fSetTeam(0);
    }
    else if (mode.fIsVersus() && player.fTeam() != 0 && player.fTeam() != 1)
    {
        // A versus level on one machine that no lobby gave teams: the local players take the
        // two sides in turn, the first local player team 0.
        Ekr::s32 before = 0;
        for (const tPlayerPtr& other : mRoster.fPlayers())
        {
            if (other.fGetRawPtr() == &player)
            {
                break;
            }
            // Counts the local players listed ahead of this one: the first gets 0 % 2 = team 0,
            // the second team 1, the third 2 % 2 = team 0 again. Players who already hold team 0
            // or 1 do not come here but are still counted.
            before += other && other->fIsLocalUser() ? 1 : 0;
        }
        player.fSetTeam(before % 2);
    }
}

// Gives the players of a local single-player or co-op level their ids and heroes. Versus and
// networked levels are left alone.
void tGameApp::fSetUpPlayersForLevel(const tLevelLoadInfo& record)
{
    const tGameMode& mode = record.mGameMode;
    if (!mode.fIsSinglePlayerOrCoop() || mode.fIsNetworked())
    {
        return;
    }
    // Without a local user (a run the bot plays) the list and its ids stay as they are: the
    // bot's seat is the player with id 0 then.
    const bool local = mRoster.fLocalPlayerCount() >= 1;
    if (local)
    {
        mRoster.fKeepOnlyLocalPlayers();
    }
    const auto heroKey = [](const tPlayer* player)
    {
        const tUserProfile* const profile = player != nullptr ? player->fGetUserProfile() : nullptr;
        return profile != nullptr ? profile->fSelectedHeroKey() : tStringPtr();
    };
    // Both keys are read before the loop selects any hero, so a selection made for one player
    // cannot change what the next one gets.
    const tStringPtr first = heroKey(fFrontEndPlayer());
    tPlayer* const secondary = mRoster.fLocalPlayerCount() >= 2 ? fSecondaryPlayer() : nullptr;
    // Players after the first take the second local player's hero, or the first one's when there
    // is no second local player.
    const tStringPtr others = secondary != nullptr ? heroKey(secondary) : first;
    const Ekr::tGrowableArray<tPlayerPtr>& players = mRoster.fPlayers();
    for (u32 i = 0; i < players.fCount(); ++i)
    {
        tPlayer* const player = players[i].fGetRawPtr();
        if (player == nullptr)
        {
            continue;
        }
        if (i == 0 && local)
        {
            player->fSetPlayerId(0);
        }
        const tStringPtr& key = i == 0 ? first : others;
        // An empty key, from a missing profile or one without a selected hero, leaves the player's
        // present hero.
        if (!key.fEmpty())
        {
            player->fSelectHero(key);
        }
    }
}

// Takes the old level down from the outside in: the players leave play, the level's logic ends,
// and then its entities go. The first two steps may still need the entities, so the deletion comes
// after them.
void tGameApp::fUnloadLevel()
{
    // The destination is read from the pending record, which lasts until fBeginLevelSwitch resets
    // it.
    fSubmitRankingStats(false, mNextLevelLoadInfo.mMapType == 0);
    fRunPlayerHook(mRoster.fPlayers(), &tPlayer::fOnLeaveGameplay);
    if (mCurrentLevel)
    {
        mCurrentLevel->fEndPlay();
    }
    if (mLevelEntity)
    {
        mLevelEntity->fDeleteImmediate();
        mLevelEntity.fRelease();
    }
    // What the level left below the scene's root goes with it: effects placed once where they
    // played, impacts, debris.
    if (Ekr::tSceneGraph* sceneGraph = fSceneGraph())
    {
        sceneGraph->fClearLevel();
    }
    tGameFuiDataStore::fInstance().fSetFrontEndActive(false);
    tGameFuiDataStore::fInstance().fReleaseInGameMenus();
}

// Places the loaded map below the scene's root, where fUnloadLevel later deletes it. Without a
// loaded map or a scene graph nothing happens, not even the start of a recording.
void tGameApp::fSpawnLevel()
{
    Ekr::tSceneGraph* sceneGraph = fSceneGraph();
    if (!mLevelMap || sceneGraph == nullptr)
    {
        return;
    }
    // The level ticks from its spawn: its recording or replay starts before it.
    mSessionData->mSession.fOnLevelSpawning();
    // The goals are filled before the spawn, so they are there when the map's entities come to
    // life.
    fFillLevelGoals();
    mLevelEntity = sceneGraph->fRootEntity().fSpawnChildImmediate(mLevelMap->fId().mPath);
    if (!mLevelEntity)
    {
        fLogRaw(0, "Error: the map %s did not spawn\n", mLevelMap->fId().mPath.fCStr());
    }
    // The map's environment (fog, depth of field, tone mapping, occlusion) becomes the scene's.
    // A map without one shows none, not the last level's.
    if (Ekr::Gfx::tAppScreen* screen = fScreen().fGetRawPtr())
    {
        const auto* scene =
            mLevelMap->fFileAs<Ekr::lip::tSceneGraphFile>(Ekr::Rtti::FixedId::tSceneGraphFile);
        // A map file without a default atmosphere has nothing to overwrite the last level's values
        // with, so those are dropped explicitly.
        if (mPostEffects && (scene == nullptr || scene->mDefaultAtmosphere.get() == nullptr))
        {
            mPostEffects->fForgetSceneValues(screen->fRenderer());
        }
        Ekr::Gfx::tEnvironmentSceneEntity::fApplySceneEnvironment(scene, screen->fSceneLightingTarget(),
                                                                  false);
    }
}

void tGameApp::fStopLevel()
{
    mLevelPhases.fPushBack("StopLevel");
    // Clears the flags that fBeginSimulation sets, before the players' end hooks run, so a hook
    // that asks finds the level already inactive.
    mLevelActive = 0;
    mPlayBegun = 0;
    mDismissedInLevel = 0;
    fRunPlayerHook(mRoster.fPlayers(), &tPlayer::fOnLevelEnd);
    if (mPostEffects)
    {
        mPostEffects->fResetViewportRows();
    }
}

void tGameApp::fLevelTableFailed()
{
    const tResource* const table = mDataTables[cLevelResourcesTable].fGetRawPtr();
    // If no table resource was ever set there is no path to report, so the usual one is named.
    const tFilePathPtr path =
        table != nullptr ? table->fId().mPath : tFilePathPtr("datatables\\levelresources.tabb");
    // A table that loaded yet brought us here lacks its front-end row; any other case is a failed
    // read, reported with its reason. Both end the game with status 1.
    if (table != nullptr && table->fIsLoaded())
    {
        fLogRaw(0, "Error: the front end cannot start: the level table %s has no front-end level\n",
                path.fCStr());
    }
    else
    {
        fLogRaw(0, "Error: the front end cannot start: the level table %s did not load: %s\n", path.fCStr(),
                fLoadFailureReason(table).c_str());
    }
    fExitGame(1);
}

void tGameApp::fLevelMapFailed(const tResource* map)
{
    // The reason is taken before mLevelMap is released, because that may be the last reference to
    // the resource passed in.
    const std::string why = fLoadFailureReason(map);
    mLevelMap.fRelease();
    const tFilePathPtr& path = mCurrentLevelLoadInfo.mMapPath;
    // The front end's own map failing leaves nothing to go back to: the game ends, and says so
    // in its exit status.
    if (mCurrentLevelLoadInfo.mMapType == 0)
    {
        fLogRaw(0, "Error: the front end's map %s did not load: %s\n", path.fCStr(), why.c_str());
        fExitGame(1);
        return;
    }
    // A run that nobody plays has no one to pick another level in the front end: it ends, and
    // says so in its exit status (the refused file is named above, by its reader).
    if (mBotTakesEmptySeat != 0)
    {
        fLogRaw(0, "Error: the map %s did not load: %s; the run ends\n", path.fCStr(), why.c_str());
        fExitGame(1);
        return;
    }
    fLogRaw(0, "Error: the map %s did not load; back to the front end\n", path.fCStr());
    fLoadFrontEnd(0);
}

// Sets up what the level needs from the screen, the effects and the players before its map spawns.
// It relies on fBeginLevelSwitch having made the record current.
void tGameApp::fStartLevel()
{
    mLevelPhases.fPushBack("StartLevel");
    fUseLevelLoadBudget();
    if (!mCurrentLevelLoadInfo.mGameMode.fIsNetworked())
    {
        for (Ekr::s32& pick : mThemePlayerPicks)
        {
            // Rounds the draw to a whole number from 0 to 3: 0.1 gives 0, 0.5 gives floor(2.0) =
            // 2, and 0.9 gives 3. The range need not fit the team's size, since fPick wraps it. A
            // networked game keeps the picks it has instead of drawing its own.
            pick = static_cast<Ekr::s32>(
                std::floor(Ekr::tRandom::fSubjectiveRand().fFloatZeroToOne() * 3.0 + 0.5));
        }
    }
    mCurrentLevel.fRelease();
    mDifficultyOverride = -1;
    mFromSaveGame = mSaveGameBeingLoaded ? 1 : 0;
    fLayOutViewports();
    // The front end is seen from the view the screen's viewports are made with, also after a
    // level, whose cameras leave the viewports where its match ended; a camera the front end's
    // script pushes then places the view itself.
    if (mCurrentLevelLoadInfo.mMapType == 0 && fScreen())
    {
        for (Ekr::u32 i = 0; i < fScreen()->fViewportCount(); ++i)
        {
            if (Ekr::Gfx::tViewport* const viewport = fScreen()->fViewport(i))
            {
                viewport->fSetCamera(Ekr::Gfx::tCamera());
            }
        }
    }
    // The players see the level's game effects.
    Ekr::tGameEffects& effects = Ekr::tGameEffects::fInstance();
    // The list is emptied first, so players who stayed from the last level are not listed twice.
    effects.fClearListeners();
    for (const tPlayerPtr& player : mRoster.fPlayers())
    {
        effects.fAddListener(player.fGetRawPtr());
    }
    fRunPlayerHook(mRoster.fPlayers(), &tPlayer::fOnLevelStart);
    tGameFuiDataStore::fInstance().fCreateInGameMenus(mCurrentLevelLoadInfo.mGameMode);
    // Ground cover is not drawn in split screen; the forever switch draws every cell.
    Ekr::u32 localPlayers = 0;
    for (const tPlayerPtr& player : mRoster.fPlayers())
    {
        localPlayers += player->fIsLocalUser() ? 1u : 0u;
    }
    Ekr::Gfx::tGroundCoverCloud::fSetSplitScreen(localPlayers > 1);
    Ekr::Gfx::tGroundCoverCloud::fSetDistanceOverride(gGroundCoverForceForever ? 0.0f : -1.0f);
    // A row of post effects per player: their viewports name its sequences.
    if (mPostEffects && fScreen())
    {
        // Counts the whole roster, not just the local players who were counted for the ground
        // cover.
        mPostEffects->fCreateViewportRows(fScreen()->fRenderer(), mRoster.fPlayers().fCount());
    }
}

// Takes one player who joins a running level through the start, spawned and ready hooks the others
// have already had, with the shared set-up in between. The player must already be in the roster,
// since the row count and the camera place are taken from it. Does nothing in the front end or
// without a level.
void tGameApp::fEnterLevelUnderWay(tPlayer& player)
{
    tLevelLogic* const level = mCurrentLevel.fGetRawPtr();
    if (level == nullptr || mCurrentLevelLoadInfo.mGameMode.fIsFrontEnd() ||
        mCurrentLevelLoadInfo.mMapType == 0)
    {
        return;
    }
    // The others' views became halves under their HUDs.
    for (const tPlayerPtr& other : mRoster.fPlayers())
    {
        if (other.fGetRawPtr() != &player && other->fIsLocalUser())
        {
            other->fRefitHudToView();
        }
    }
    player.fOnLevelStart();
    // Added without clearing the list, because the other players are still listening.
    Ekr::tGameEffects::fInstance().fAddListener(&player);
    Ekr::u32 localPlayers = 0;
    for (const tPlayerPtr& other : mRoster.fPlayers())
    {
        localPlayers += other->fIsLocalUser() ? 1u : 0u;
    }
    // The newcomer may be the second local player, which turns the ground cover off for a view
    // that had it.
    Ekr::Gfx::tGroundCoverCloud::fSetSplitScreen(localPlayers > 1);
    // A row of post effects for the new viewport; the rows in use stay as they are unless there
    // are too few.
    if (mPostEffects && fScreen() && mPostEffects->fRowCount() < mRoster.fPlayers().fCount())
    {
        mPostEffects->fCreateViewportRows(fScreen()->fRenderer(), mRoster.fPlayers().fCount());
    }
    player.fOnLevelSpawned();
    player.fSetMoney(level->fStartingMoney(false));
    player.fOnLevelReady();
    // The boss bar every other local HUD shows comes on the newcomer's too: the level told the
    // bars to the HUDs there were.
    for (const tPlayerPtr& other : mRoster.fPlayers())
    {
        // The first other local player with an in-game menu serves as the model; the search ends
        // there.
        if (other.fGetRawPtr() != &player && other->fIsLocalUser() && other->fInGameMenu() != nullptr &&
            player.fInGameMenu() != nullptr)
        {
            player.fInGameMenu()->fShowBossBarOf(*other->fInGameMenu());
            break;
        }
    }
    // The level's scripts start player i's strategy camera at camera point i, the last point
    // for those beyond.
    const Ekr::u32 points = level->fCameraPointCount();
    // A player missing from the roster counts as place 0. With 4 points, place 1 gets point 1 and
    // place 5 gets min(5, 3) = point 3; a level without points pushes the camera with no pose.
    const Ekr::s32 place = std::max(mRoster.fPlayerIndex(&player), 0);
    const Ekr::tEntity* const point =
        points != 0 ? level->fCameraPoint(std::min(place, static_cast<Ekr::s32>(points) - 1)) : nullptr;
    player.fClearCameraStack();
    player.fPushRTSCamera(point != nullptr ? &point->fGetMatrix() : nullptr);
}

void tGameApp::fBeginLevelSpawn()
{
    mLevelPhases.fPushBack("BeginLevelSpawn");
    mSpawningLevel = 1;
    // The bot's seat is filled before the map spawns, so the level finds a player in the roster.
    fSeatBotPlayer();
}

tPlayerPtr tGameApp::fNewSeatPlayer() const
{
    tPlayerPtr seat(new tPlayer());
    seat->fSetTeam(0);
    seat->fSetPlayerId(0);
    // The front-end player's hero, else the heroes table's first.
    const tPlayer* const frontEnd = fFrontEndPlayer();
    Ekr::tStringPtr key =
        frontEnd != nullptr ? frontEnd->fGetUserProfile()->fSelectedHeroKey() : Ekr::tStringPtr();
    Ekr::s32 row = 0;
    // The table's first hero goes with row 0, which row already holds. With a key from the
    // front-end player, the row is taken from that player's hero record, if there is one.
    if (key.fEmpty() && tHeroTable::fInstance().fRowCount() != 0)
    {
        key = tHeroTable::fInstance().fRowName(0);
    }
    else if (const tHeroRecord* const hero =
                 frontEnd != nullptr ? frontEnd->fGetUserProfile()->fSelectedHeroRecord() : nullptr)
    {
        row = hero->fConfig().fRow();
    }
    if (!key.fEmpty())
    {
        tHeroRecord& record = seat->fGetUserProfile()->fAddHeroRecord(key);
        // The hero is looked up by its key first; when that fails, the row worked out above is set
        // together with the key, so the record still names a hero.
        if (!record.fConfig().fSetHero(key))
        {
            record.fConfig().fSetRow(row, key);
        }
        seat->fGetUserProfile()->fSetSelectedHeroKey(key);
    }
    return seat;
}

void tGameApp::fSeatBotPlayer()
{
    // A bot is seated at most once, in a real level and not in the front end, and just when no
    // local player is there to play.
    if (mBotTakesEmptySeat == 0 || mBotSeat || mCurrentLevelLoadInfo.mMapType == 0 ||
        mRoster.fLocalPlayerCount() != 0)
    {
        return;
    }
    mBotSeat = fNewSeatPlayer();
    mBotSeat->fSetWantsBot(true);
    mRoster.fAddPlayer(mBotSeat);
    // fStartLevel laid the viewports out before this player existed, so they are laid out again.
    fLayOutViewports();
}

void tGameApp::fEndLevelSpawn()
{
    mLevelPhases.fPushBack("EndLevelSpawn");
    // Cleared before the level is prepared. A saved game comes last, so that its state is put onto
    // the prepared level and not overwritten by the preparation.
    mSpawningLevel = 0;
    if (mCurrentLevel)
    {
        mCurrentLevel->fPrepareLevel();
    }
    fApplySaveGameBeingLoaded();
}

void tGameApp::fLevelReady()
{
    mLevelPhases.fPushBack("LevelReady");
    if (mCurrentLevel)
    {
        mCurrentLevel->fApplyLevelBounds();
    }
    if (mCurrentLevelLoadInfo.mMapType == 0)
    {
        mFrontEndShown = 1;
        fChooseFirstDevelopmentLevel();
    }
    // The front end's movie plays in the front end's map only.
    tGameFuiDataStore::fInstance().fSetFrontEndActive(mCurrentLevelLoadInfo.mMapType == 0);
    // Ends the span that fBeginLevelSwitch opened by setting this to 1.
    mLevelNameReadyToRead = 0;
    fRunPlayerHook(mRoster.fPlayers(), &tPlayer::fOnLevelReady);
}

void tGameApp::fBeginSimulation()
{
    mLevelPhases.fPushBack("BeginSimulation");
    // Gives the front end and the playable levels their own budget in place of the loading one
    // that fStartLevel chose.
    fUseSimulationBudget(mCurrentLevelLoadInfo.mMapType == 0);
    // Both flags are up before the level's fBeginPlay and the players' hooks, so code run from
    // there sees play as begun. The level starts first, then the players enter, and the session is
    // told last.
    mLevelActive = 1;
    mPlayBegun = 1;
    if (mCurrentLevel)
    {
        mCurrentLevel->fBeginPlay();
    }
    fRunPlayerHook(mRoster.fPlayers(), &tPlayer::fOnEnterGameplay);
    mSessionData->mSession.fBeginGameplay();
}
} // namespace Gav
