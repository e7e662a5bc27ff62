// What the level asks of the application besides the players' money and teams: the HUD's
// player, the level's players, the cinematic flag, the voice relations, the session host, the
// level's identity, the profile saves, the players' floating texts, the record of the match end,
// the profile and match-end outlets; and the ranking records the application submits at level
// load and at the end of gameplay.

#include "game/app/tGameApp.hpp"
#include "game/app/tGameAppLevelOutlets.hpp"
#include "game/app/tGameFuiDataStore.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/wave/tGeneratorLogic.hpp"
#include "game/wave/tGeneratorWaveManager.hpp"
#include "game/turret/tNetTurretSync.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/stats/tPlayerKill.hpp"
#include "game/profile/UserProfileScript.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tHeroTable.hpp"

#include "engine/app/steam/tLeaderboard.hpp"
#include "engine/app/steam/tLeaderboardBoardTable.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace Gav
{
namespace
{
// Clamps instead of cutting off the high bits: 300 becomes 255, where a plain cast would give 44,
// and -1 becomes 0 instead of 255.
Ekr::u8 fByte(Ekr::s32 value) noexcept
{
    return static_cast<Ekr::u8>(std::clamp(value, 0, 255));
}
} // namespace

// The base class keeps its own record first. The profile is written for player 0 only, and without
// that player the base record is all that remains.
void tGameAppLevelProfile::fRecordLevel(Ekr::s32 levelNumber, Ekr::s32 subIndex)
{
    tLevelProfile::fRecordLevel(levelNumber, subIndex);
    if (tPlayer* const primary = mApp.fPlayer(0))
    {
        primary->fGetUserProfile()->fSetLastPlayedRewind(fByte(levelNumber), fByte(subIndex));
    }
}

// Like the other overrides of this class, it calls the base method first, so the base's own
// handling runs even when there is no network or player to pass the event on to.
void tGameAppMatchOutlets::fNetworkMatchEnded()
{
    tLevelMatchOutlets::fNetworkMatchEnded();
    if (const tOZMNetworkPtr& network = mApp.fNetwork())
    {
        network->fOnMatchEnded();
    }
}

// Passes the state on to the UI's data store, so the base class and the movies agree on whether
// the HUD is active.
void tGameAppMatchOutlets::fSetInGameHudActive(bool active)
{
    tLevelMatchOutlets::fSetInGameHudActive(active);
    tGameFuiDataStore::fInstance().fSetInGameHudActive(active);
}

// The session is told whether or not there is a network; only fNetworkMatchEnded depends on one.
void tGameAppMatchOutlets::fSessionMatchEnded(bool quit)
{
    tLevelMatchOutlets::fSessionMatchEnded(quit);
    mApp.fSessionData().mSession.fOnMatchEnded(quit);
}

// Turns the indices into players and reports them in a single call, so that fOnLevelFinished sees
// all finishers together. An index without a player is left out, and the call is made even if the
// list ends up empty.
void tGameAppMatchOutlets::fStoreSessionStats(const std::vector<Ekr::u32>& players, bool quit,
                                              Ekr::s32 outcome)
{
    tLevelMatchOutlets::fStoreSessionStats(players, quit, outcome);
    std::vector<tPlayer*> finished;
    for (const Ekr::u32 index : players)
    {
        if (tPlayer* const player = mApp.fPlayer(index))
        {
            finished.push_back(player);
        }
    }
    tPlayer::fOnLevelFinished(quit, finished, outcome);
}

void tGameAppMatchOutlets::fOpenEndGameScreen()
{
    tLevelMatchOutlets::fOpenEndGameScreen();
    tGameFuiDataStore::fInstance().fShowEndGameMenu();
}

// An index without a player saves nothing and reports no error; the base class has still seen the
// request.
void tGameAppMatchOutlets::fSaveProfile(Ekr::u32 player)
{
    tLevelMatchOutlets::fSaveProfile(player);
    if (tPlayer* const found = mApp.fPlayer(player))
    {
        found->fSaveProfile();
    }
}

// The part after the base call is for players on this machine: it hides their timer, closes their
// radial menus and marks them done. For a remote or absent player only the base method runs.
void tGameAppMatchOutlets::fMatchLeft(Ekr::u32 player)
{
    tLevelMatchOutlets::fMatchLeft(player);
    tPlayer* const found = mApp.fPlayer(player);
    if (found == nullptr || !found->fIsLocalUser())
    {
        return;
    }
    tLevelLogic::fHud().fCall(static_cast<Ekr::s32>(player), "tInGameRoot.fTimer_Hide");
    found->fCloseRadialMenus();
    found->fSetDone(true);
}

// The name arrives as plain text and is made into the engine's string type, which is what the
// statistics are keyed by.
void tGameAppMatchOutlets::fCountStat(Ekr::u32 player, const char* stat, Ekr::f32 amount)
{
    tLevelMatchOutlets::fCountStat(player, stat, amount);
    if (tPlayer* const found = mApp.fPlayer(player))
    {
        found->fStats().fIncStat(Ekr::tStringPtr(stat), amount);
    }
}

// The amount is signed but the progress takes an unsigned one. Without the test for a positive
// amount, -5 would be added as 4294967291.
void tGameAppMatchOutlets::fAddHeroXP(Ekr::u32 player, Ekr::s32 amount)
{
    tLevelMatchOutlets::fAddHeroXP(player, amount);
    tPlayer* const found = mApp.fPlayer(player);
    if (found != nullptr && amount > 0)
    {
        found->fHeroProgress().fAddHeroXP(static_cast<Ekr::u32>(amount));
    }
}

void tGameAppMatchOutlets::fAddEarnedItem(Ekr::u32 player, Ekr::s32 kind, Ekr::s32 value)
{
    tLevelMatchOutlets::fAddEarnedItem(player, kind, value);
    if (tPlayer* const found = mApp.fPlayer(player))
    {
        found->fAddEarnedItem({kind, value, 0});
    }
}

// The camera is given the target's matrix as it stands at this call, not the entity.
void tGameAppMatchOutlets::fMoveCamera(Ekr::u32 player, Ekr::tEntity& target, Ekr::f32 seconds)
{
    tLevelMatchOutlets::fMoveCamera(player, target, seconds);
    if (tPlayer* const found = mApp.fPlayer(player))
    {
        found->fPushFlyToCamera(target.fGetMatrix(), seconds);
    }
}

// The statistic's name is found through the player, the player's current hero and that hero's
// table row. If any link is absent the name stays empty and nothing is counted.
void tGameAppMatchOutlets::fCountChallengeStat(Ekr::u32 player, Ekr::f32 amount)
{
    tLevelMatchOutlets::fCountChallengeStat(player, amount);
    tPlayer* const found = mApp.fPlayer(player);
    const tHeroConfigInfo* const hero = found != nullptr ? found->fProfile().fCurrentHeroConfig() : nullptr;
    const Ekr::tStringPtr stat =
        hero != nullptr ? tHeroTable::fInstance().fChallengesBeatStat(hero->fRow()) : Ekr::tStringPtr();
    if (!stat.fEmpty())
    {
        found->fStats().fIncStat(stat, amount);
    }
}

// Looks up each goal's name for the current level, reads its row in the decorations table and
// gives the description to every player. It must run after the load record is set and the players
// exist, since a player added later gets no goals from this call.
void tGameApp::fFillLevelGoals()
{
    const Ekr::lip::tDataTableFile* file = fKeptTable(cDecorationsTable);
    const Ekr::lip::tDataTable* decorations =
        file != nullptr ? file->fFindTable(Ekr::tStringPtr("Decorations")) : nullptr;
    const tLevelTables levels = fLevelTables();
    for (Ekr::s32 goal = 0; goal < tLevelScores::cGoalCount; ++goal)
    {
        // Starts afresh for each goal. A goal without a name or row is still written to the
        // players with default values, which clears what the previous level left there.
        tLevelGoalDesc desc;
        const Ekr::tStringPtr name =
            levels.fDecorationName(mCurrentLevelLoadInfo.mMapType, mCurrentLevelLoadInfo.mLevelIndex, goal);
        // The table, the name and the row may each be absent; all three cases end as -1, so one
        // test below covers them.
        const Ekr::s32 row = decorations != nullptr && !name.fEmpty() ? decorations->fRowIndex(name) : -1;
        if (row >= 0)
        {
            // Reads one cell of the row into value. A column that the table lacks leaves value as
            // it was, so the description keeps its default there.
            const auto cell = [&](const char* column, auto& value)
            {
                const Ekr::lip::tDataTableCellArray* cells =
                    decorations->fColumn(decorations->fColIndex(Ekr::tStringPtr(column)));
                if (cells != nullptr)
                {
                    cells->fReadAs(static_cast<Ekr::u32>(row), value);
                }
            };
            cell("ScriptPath", desc.mSetupScript);
            cell("FunctionName", desc.mSetupFunction);
            Ekr::u32 awardCount = 0;
            cell("AwardCount", awardCount);
            // The cell is read as unsigned and the description is signed. The cap keeps large
            // numbers positive: 3000000000 becomes 2147483647.
            desc.mAwardCount = static_cast<Ekr::s32>(std::min<Ekr::u32>(awardCount, INT32_MAX));
            const char* const argColumns[2] = {"Args1", "Args2"};
            for (Ekr::u32 list = 0; list < 2; ++list)
            {
                Ekr::tDataTableList<Ekr::lip::Str> args;
                cell(argColumns[list], args);
                for (const Ekr::lip::Str& arg : args)
                {
                    // An empty entry is passed on as an empty argument and not skipped, because
                    // the position counts: in a list of "a", nothing and "c", the "c" must remain
                    // the third argument.
                    desc.mArgs[list].push_back(
                        arg.fId() != 0 ? Ekr::tStringPtr(Ekr::tStringPtr::fShareId(arg.fId())).fCStr() : "");
                }
            }
            cell("Name", desc.mNameLocId);
            cell("ProgressDescription", desc.mProgressLocId);
            cell("CompleteIconPath", desc.mCompleteIconPath);
            cell("IncompleteIconPath", desc.mIncompleteIconPath);
        }
        for (Ekr::u32 i = 0; i < mPlayers.fCount(); ++i)
        {
            if (tPlayer* const player = mPlayers[i].fGetRawPtr())
            {
                player->fLevelScores().mGoals[goal] = desc;
            }
        }
    }
}

// Limits the index to the last player: with two players, 5 becomes 1. The signed 64-bit type
// matters for an empty list, where the last index is -1 and so is the result; in unsigned
// arithmetic it would wrap to a huge number.
void tGameApp::fSetHudPlayerIndex(Ekr::u32 index) noexcept
{
    const Ekr::s64 last = static_cast<Ekr::s64>(mPlayers.fCount()) - 1;
    mHudPlayerIndex = static_cast<Ekr::s32>(std::min<Ekr::s64>(index, last));
}

// Victory is taken from player 0 and is 0 without that player. The count rises with each call, so
// two ends with the same reason and outcome can still be told apart.
void tGameApp::fRecordMatchEnd(Ekr::s32 reason, Ekr::s32 outcome)
{
    const tPlayer* const primary = fPlayer(0);
    mMatchEndRecord.mReason = reason;
    mMatchEndRecord.mOutcome = outcome;
    mMatchEndRecord.mVictorious = primary != nullptr ? primary->fVictorious() : 0;
    ++mMatchEndRecord.mCount;
}

// Offline a slot is simply the index in the player list. Online the list order need not match the
// slots, so the players are searched: slot 3 may be the player at index 0. A negative slot, or one
// that nobody holds, gives null.
tPlayer* tGameApp::fPlayerBySlot(Ekr::s32 slot) const noexcept
{
    if (slot < 0)
    {
        return nullptr;
    }
    if (!mCurrentLevelLoadInfo.mGameMode.fIsNetworked())
    {
        return fPlayer(static_cast<Ekr::u32>(slot));
    }
    for (const tPlayerPtr& player : mPlayers)
    {
        if (player && player->fNetSlotIndex() == slot)
        {
            return player.fGetRawPtr();
        }
    }
    return nullptr;
}

// On the hosting machine the host is the front-end player, on another machine the secondary
// player. Outside a session there is no host and the result is null, as it is when the host player
// has no action node.
tPlayerActionNode* tGameApp::fSessionHostActionNode() const
{
    const tOZMNetwork* network = fNetwork().fGetRawPtr();
    const tPlayer* host = network == nullptr || !network->fInSession() ? nullptr
                          : network->fIsGameSessionHost()              ? fFrontEndPlayer()
                                                                       : fSecondaryPlayer();
    return host != nullptr ? host->fActionNode() : nullptr;
}

// Fills the level's hooks with lambdas that read the application's state at the time of each call.
// They capture this, so the host must not be used after the application is gone. A second call
// replaces the profile and match outlets, so a host filled earlier must not be used after it.
void tGameApp::fAddLevelHostHooks(tLevelLogic::tHost& host)
{
    // The lambda returns a copy, so changes the level makes to it do not reach the application's
    // record.
    host.mLevelLoadInfo = [this] { return mCurrentLevelLoadInfo; };
    // Without a network this machine counts as the host, so that offline play takes the host's
    // path.
    host.mIsSessionHost = [this] { return !mNetwork || mNetwork->fIsGameSessionHost(); };
    host.mSetHudPlayer = [this](Ekr::u32 index) { fSetHudPlayerIndex(index); };
    // The spawning level resets each player before it hands out the starting money: what the
    // players gathered while the level loaded (statistics, selections) starts again from zero.
    host.mResetPlayerForLevel = [this](Ekr::u32 index)
    {
        if (tPlayer* const player = fPlayer(index))
        {
            player->fResetForLevel();
        }
    };
    host.mRefillLevelPlayers = [this](bool inLevel)
    {
        // The list is always emptied first, so repeated calls never list a player twice. With
        // inLevel false the emptying is the whole effect.
        mLevelPlayers.fSetCount(0);
        if (inLevel)
        {
            for (const tPlayerPtr& player : mPlayers)
            {
                mLevelPlayers.fPushBack(player);
            }
        }
    };
    host.mSetCinematic = [this](bool on) { mCinematic = on ? 1 : 0; };
    host.mSetVoiceRelations = [this](Ekr::s32 a, Ekr::s32 b)
    {
        if (mNetwork)
        {
            mNetwork->fSetupVoiceRelations(a, b);
        }
    };
    host.mEndMatch = [this](Ekr::s32 reason, Ekr::s32 outcome) { fRecordMatchEnd(reason, outcome); };
    host.mPushStandardCameras = [this](const std::vector<Ekr::tEntity*>& points)
    {
        for (Ekr::u32 i = 0; i < mPlayers.fCount(); ++i)
        {
            tPlayer& player = *mPlayers[i];
            // Clears what earlier cameras left, so the standard camera becomes the first on the
            // stack.
            player.fClearCameraStack();
            // Players beyond the last point share it: with two points, players 0, 1 and 2 get
            // points 0, 1 and 1. The test for an empty list must come first, since size() - 1
            // would wrap around there.
            const Ekr::tEntity* point =
                points.empty() ? nullptr : points[std::min<std::size_t>(i, points.size() - 1)];
            player.fPushRTSCamera(point != nullptr ? &point->fGetMatrix() : nullptr);
        }
    };
    // The level's row stands for its number; the record has no sub-index of the game mode, so
    // the level's rewind wave stands in its place (the profile keeps the two as the last rewind
    // point played; -1 is recorded as 0).
    host.mLevelIdentity = [this](Ekr::s32& levelNumber, Ekr::s32& subIndex)
    {
        levelNumber = mCurrentLevelLoadInfo.mLevelIndex;
        subIndex = mCurrentLevelLoadInfo.mHighestRewindableWaveIndex;
    };
    host.mSaveProfiles = [this]
    {
        for (const tPlayerPtr& player : mPlayers)
        {
            // Empty places in the list are skipped, so one absent player does not stop the others
            // from being saved.
            if (player)
            {
                player->fSaveProfile();
            }
        }
    };
    host.mSpawnPlayerText = [this](Ekr::u32 index, const tLevelText& text) -> Ekr::tEntity*
    {
        tPlayer* const player = fPlayer(index);
        if (player == nullptr)
        {
            return nullptr;
        }
        tFloatingText floating;
        floating.mText = text.mText;
        floating.mPosition = text.mPosition;
        // The level's colour is rebuilt from its x, y and z parts; no other component is passed
        // on.
        floating.mColour = Ekr::Math::tVec3f(text.mColour.x, text.mColour.y, text.mColour.z);
        floating.mScale = text.mScale;
        floating.mDuration = text.mLifetime;
        return player->fSpawnText(floating);
    };
    // The players' action nodes keep their controllable units and their generators in step; a
    // generator belongs to the player its PLAYER_ID names, else to this machine's primary player
    // while it hosts the session.
    host.mTrackControllableUnit = [this](Ekr::s32 slot, Ekr::tEntity& unit, bool turret)
    {
        const tPlayer* const owner = fPlayerBySlot(slot);
        // A unit whose slot has no player, or whose player has no action node yet, is not tracked.
        if (owner != nullptr && owner->fActionNode() != nullptr)
        {
            owner->fActionNode()->fTrackUnit(unit, turret);
            if (turret)
            {
                // A turret is also registered for network sync, under its owner's network id.
                // Other units are only tracked.
                tNetTurretSync::fAddTurretTree(*owner->fActionNode(), unit, owner->fNetId());
            }
        }
    };
    host.mOnlineGenerator = [this](Ekr::tEntity& generator, bool joins)
    {
        // The -1 stands for a generator that names no player. fPlayerBySlot answers null for it,
        // which leads to the fallback below, as does a slot that nobody holds.
        const tPlayer* owner = fPlayerBySlot(generator.fQueryEnumValue(tLevelLogic::cEnumPlayerId, -1));
        // Only the hosting machine, or one without a network, adopts such a generator. Elsewhere
        // the owner stays null and nothing is added or released.
        if (owner == nullptr && (!mNetwork || mNetwork->fIsGameSessionHost()))
        {
            owner = fPlayer(0);
        }
        tPlayerActionNode* const node = owner != nullptr ? owner->fActionNode() : nullptr;
        if (node != nullptr && joins)
        {
            node->fAddGenerator(generator);
        }
        else if (node != nullptr)
        {
            node->fReleaseGenerator(generator);
        }
    };
    // The session host's node keeps the breakable units the level registers for sync.
    host.mSyncBreakableUnit = [this](Ekr::tEntity& unit)
    {
        // Outside a session there is no host node, so the unit is not registered and the call does
        // nothing.
        if (tPlayerActionNode* const node = fSessionHostActionNode())
        {
            node->fAddDamageTree(unit);
        }
    };
    host.mToyBoxIconForTeam = [this](Ekr::s32 team)
    {
        // The icon is that of the current hero of the player who controls the team's theme.
        // Without such a player or hero the path is empty.
        tPlayer* const player = fGetThemeControllingTeamPlayer(team);
        const tHeroConfigInfo* const hero =
            player != nullptr ? player->fProfile().fCurrentHeroConfig() : nullptr;
        return hero != nullptr ? tHeroTable::fInstance().fPathCell(tHeroTable::cGoalBoxIcon, hero->fRow())
                               : Ekr::tFilePathPtr();
    };
    host.mTiltShiftCameras = [this](bool push)
    {
        fForEachLocalPlayer(
            [this, push](Ekr::s32 index)
            {
                // The player is used without a null test, which relies on fForEachLocalPlayer
                // giving only indices of players that exist. Each push needs a later pop to take
                // the camera away again.
                tPlayer& player = *fPlayer(static_cast<Ekr::u32>(index));
                push ? player.fPushTiltShiftCamera() : player.fPopTiltShiftCamera();
            });
    };
    host.mFocusTarget = [this](Ekr::tEntity& entity, const Ekr::tStringPtr& item)
    { fFocusTarget(entity, item); };
    // The level's current player is the primary one (as for its team).
    host.mSelectedUnit = [this]() -> Ekr::tEntity*
    {
        const tPlayer* const primary = fPlayer(0);
        return primary != nullptr ? primary->fSelectedUnit() : nullptr;
    };
    // Shared by the hooks below, which copy it. It looks the player up afresh on each call, so a
    // hook gets null for an index without a player and never keeps a pointer from an earlier call.
    const auto player = [this](Ekr::u32 index) { return fPlayer(index); };
    host.mMaySaveStats = [player](Ekr::u32 index)
    { return player(index) != nullptr && player(index)->fMaySaveStats(); };
    host.mLevelScores = [player](Ekr::u32 index) -> tLevelScores*
    { return player(index) != nullptr ? &player(index)->fLevelScores() : nullptr; };
    // The front end's UI shows no movie of its own yet: the reward screens reach the end-game
    // menu of a match only.
    host.mRewardsScreen = [](const char* function, bool inMatch)
    {
        // The menu is asked for at each call because it may not be there; without it, or outside a
        // match, the request is dropped.
        tEndGameMenu* const menu = tGameFuiDataStore::fInstance().fEndGameMenu();
        if (inMatch && menu != nullptr)
        {
            menu->fCallMovie(function);
        }
    };
    // Versus purchases and launches.
    host.mPlayerIndexOf = [this](const tPlayer& buyer) { return fPlayerIndex(&buyer); };
    host.mPlayerIndexOfUser = [this](const Ekr::tUser& user) { return fWhichPlayer(&user); };
    // Finds the buyer's entry for exactly this list object, by pointer and not by content, and
    // copies its upgrade steps. The increments are written only when the result is true, so a
    // caller must not read them after false.
    host.mOffensiveWaveEntry = [player](Ekr::u32 index, const tWaveList* list, Ekr::f32(&increments)[3])
    {
        const tPlayer* const buyer = player(index);
        if (buyer == nullptr || list == nullptr)
        {
            return false;
        }
        for (const tPlayer::tWaveListEntry& entry : buyer->fWaveLists())
        {
            if (entry.mList.fGetRawPtr() == list)
            {
                // Copies the entry's whole array into room for three values, so mUnitUpgradeSteps
                // must not grow beyond three without changing the hook's parameter too.
                std::copy(std::begin(entry.mUnitUpgradeSteps), std::end(entry.mUnitUpgradeSteps), increments);
                return true;
            }
        }
        return false;
    };
    // An index without a player counts as a refused purchase, so the caller needs no test of its
    // own.
    host.mAttemptPurchase = [player](Ekr::u32 index, Ekr::s32 cost)
    { return player(index) != nullptr && player(index)->fAttemptPurchase(cost, false); };
    host.mActionNode = [player](Ekr::u32 index) -> tPlayerActionNode*
    { return player(index) != nullptr ? player(index)->fActionNode() : nullptr; };
    host.mPlayerSelectedUnit = [player](Ekr::u32 index) -> Ekr::tEntity*
    { return player(index) != nullptr ? player(index)->fSelectedUnit() : nullptr; };
    // A generator names its owner by list index offline and by network slot online.
    host.mGeneratorAcceptsWave = [this, player](Ekr::tEntity& unit, const tWaveDesc& wave, Ekr::u32 index)
    {
        const tGeneratorLogic* const generator = tGeneratorLogic::fFromEntity(&unit);
        const tPlayer* const launcher = player(index);
        // The unit must be a generator with a wave manager and the launching player must exist;
        // otherwise the wave is refused.
        if (generator == nullptr || generator->fWaveManager() == nullptr || launcher == nullptr)
        {
            return false;
        }
        const bool online = mCurrentLevelLoadInfo.mGameMode.fIsNetworked();
        // For a player at list index 0 with network slot 3, the generator is asked about 0 offline
        // and about 3 online. Using the wrong number would match it against another owner.
        return generator->fWaveManager()->fAcceptWave(wave, online ? launcher->fNetSlotIndex()
                                                                   : static_cast<Ekr::s32>(index));
    };

    // The profile's script asks the level tables which level opens a DLC.
    UserProfileScript::fSetLevelDlcSource({[this](Ekr::s32 table) { return fNumLevelsInTable(table); },
                                           [this](Ekr::s32 table, Ekr::s32 row)
                                           {
                                               // A fresh record is filled for each question, so
                                               // asking about another level does not touch the
                                               // current level's record.
                                               tLevelLoadInfo record;
                                               fGetLevelLoadInfo(record, table, row);
                                               return record.mDlcNumber;
                                           }});

    // The session data owns both outlets and the host only gets plain pointers to them. They must
    // therefore be created before the pointers are taken, and must live for as long as the host
    // uses them.
    mSessionData->mLevelProfile = std::make_unique<tGameAppLevelProfile>(*this);
    mSessionData->mMatchOutlets = std::make_unique<tGameAppMatchOutlets>(*this);
    host.mProfile = mSessionData->mLevelProfile.get();
    host.mMatch = mSessionData->mMatchOutlets.get();
}

// Gathers the inputs and the present players and leaves the actual submission to the ranking
// writer.
void tGameApp::fSubmitRankingStats(bool incomplete, bool frontEndMode)
{
    // A copy, so that the table, hero table and mode set below apply to this submission only and
    // the session's stored inputs stay as they were.
    tRankingInputs inputs = mSessionData->mRankingInputs;
    // Without a table of its own the rows are the leaderboard services' board table.
    Ekr::tLeaderboardBoardTable* const boards = Ekr::tLeaderboard::fBoardTable();
    // A table already set in the session's inputs wins over the board table. If neither exists,
    // the pointer stays null and is passed on that way.
    if (inputs.mRankingTable == nullptr && boards != nullptr)
    {
        inputs.mRankingTable = &boards->fTable();
    }
    inputs.mHeroTable = mSharedHeroTable;
    inputs.mFrontEndMode = frontEndMode;
    std::vector<tPlayer*> players;
    for (const tPlayerPtr& player : mPlayers)
    {
        // Leaves out empty places, so the writer gets only valid pointers. A position in this list
        // may therefore differ from the player's index in the application.
        if (player)
        {
            players.push_back(player.fGetRawPtr());
        }
    }
    mSessionData->mRankingWriter.fSubmitRankingStats(inputs, players, incomplete);
}
} // namespace Gav
