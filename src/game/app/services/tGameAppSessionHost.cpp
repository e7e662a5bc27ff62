/*
 * Carries out the session host's requests on the running application, passing most of them on to
 * tGameApp, its current level, its network or the user interface's data store. Players, level,
 * network and movies are looked up anew in each call, because any of them may be absent, and the
 * answer is then a null, a zero, an empty value or no action. A recorded match goes through the
 * network: it is entered with the local users, its messages are delivered as bytes, and a separate
 * call has the network carry out what it received. Callers get the host from fMakeGameSessionHost
 * as the interface, since the class itself is private to these lines.
 */
#include "game/app/tGameAppServices.hpp"

#include "game/app/content/tGameAppContent.hpp"
#include "game/app/session/tGameSessionHost.hpp"
#include "game/app/tGameApp.hpp"
#include "game/app/tHeadlessMatch.hpp"
#include "game/app/tLoopbackSession.hpp"
#include "game/level/net/tNetLevelRoot.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/tGameFuiDataStore.hpp"
#include "game/app/tGameLevelLoadState.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/multiplayer/tNimbralMessage.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/level/data/tLevelTables.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerBot.hpp"
#include "game/world/breakable/tGoalBoxLogic.hpp"
#include "game/world/net/tNetLevelSync.hpp"

#include "engine/script/tScriptFunction.hpp"
#include "engine/ui/tFuiFunction.hpp"
#include "engine/ui/tFuiPlayer.hpp"
#include "engine/sync/tSync.hpp"
#include "engine/ui/canvas/tText.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace Gav
{
namespace
{
// The host holds a plain reference to the application, which must therefore outlive it.
class tGameAppSessionHost final : public tGameSessionHost
{
public:
    explicit tGameAppSessionHost(tGameApp& app) noexcept : mApp(app) {}

    // Nothing in the application reads the flag yet: it is kept here.
    void fSetSimulationRunning(bool running) override { mSimulationRunning = running; }
    bool fSimulationRunning() const override { return mSimulationRunning; }
    void fPause(bool paused) override { mApp.fPause(paused); }
    bool fPaused() const override { return mApp.fIsPaused(); }
    void fSetFixedFrameStep(Ekr::f32 seconds) override { mApp.fSetFixedStep(seconds); }
    void fExitGame() override { mApp.fExitGame(0); }
    void fExitGameWithStatus(Ekr::s32 status) override { mApp.fExitGame(status); }
    // Replays go to the game's root folder.
    Ekr::tFilePathPtr fAppFolder() const override { return mApp.fGameRootPath(); }

    Ekr::u32 fPlayerCount() const override { return mApp.fPlayers().fCount(); }
    // The pointer is borrowed from the player. It is null for an index without a player.
    Ekr::tUser* fPlayerUser(Ekr::u32 index) const override
    {
        const tPlayer* const player = mApp.fPlayer(index);
        return player != nullptr ? player->fUserPtr() : nullptr;
    }
    tPlayer* fPlayerAt(Ekr::u32 index) const override { return mApp.fPlayer(index); }
    // A local user is tested for first, so such a player counts as cLocalUser even if it also has
    // a bot. An index without a player gives cOther, the same answer as a player who is neither
    // local nor a bot.
    ePlayerKind fPlayerKind(Ekr::u32 index, Ekr::u32& localUser) const override
    {
        // Set before any return, so the caller reads 0 for each kind but cLocalUser.
        localUser = 0;
        const tPlayer* const player = mApp.fPlayer(index);
        if (player == nullptr)
        {
            return ePlayerKind::cOther;
        }
        if (player->fIsLocalUser())
        {
            const Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tUser>>& users = Ekr::tUser::fLocalUsers();
            for (Ekr::u32 i = 0; i < users.fCount(); ++i)
            {
                // The index is the user's place in the local user list, not the player's index.
                // With local users A and B, a player of B gives 1. If no entry matches, the 0 from
                // above stays.
                localUser = users[i].fGetRawPtr() == player->fUserPtr() ? i : localUser;
            }
            return ePlayerKind::cLocalUser;
        }
        // The seat is the bot's before its bot is made (as the level's gameplay begins).
        return player->fPlayerBot() != nullptr || player == mApp.fBotSeat() ? ePlayerKind::cBot
                                                                            : ePlayerKind::cOther;
    }
    // On false the record is left as the caller passed it, so the result must be checked before
    // the record is used.
    bool fTakeBotRecord(Ekr::u32 index, Ekr::tReplayRecord& record) override
    {
        const tPlayer* const player = mApp.fPlayer(index);
        tPlayerBot* const bot = player != nullptr ? player->fPlayerBot() : nullptr;
        if (bot == nullptr)
        {
            return false;
        }
        record = bot->fTakeRecord();
        return true;
    }
    // A record for an index without a player, or for a player without a bot, is dropped silently.
    // The bot has to exist before this call.
    void fPlayBotRecord(Ekr::u32 index, const Ekr::tReplayRecord& record) override
    {
        const tPlayer* const player = mApp.fPlayer(index);
        if (tPlayerBot* const bot = player != nullptr ? player->fPlayerBot() : nullptr)
        {
            bot->fPlayRecord(record);
        }
    }
    Ekr::u32 fLocalPlayerCount() const override { return mApp.fLocalPlayerCount(); }
    // The result is an index for fPlayerAt, or -1 while there is no front end player.
    Ekr::s32 fPrimaryPlayerIndex() const override
    {
        const tPlayer* const primary = mApp.fFrontEndPlayer();
        return primary != nullptr ? mApp.fPlayerIndex(primary) : -1;
    }
    bool fHasJoiningPlayer() const override { return mApp.fRoster().fHasJoiningPlayer(); }
    void fRefreshPlayerFromUser(Ekr::u32 index) override
    {
        if (tPlayer* const player = mApp.fPlayer(index))
        {
            player->fRefreshPlatformStatus();
        }
    }
    void fForcePlayerLeave(Ekr::u32 index) override { mApp.fForcePlayerLeave(index); }
    void fForceAllPlayersLeave() override
    {
        // The bound is fixed rather than taken from fPlayerCount, so players leaving during the
        // loop can't shorten it. Indices without a player are passed on too.
        for (Ekr::u32 i = 0; i < 32; ++i)
        {
            mApp.fForcePlayerLeave(i);
        }
    }

    // Before the first level has loaded the game stands in the front end.
    Ekr::s32 fCurrentMapType() const override { return std::max(mApp.fCurrentLevelLoadInfo().mMapType, 0); }
    bool fCurrentLevelOnline() const override
    {
        return mApp.fCurrentLevelLoadInfo().mGameMode.fIsNetworked();
    }
    void fStartPendingLevelLoad() override { mApp.fStartLevelLoadState(); }
    Ekr::s32 fCurrentLevelRow() const override { return mApp.fCurrentLevelLoadInfo().mLevelIndex; }
    // The level's row name wins; the map's path is used only when that name is empty.
    std::string fCurrentLevelName() const override
    {
        const tLevelLoadInfo& level = mApp.fCurrentLevelLoadInfo();
        if (!level.mRowName.fEmpty())
        {
            return std::string(level.mRowName.fView());
        }
        // The map's file name without its extension.
        std::string map(level.mMapPath.fView());
        // Both kinds of slash count as separators. A path of levels\arena.v2.map becomes
        // arena.v2.map here, and a path without a separator is kept whole.
        map = map.substr(map.find_last_of("\\/") == std::string::npos ? 0 : map.find_last_of("\\/") + 1);
        // The cut is at the first dot, not the last, so arena.v2.map gives arena. Without a dot,
        // find returns npos and substr keeps the whole name.
        return map.substr(0, map.find('.'));
    }
    // Without a screen both sizes are 0, so a caller that divides by them must check first.
    void fViewSize(Ekr::u32& width, Ekr::u32& height) const override
    {
        const Ekr::Gfx::tAppScreenPtr& screen = mApp.fScreen();
        width = screen ? screen->fBackBufferWidth() : 0;
        height = screen ? screen->fBackBufferHeight() : 0;
    }
    // The front end and the development levels (which its script starts).
    bool fCanStartLevel(Ekr::s32 mapType, Ekr::s32 row, const std::string&) const override
    {
        // The level's name isn't looked at: the map type and a row that isn't negative decide
        // alone.
        return row >= 0 && (mapType == 0 || mapType == tLevelTables::cDebugMapType);
    }
    void fSetBotTakesEmptySeat(bool on) override { mApp.fSetBotTakesEmptySeat(on); }
    // The argument counts local users, not players. False means that the index is past the list or
    // its entry is empty; true means that the join was requested, as nothing is read back from
    // fJoinLocalPlayer.
    bool fJoinLocalUser(Ekr::u32 localUser) override
    {
        const Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tUser>>& users = Ekr::tUser::fLocalUsers();
        if (localUser >= users.fCount() || !users[localUser])
        {
            return false;
        }
        mApp.fJoinLocalPlayer(users[localUser]);
        return true;
    }
    void fLoadLevel(Ekr::s32 mapType, Ekr::s32 row) override
    {
        // The empty script function stands where a callback would go, so no script is handed over
        // with this load.
        mApp.fLoadLevel(mapType, row, Ekr::tScriptFunction());
    }
    // The save and the match time belong together: fLoadLevelFromSave takes both back to start the
    // level again from that point.
    std::vector<Ekr::u8> fLevelStartSave(Ekr::f32& matchTimeBefore) const override
    {
        matchTimeBefore = mApp.fLevelStartMatchTime();
        return mApp.fLevelStartSave();
    }
    void fLoadLevelFromSave(std::vector<Ekr::u8> save, Ekr::f32 matchTimeBefore) override
    {
        // The load state is set directly instead of going through fLoadLevel. The save's bytes are
        // moved into it, not copied.
        mApp.fSetLevelLoadState(
            tGameLevelLoadStatePtr(new tGameLevelLoadState(mApp, std::move(save), matchTimeBefore)));
    }
    void fReturnToFrontEnd() override
    {
        mApp.fLoadFrontEnd(0);
        mApp.fFadeToBlack(0.0f);
    }
    void fShowErrorDialog(Ekr::u32 kind, Ekr::u32 userIdLow, Ekr::u32 userIdHigh) override
    {
        // The high half is widened to 64 bits before the shift, because shifting a 32-bit value by
        // 32 is undefined. A high half of 1 and a low half of 2 give 4294967298.
        mApp.fShowError(kind, (Ekr::u64{userIdHigh} << 32) | userIdLow);
    }
    // The match is given to the team by damaging a goal box of another team, in that team's name.
    // Without a level, or with no such box, nothing happens.
    void fForfeitMatchTo(Ekr::s32 team) override
    {
        const tLevelLogic* const level = mApp.fCurrentLevel().fGetRawPtr();
        if (level == nullptr)
        {
            return;
        }
        for (Ekr::u32 i = 0; i < level->fGoalBoxCount(); ++i)
        {
            tGoalBoxLogic* const box = tGoalBoxLogic::fFromEntity(level->fGoalBoxEntity(i));
            if (box != nullptr && box->fTeam() != team)
            {
                // The damage is a hundred times the hit points left, so 500 left gives 50000. The
                // max keeps negative hit points from turning into negative damage. Only the first
                // box found is hit, hence the return.
                box->fDealDamage(100.0f * std::max(0.0f, box->fHitPoints()), team);
                return;
            }
        }
    }

    tSystemMenu* fSystemMenu() const override { return tGameFuiDataStore::fInstance().fSystemMenu(); }
    // Lost input opens the level's pause screen (which pauses an offline game).
    void fShowPauseScreen() override
    {
        if (tPauseMenu* const menu = tGameFuiDataStore::fInstance().fPauseMenu())
        {
            menu->fSetShown(true);
        }
    }
    Ekr::tScriptObject fUiRootScript() const override
    {
        return tGameFuiDataStore::fInstance().fRootMovieScript();
    }
    // A movie that exists but hasn't loaded yet counts as absent, the same test fCallUiRootMovie
    // makes before it runs a hook.
    bool fHasUiRootMovie() const override
    {
        const Ekr::tFuiPlayer* const movie = tGameFuiDataStore::fInstance().fFrontEndMovie();
        return movie != nullptr && movie->fIsLoaded();
    }
    // True means that the movie was loaded and the hook was executed without arguments. The hook's
    // own result isn't passed back.
    bool fCallUiRootMovie(const char* hook) override
    {
        Ekr::tFuiPlayer* const movie = tGameFuiDataStore::fInstance().fFrontEndMovie();
        if (movie == nullptr || !movie->fIsLoaded())
        {
            return false;
        }
        Ekr::tFuiFunction function;
        function.fCreate(hook, movie);
        function.fExecute(nullptr, 0);
        return true;
    }
    Ekr::tResourcePtr fNetUIScript() const override
    {
        return mApp.fContent().fUiScript(tGameAppContent::cNetUiScript);
    }

    // Having a network object isn't enough: it must also be in a session.
    bool fLevelOnSeveralMachines() const override
    {
        const tOZMNetwork* const network = mApp.fNetwork().fGetRawPtr();
        return network != nullptr && network->fInSession();
    }
    // No bytes come back when there is no network, so an empty result has to be expected.
    std::vector<Ekr::u8> fRecordedMatch() const override
    {
        const tOZMNetwork* const network = mApp.fNetwork().fGetRawPtr();
        return network != nullptr ? network->fRecordedMatch() : std::vector<Ekr::u8>();
    }
    bool fEnterRecordedMatch(const std::vector<Ekr::u8>& match) override
    {
        tOZMNetwork* const network = mApp.fNetwork().fGetRawPtr();
        if (network == nullptr)
        {
            return false;
        }
        // The local users in their order.
        std::vector<Ekr::tUser*> locals;
        for (const Ekr::tRefCounterPtr<Ekr::tUser>& user : Ekr::tUser::fLocalUsers())
        {
            // At most two users are taken, and an empty entry doesn't use up a place: a list of
            // empty, A, B, C gives A and B.
            if (user && locals.size() < 2)
            {
                locals.push_back(user.fGetRawPtr());
            }
        }
        // The network gets raw pointers here, while the references stay with the local user list.
        return network->fEnterRecordedMatch(match.data(), static_cast<Ekr::u32>(match.size()), locals);
    }
    // The flag picks the handler: net object messages go one way, peer channel messages the other.
    // A wrong flag would have the bytes read by the wrong handler.
    void fDeliverRecordedMessage(bool object, Ekr::s32 session, Ekr::s32 sender,
                                 const std::vector<Ekr::u8>& bytes) override
    {
        if (tOZMNetwork* const network = mApp.fNetwork().fGetRawPtr())
        {
            // The message is a local, so the pointer passed to the handlers is good only until
            // this call returns.
            const tNimbralMessage message(bytes);
            if (object)
            {
                network->fOnNetObjectMessage(&message, session, sender);
            }
            else
            {
                network->fOnPeerChannelMessage(&message, session, sender);
            }
        }
    }
    void fCarryOutRecordedMessages() override
    {
        if (tOZMNetwork* const network = mApp.fNetwork().fGetRawPtr())
        {
            network->fCarryOutReceived();
        }
    }
    // A time is given only where this machine's root owns the level. Otherwise, or without a level
    // or root, the answer is -1.
    Ekr::f32 fMatchEndSentAt() const override
    {
        const tLevelLogic* const level = mApp.fCurrentLevel().fGetRawPtr();
        const tNetLevelRoot* const root = level != nullptr ? level->fNetLevelRoot() : nullptr;
        return root != nullptr && root->fOwnsLevel() ? root->fEndSentAt() : -1.0f;
    }
    void fTakeRecordedMatchEndSentAt(Ekr::f32 clock) override
    {
        tLevelLogic* const level = mApp.fCurrentLevel().fGetRawPtr();
        tNetLevelRoot* const root = level != nullptr ? level->fNetLevelRoot() : nullptr;
        // The cast of a null root gives null, so testing sync first also proves that root may be
        // dereferenced. A root that isn't a tNetLevelSync, or doesn't own the level, ignores the
        // clock.
        if (auto* const sync = dynamic_cast<tNetLevelSync*>(root); sync != nullptr && root->fOwnsLevel())
        {
            sync->fTakeRecordedEndSentAt(clock);
        }
    }
    // This is the counterpart for a machine that doesn't own the level: the slack is set only in
    // an active network match, outside the front end, that hasn't ended.
    void fEndRecordedClientFrame() override
    {
        const tOZMNetwork* const network = mApp.fNetwork().fGetRawPtr();
        tLevelLogic* const level = mApp.fCurrentLevel().fGetRawPtr();
        tNetLevelRoot* const root = level != nullptr ? level->fNetLevelRoot() : nullptr;
        // The order of the tests matters. The root comes from the level, so a root that isn't null
        // also vouches for the level pointer used after it.
        if (network != nullptr && root != nullptr && !root->fOwnsLevel() &&
            !level->fGameMode().fIsFrontEnd() && mApp.fLevelActive() && network->fIsMatchActive() &&
            level->mMatchEnded == 0)
        {
            root->fSetClockSlack(tLoopbackSession::cClientClockSlack);
        }
    }
    // A missing network reads as 0, which can't be told apart from a state whose value is 0.
    Ekr::s32 fNetworkState() const override
    {
        const tOZMNetwork* const network = mApp.fNetwork().fGetRawPtr();
        return network != nullptr ? static_cast<Ekr::s32>(network->fState()) : 0;
    }
    void fLeaveSessions() override
    {
        if (tOZMNetwork* const network = mApp.fNetwork().fGetRawPtr())
        {
            network->fLeaveSessions();
        }
    }
    void fExitMultiplayer() override
    {
        if (tOZMNetwork* const network = mApp.fNetwork().fGetRawPtr())
        {
            network->fLeaveMultiplayer();
        }
    }
    void fDeleteLocalChatter() override
    {
        if (tOZMNetwork* const network = mApp.fNetwork().fGetRawPtr())
        {
            network->fDeleteChatter();
        }
    }

    // Made on first use, on the status canvas, while the application has a screen.
    void fDrawDebugText(const std::string& text) override
    {
        if (!mApp.fScreen())
        {
            return;
        }
        // One text object is kept and rewritten on later calls, so a new text replaces the last
        // one instead of being drawn over it.
        if (!mDebugText)
        {
            mDebugText = Ekr::Gui::tTextPtr(new Ekr::Gui::tText);
            mDebugText->fSetFont(mApp.fDevFont());
            if (mApp.fCore().mStatusCanvas.mCanvas)
            {
                mApp.fCore().mStatusCanvas.mCanvas->fAddChild(mDebugText.fGetRawPtr());
            }
        }
        mDebugText->fSetText(text, 300.0f);
        mDebugText->fSetPosition(Ekr::Math::tVec3f(786.0f, 40.0f, 0.0f));
        mDebugText->fSetRgba(Ekr::Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
    }

    // Two values of the level come first, then the events of a captured match state. Logs are
    // compared event by event, so changing the order, texts or numbers here makes them differ from
    // logs written before.
    void fLogSyncState() override
    {
        const tLevelLogic* const level = mApp.fCurrentLevel().fGetRawPtr();
        if (level == nullptr)
        {
            return;
        }
        Ekr::tSync& sync = Ekr::tSync::fInstance();
        // Stable texts and numbers in place of source places: another build's events compare.
        sync.fLog(level->fLevelTime(), "level time", "match", "level", 1, 0);
        sync.fLog(static_cast<Ekr::s32>(level->mMatchEnded), "match ended", "match", "level", 2, 0);
        tHeadlessMatch::fLogSyncEvents(sync, tHeadlessMatch::fCaptureState(mApp, *level, 0));
    }

private:
    tGameApp& mApp;
    // Empty until fDrawDebugText first runs with a screen.
    Ekr::Gui::tTextPtr mDebugText;
    bool mSimulationRunning = true;
};
} // namespace

// The caller owns the host and must destroy it before the application, which it refers to.
std::unique_ptr<tGameSessionHost> fMakeGameSessionHost(tGameApp& app)
{
    return std::make_unique<tGameAppSessionHost>(app);
}
} // namespace Gav
