/*
 * Turns sign-in changes, network notifications and recorded input into calls on the session host.
 * Application events that arrive while a level loads or a local player joins are queued, and fTick
 * posts them again once the session is idle. User events take two steps: fTickInput moves them
 * from the pending to the applied queue, and fTick shows them from there. Notification handlers
 * return true when they are done and false when the notification must be offered again, so they
 * change nothing before they know they can finish. The rules for teams and game modes at the end
 * work on their arguments alone.
 */
#include "game/app/session/tGameAppSession.hpp"

#include "game/app/session/tSystemMenu.hpp"
#include "game/app/session/tGameSessionHost.hpp"
#include "game/multiplayer/tAppNotification.hpp"

#include "engine/app/replay/tReplayReader.hpp"
#include "engine/app/replay/tReplayWriter.hpp"
#include "engine/sync/tSyncReader.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/user/tUser.hpp"

#include <cstdio>

namespace Gav
{
namespace
{
// Read on each tick by fRefreshDebugOverlay, so switching it takes effect at once.
Ekr::tDevVarBool gSessionDebugRender("Debug_GameSessionDebugInfo_Render", false);

// The network manager's states the handlers tell apart.
constexpr Ekr::s32 cNetOfflinePlay = 4;
// Compared for equality, while the offline state above also serves as a threshold: handlers treat
// states 0 to 3 as having no multiplayer play to end.
constexpr Ekr::s32 cNetInMatch = 10;
// The button setting and flag of the network dialogs.
constexpr Ekr::u32 cDialogButtons = 1;
constexpr Ekr::u32 cDialogFlag = 0;
// The user lists the session would keep: it keeps none, so both counts read all bits set.
constexpr Ekr::u32 cNoUserList = 0xFFFFFFFFu;

Ekr::tLocalizedString fLoc(const char* key)
{
    return Ekr::tLocMgr::fInstance().fLocString(Ekr::tStringPtr(key));
}

Ekr::tLocalizedString fLoc(const Ekr::tStringPtr& key)
{
    // An empty key never reaches the lookup. fJoinKeys relies on this for a first key that is
    // unset.
    return key.fEmpty() ? Ekr::tLocalizedString() : Ekr::tLocMgr::fInstance().fLocString(key);
}

// The localised first key, then a space (when there is text before it) and the localised
// second key; an unset key gives nothing.
Ekr::tLocalizedString fJoinKeys(const Ekr::tStringPtr& first, const Ekr::tStringPtr& second)
{
    Ekr::tLocalizedString text = fLoc(first);
    if (!second.fEmpty())
    {
        // The length of the text decides, not the key, so a first key whose text is empty leaves
        // no leading space either.
        if (text.fLength() != 0)
        {
            text.fJoinWithCString(" ");
        }
        text.fJoinWithLocString(fLoc(second));
    }
    return text;
}

// A network dialog as the handlers build it before it is queued.
struct tDialog
{
    // Null queues the dialog without an owning player.
    tPlayer* mOwner = nullptr;
    // The untranslated keys travel beside the finished text, title first, then the message keys in
    // reading order.
    std::vector<Ekr::tStringPtr> mKeys;
    Ekr::tLocalizedString mTitle;
    Ekr::tLocalizedString mMessage;
    // Left empty when closing the dialog needs no further step.
    tSystemMenuDialog::tCallback mOnClose;
};

// A peer's name as a notification carries it: its wide text, else its name.
Ekr::tLocalizedString fPeerName(const tAppNotification& note)
{
    Ekr::tLocalizedString name;
    if (!note.mText.empty())
    {
        name.fSet(note.mText.c_str(), static_cast<Ekr::s32>(note.mText.size()));
    }
    else
    {
        // The view need not end in a zero character, so it is copied to a string that does before
        // it is passed as a C string.
        name.fSetCString(std::string(note.mName.fView()).c_str());
    }
    return name;
}

// True means there was a script object to ask, not that it had the hook. A script without the
// function still settles the notification, which would otherwise keep coming back.
bool fCallHook(const Ekr::tScriptObject& object, const char* hook)
{
    if (object.fIsNull())
    {
        return false;
    }
    const Ekr::tScriptFunction function(object, hook);
    if (!function.fIsNull())
    {
        function.fCall();
    }
    return true;
}
} // namespace

tGameAppSession::tGameAppSession()
{
    mPendingUserEvents.fSetCapacity(2);
    mAppliedUserEvents.fSetCapacity(2);
    for (Ekr::tRandom& random : mLevelTableRandoms)
    {
        // The seed of 1 is only a start value: the next line replaces the state with one derived
        // from a separate random draw for each generator.
        random = Ekr::tRandom(1);
        random.fSetState(Ekr::tRandom::fSeedFromDraw(Ekr::tRandom::fSubjectiveRand().fFloatZeroToOne()));
    }
}

tGameAppSession::~tGameAppSession()
{
    // The process-wide sync recorder is not left recording for a session that is gone.
    fStopSync();
}

void tGameAppSession::fStartup()
{
    // The host supplies the indicator script, so it has to be set before startup; otherwise the
    // indicators are built on an empty resource.
    mNetIndicators = new Gui::tNetUI(mHost != nullptr ? mHost->fNetUIScript() : Ekr::tResourcePtr());
    fUseReplayFrameStep();
}

// The frame --------------------------------------------------------------------------------------

void tGameAppSession::fTick(Ekr::f32)
{
    // Counted before the host test, so ticks add up even without a host.
    ++mTicks;
    if (mHost == nullptr)
    {
        return;
    }
    if (!fIsBusy() && mPendingAppEvents.fCount() != 0)
    {
        // Those posted again while busy wait for a later tick, behind none of these.
        const Ekr::tGrowableArray<tAppEvent> due = mPendingAppEvents;
        // Emptied before the loop, because fPostAppEvent may push to this same queue. Clearing it
        // afterwards would lose the events that were queued again.
        mPendingAppEvents.fSetCount(0);
        for (const tAppEvent& event : due)
        {
            // Goes through the busy test again for each event. If A, B and C are due and A makes
            // the session busy, B and C return to the queue in that order.
            fPostAppEvent(event.mId, event.mArgument);
        }
    }
    // At most one error dialog is shown per tick, and none during a load or while the simulation
    // stands still; three events need at least three ticks.
    if (mLoadingLevel == 0 && mHost->fSimulationRunning() && mAppliedUserEvents.fCount() != 0)
    {
        // Copied before the erase, since a reference into the array would then no longer name this
        // event.
        const tUserEvent event = mAppliedUserEvents[0];
        mAppliedUserEvents.fEraseOrdered(0);
        mHost->fShowErrorDialog(event.mKind, event.mUserIdLow, event.mUserIdHigh);
    }
    fRefreshDebugOverlay();
    fJoinReplayPlayers();
    if (mNetIndicators)
    {
        // Both conditions are needed: a long network wait outside a level load shows nothing. In
        // all other cases the indicator is hidden again on the same tick.
        if (mLoadingLevel != 0 && mHost->fNetworkWaitingLongerThan(cNetWaitSeconds))
        {
            mNetIndicators->fShowNetWait();
        }
        else
        {
            mNetIndicators->fHideNetWait();
        }
    }
}

void tGameAppSession::fTickInput()
{
    // Moved in posting order, and before the host test. fTick reads only the applied queue, so an
    // event posted after this loop is not shown until another input tick has passed.
    for (const tUserEvent& event : mPendingUserEvents)
    {
        mAppliedUserEvents.fPushBack(event);
    }
    mPendingUserEvents.fSetCount(0);
    if (mHost == nullptr)
    {
        return;
    }
    // A reader rules out recording, even before playback has begun. That leaves three cases:
    // record without a reader, wait with an idle one, and play a frame once mReplayPlaying is set.
    if (!mReplayReader)
    {
        fWriteRecordedFrame();
    }
    else if (mReplayPlaying)
    {
        // From the level's spawn on, its load frames too.
        fPlayReplayFrame();
    }
}

void tGameAppSession::fPostUserEvent(Ekr::u32 kind, Ekr::u32 userIdLow, Ekr::u32 userIdHigh)
{
    mPendingUserEvents.fPushBack(tUserEvent{kind, 0, userIdLow, userIdHigh});
}

// Application events -----------------------------------------------------------------------------

bool tGameAppSession::fAnyLocalPlayersJoining() const
{
    // Covers both stages of a join: a user still waiting to join and a player already joining.
    return mHost != nullptr && (mHost->fPendingJoinUser() != nullptr || mHost->fHasJoiningPlayer());
}

bool tGameAppSession::fIsBusy() const
{
    return mLoadingLevel != 0 || fAnyLocalPlayersJoining();
}

void tGameAppSession::fPostAppEvent(Ekr::u32 id, Ekr::u32 argument)
{
    // Only a busy session queues. An event posted while idle is dispatched at once, even ahead of
    // older ones still waiting for the next fTick.
    if (fIsBusy())
    {
        mPendingAppEvents.fPushBack(tAppEvent{id, argument});
        return;
    }
    fDispatchAppEvent(tAppEvent{id, argument});
}

void tGameAppSession::fDispatchAppEvent(const tAppEvent& event)
{
    // The event is dropped here, not queued, when there is no host or system menu.
    if (mHost == nullptr || mHost->fSystemMenu() == nullptr)
    {
        return;
    }
    switch (event.mId)
    {
    case cOnPlayerSignOut:
        fShowSignOut(event.mArgument);
        break;
    case cOnPlayerLoseInput:
        mHost->fShowPauseScreen();
        break;
    // Sign-in and the two changes of online state end here without effect, although fSignInEvent
    // reports them.
    default:
        break;
    }
}

void tGameAppSession::fShowSignOut(Ekr::u32 playerIndex)
{
    const bool isPrimary = static_cast<Ekr::s32>(playerIndex) == mHost->fPrimaryPlayerIndex();
    const bool inFrontEnd = mHost->fCurrentMapType() == 0;
    // Map type 0 is the front end. Only a secondary player signing out there stays: the primary
    // player, or anyone signing out during a level, sends the game back to the front end.
    const bool leaves = !inFrontEnd || isPrimary;
    tGameSessionHost* const host = mHost;
    // Captures the host pointer and plain values instead of the session, so a dialog closed later
    // does not touch the session object. The host has to outlive the dialog.
    auto complete = [host, playerIndex, isPrimary, leaves]
    {
        // The primary player's sign-out removes all players; anyone else's removes only the player
        // at that index.
        if (isPrimary)
        {
            host->fForceAllPlayersLeave();
        }
        else
        {
            host->fForcePlayerLeave(playerIndex);
        }
        if (leaves)
        {
            host->fReturnToFrontEnd();
        }
        host->fPause(false);
    };
    if (!leaves)
    {
        // No dialog is needed in this case, so the player leaves at once and nothing was paused.
        complete();
        return;
    }
    // The sessions are left before the dialog is queued, so that step does not wait for an answer.
    // Removing players and returning to the front end do wait for it.
    mHost->fLeaveSessions();
    if (tSystemMenu* const menu = mHost->fSystemMenu())
    {
        mHost->fPause(true);
        const char* const message = isPrimary ? "Returned_Titlescreen" : "Returned_Mainmenu";
        // The callback ignores the answer: closing the dialog either way completes the sign-out.
        menu->fQueueDialog(nullptr, fLoc("Active_Profile_Signout"), fLoc(message), cDialogButtons, cDialogFlag,
                           [complete](bool) { complete(); },
                           {Ekr::tStringPtr("Active_Profile_Signout"), Ekr::tStringPtr(message)});
    }
}

Ekr::u32 tGameAppSession::fSignInEvent(Ekr::s32 previous, Ekr::s32 current) noexcept
{
    if (previous == current)
    {
        return cNoEvent;
    }
    // Tested before the pairs below, so dropping to no sign-in is a sign-out from any earlier
    // state, guest or not.
    if (current == Ekr::SIGN_IN_NONE)
    {
        return cOnPlayerSignOut;
    }
    if (previous == Ekr::SIGN_IN_NONE)
    {
        return cOnPlayerSignIn;
    }
    // Guest and full accounts are paired separately: only a change that keeps the kind of account
    // counts as losing the online state.
    if ((previous == Ekr::SIGN_IN_GUEST_ONLINE && current == Ekr::SIGN_IN_GUEST_OFFLINE) ||
        (previous == Ekr::SIGN_IN_ONLINE && current == Ekr::SIGN_IN_OFFLINE))
    {
        return cOnPlayerNoLive;
    }
    if ((previous == Ekr::SIGN_IN_GUEST_OFFLINE && current == Ekr::SIGN_IN_GUEST_ONLINE) ||
        (previous == Ekr::SIGN_IN_OFFLINE && current == Ekr::SIGN_IN_ONLINE))
    {
        return cOnPlayerYesLive;
    }
    // A change of both kind and online state ends here, for example from SIGN_IN_GUEST_ONLINE to
    // SIGN_IN_OFFLINE, which matches no pair above.
    return cNoEvent;
}

void tGameAppSession::fPostSignInChange(const Ekr::tUser& user, Ekr::u32 argument)
{
    // Both states come from the user's own record, so a second call before that record is updated
    // posts the same event again.
    const Ekr::u32 event = fSignInEvent(user.fInfo().mPrevSignInState, user.fInfo().mSignInState);
    if (event != cNoEvent)
    {
        fPostAppEvent(event, argument);
    }
}

void tGameAppSession::fOnLocalUsersChanged()
{
    if (mHost == nullptr)
    {
        return;
    }
    mHost->fSetSimulationRunning(true);
    if (mLoadingLevel != 0)
    {
        mHost->fClosePreviousTransition();
    }
    const Ekr::u32 localCount = mHost->fLocalPlayerCount();
    for (Ekr::u32 i = 0; i < localCount; ++i)
    {
        // The count was taken once before the loop, but a sign-out dispatched inside it can remove
        // a player at once, so each index is tested for a user.
        if (const Ekr::tUser* const user = mHost->fPlayerUser(i))
        {
            fPostSignInChange(*user, i);
            // Follows the sign-in event, which is worked out from the state before the player is
            // refreshed.
            mHost->fRefreshPlayerFromUser(i);
        }
    }
    if (const Ekr::tUser* const joining = mHost->fJoiningPlayerUser())
    {
        // A joining user has no player index yet, so the number just past the last local player
        // stands in: with two local players, at 0 and 1, the argument is 2.
        fPostSignInChange(*joining, localCount);
    }
    if (const Ekr::tUser* const pending = mHost->fPendingJoinUser())
    {
        // A pending user makes the session busy, so this event is queued and not dispatched before
        // the join is over.
        fPostSignInChange(*pending, localCount);
    }
}

void tGameAppSession::fOnSystemUiChange(bool showing)
{
    // An online game does not stop for the platform's overlay.
    if (showing && mHost != nullptr && mHost->fCurrentLevelOnline() && mHost->fNetworkState() != 0)
    {
        // The condition lets only true through, so this keeps the simulation running as the
        // overlay opens. Closing the overlay changes nothing here.
        mHost->fSetSimulationRunning(showing);
    }
}

// Network notifications --------------------------------------------------------------------------

Ekr::tLocalizedString tGameAppSession::fEscapeMarkup(const Ekr::tLocalizedString& text)
{
    // Built in a single pass over the source, so the ampersand that begins each replacement is not
    // escaped a second time. A name such as A&B grows from 3 characters to 7.
    std::u16string escaped;
    for (const char16_t c : text.fView())
    {
        switch (c)
        {
        case u'&':
            escaped += u"&amp;";
            break;
        case u'<':
            escaped += u"&lt;";
            break;
        case u'>':
            escaped += u"&gt;";
            break;
        case u'"':
            escaped += u"&quot;";
            break;
        case u'\'':
            escaped += u"&apos;";
            break;
        default:
            escaped += c;
            break;
        }
    }
    Ekr::tLocalizedString out;
    out.fSet(escaped.c_str(), static_cast<Ekr::s32>(escaped.size()));
    return out;
}

bool tGameAppSession::fCallFrontEndHook(const char* hook)
{
    // Outside the front end the hook is refused, which leaves the notification to be offered
    // again.
    if (mHost->fCurrentMapType() != 0)
    {
        return false;
    }
    // The movie is asked first, and the script object is called only when the movie did not take
    // the hook.
    return mHost->fCallUiRootMovie(hook) || fCallHook(mHost->fUiRootScript(), hook);
}

bool tGameAppSession::fCallCountdownHook(const char* hook)
{
    // Each result is stored before they are combined. In a single expression with || the front end
    // would not be called whenever the end-game menu had taken the hook.
    const bool first = fCallHook(mHost->fEndGameMenuScript(), hook);
    const bool second = mHost->fCallUiRootMovie(hook) || fCallHook(mHost->fUiRootScript(), hook);
    // One taker is enough. There is no test of the map type, unlike in fCallFrontEndHook, since
    // the end-game menu is asked too.
    return second || first;
}

namespace
{
// What a dialog of a lost or failed session shows: its title key and one or two message keys
// (with a peer's name in place of the second for the dialogs that name the peer).
struct tDialogForm
{
    tDialogForm(const char* title, const Ekr::tStringPtr& first,
                const Ekr::tStringPtr& second = Ekr::tStringPtr(), bool namesPeer = false)
        : mTitle(title), mFirst(first), mSecond(second), mNamesPeer(namesPeer)
    {
    }

    // Kept as a bare pointer, so the title must outlive the form; the handlers pass string
    // literals.
    const char* mTitle;
    Ekr::tStringPtr mFirst;
    Ekr::tStringPtr mSecond;
    bool mNamesPeer;
};

// The dialog's owner: the primary player. False, and nothing shown, while there is no primary
// player or no system menu (the notification is offered again later).
bool fBeginSessionDialog(tGameSessionHost& host, tDialog& dialog)
{
    const Ekr::s32 primary = host.fPrimaryPlayerIndex();
    // A negative index means no primary player, and testing it here makes the cast below valid.
    if (primary < 0 || host.fSystemMenu() == nullptr)
    {
        return false;
    }
    dialog.mOwner = host.fPlayerAt(static_cast<Ekr::u32>(primary));
    return true;
}

// Uses the system menu without a test, so fBeginSessionDialog must have succeeded first. It
// returns true throughout, letting handlers end with this call.
bool fQueueSessionDialog(tGameSessionHost& host, const tAppNotification& note, tDialog& dialog,
                         const tDialogForm& form)
{
    dialog.mTitle = fLoc(form.mTitle);
    dialog.mKeys = {Ekr::tStringPtr(form.mTitle), form.mFirst};
    // With a named peer the second key is ignored. The name is not a localisation key, so mKeys
    // then holds only the title and the first message key.
    if (form.mNamesPeer)
    {
        dialog.mMessage = fLoc(form.mFirst);
        dialog.mMessage.fJoinWithCString(" ");
        // Only the peer's name is escaped, because it is free text; the localised texts are joined
        // as they are.
        dialog.mMessage.fJoinWithLocString(tGameAppSession::fEscapeMarkup(fPeerName(note)));
    }
    else
    {
        dialog.mMessage = fJoinKeys(form.mFirst, form.mSecond);
        if (!form.mSecond.fEmpty())
        {
            dialog.mKeys.push_back(form.mSecond);
        }
    }
    // The callback and the keys are moved out, so the dialog must not be queued a second time.
    host.fSystemMenu()->fQueueDialog(dialog.mOwner, dialog.mTitle, dialog.mMessage, cDialogButtons,
                                     cDialogFlag, std::move(dialog.mOnClose), std::move(dialog.mKeys));
    return true;
}
} // namespace

bool tGameAppSession::fOnNotification(const tAppNotification& note)
{
    // The handlers below use the host without testing it and depend on this check.
    if (mHost == nullptr)
    {
        return false;
    }
    switch (note.mKind)
    {
    case cNoteSearchUpdate:
        return fOnUpdateMultiplayerSearch(note);
    case cNoteStopCountdown:
        return fOnStopLobbyCountdown(note);
    case cNoteBeginCountdown:
        return fOnBeginLobbyCountdown(note);
    case cNotePauseCountdown:
        return fOnPauseLobbyCountdown(note);
    case cNoteLobbyChanged:
        return fOnUpdatePlayerData(note);
    case cNoteCoopChanged:
        // The network manager's own.
        return true;
    case cNoteAcceptFriendInvite:
        return fOnAcceptFriendInvite(note);
    case cNoteGameStateChanged:
        return fOnGameStateChanged(note);
    case cNoteLostPreGameLobby:
        return fOnLostPreGameLobby(note);
    case cNoteLostGameLobby:
        return fOnLostGameLobby(note);
    case cNoteLostGameHost:
        return fOnLostGameHost(note);
    case cNotePreGameLobbyPeerLost:
        return fOnPreGameLobbyPeerLost(note);
    case cNoteGameLobbyPeerLost:
        return fOnGameLobbyPeerLost(note);
    case cNoteInternetDisconnected:
        return fOnInternetDisconnected(note);
    case cNoteJoinPreGameLobbyFailed:
        return fOnFailedToJoinPreGameLobby(note);
    case cNoteJoinGameLobbyFailed:
        return fOnFailedToJoinGameLobby(note);
    case cNoteHostPreGameLobbyFailed:
        return fOnFailedToHostPreGameLobby(note);
    default:
        // An unknown kind is reported as done, since false would have it offered again without
        // end.
        return true;
    }
}

bool tGameAppSession::fOnUpdateMultiplayerSearch(const tAppNotification&)
{
    return fCallFrontEndHook("UpdateMultiplayerSearch");
}

bool tGameAppSession::fOnStopLobbyCountdown(const tAppNotification&)
{
    return fCallCountdownHook("MultiplayerStopLobbyCountdown");
}

bool tGameAppSession::fOnBeginLobbyCountdown(const tAppNotification&)
{
    return fCallCountdownHook("MultiplayerBeginLobbyCountdown");
}

bool tGameAppSession::fOnPauseLobbyCountdown(const tAppNotification&)
{
    return fCallCountdownHook("MultiplayerPauseLobbyCountdown");
}

bool tGameAppSession::fOnUpdatePlayerData(const tAppNotification& note)
{
    // The manager's own player-data step comes first; it has nothing to show here.
    return note.mStep == 0 || fCallFrontEndHook("UpdatePlayerData");
}

bool tGameAppSession::fOnAcceptFriendInvite(const tAppNotification&)
{
    return fCallFrontEndHook("AcceptFriendInvite");
}

bool tGameAppSession::fOnGameStateChanged(const tAppNotification&)
{
    // Checks ahead whether the hook can be delivered, so a notification that has to come back does
    // not delete the chatter each time.
    if (mHost->fCurrentMapType() != 0 || (!mHost->fHasUiRootMovie() && mHost->fUiRootScript().fIsNull()))
    {
        return false;
    }
    if (mHost->fNetworkState() < cNetOfflinePlay)
    {
        mHost->fDeleteLocalChatter();
    }
    return fCallFrontEndHook("OnGameStateChanged");
}

bool tGameAppSession::fOnLostPreGameLobby(const tAppNotification& note)
{
    tDialog dialog;
    if (!fBeginSessionDialog(*mHost, dialog))
    {
        return false;
    }
    // Here mName holds the localisation key of the message; in the peer-lost notifications it can
    // hold the peer's name instead.
    return fQueueSessionDialog(*mHost, note, dialog, {"OnLostConnectionWithPreGameLobby", note.mName});
}

bool tGameAppSession::fOnLostGameLobby(const tAppNotification& note)
{
    tDialog dialog;
    if (!fBeginSessionDialog(*mHost, dialog))
    {
        return false;
    }
    return fQueueSessionDialog(*mHost, note, dialog, {"OnLostConnectionWithGameLobby", note.mName});
}

bool tGameAppSession::fOnLostGameHost(const tAppNotification& note)
{
    tDialog dialog;
    // Not while the gameplay that ended is being left.
    if (mLoadingLevel != 0 || !fBeginSessionDialog(*mHost, dialog))
    {
        return false;
    }
    // Pausing and forfeiting come only after the checks above, because a notification refused
    // there returns and would repeat them. A value of 2 returns to the front end when the dialog
    // closes; any other value is passed to the forfeit.
    if (note.mValue == 2)
    {
        mHost->fPause(true);
        tGameSessionHost* const host = mHost;
        dialog.mOnClose = [host](bool)
        {
            // The pause set before the dialog is lifted first, so the game does not enter the
            // front end paused.
            host->fPause(false);
            host->fReturnToFrontEnd();
        };
    }
    else
    {
        mHost->fForfeitMatchTo(note.mValue);
    }
    return fQueueSessionDialog(
        *mHost, note, dialog,
        {"OnLostConnectionWithGameHost", note.mName, Ekr::tStringPtr("YouWillReturnToMainMenu")});
}

bool tGameAppSession::fOnPreGameLobbyPeerLost(const tAppNotification& note)
{
    tDialog dialog;
    if (!fBeginSessionDialog(*mHost, dialog))
    {
        return false;
    }
    // The empty second key is there only to reach the last argument, which asks for the peer's
    // name in the message.
    return fQueueSessionDialog(*mHost, note, dialog,
                               {"NetworkDialogHeader", Ekr::tStringPtr("OnPreGameLobbyPeerLostConnection"),
                                Ekr::tStringPtr(), true});
}

bool tGameAppSession::fOnGameLobbyPeerLost(const tAppNotification& note)
{
    tDialog dialog;
    // Not while the gameplay that ended is being left.
    if (mLoadingLevel != 0 || !fBeginSessionDialog(*mHost, dialog))
    {
        return false;
    }
    // A value of 2 forfeits nothing and, unlike a lost host, neither pauses the game nor leaves
    // it.
    if (note.mValue != 2)
    {
        mHost->fForfeitMatchTo(note.mValue);
    }
    return fQueueSessionDialog(
        *mHost, note, dialog,
        {"NetworkDialogHeader", Ekr::tStringPtr("OnGameLobbyPeerLostConnection"), Ekr::tStringPtr(), true});
}

bool tGameAppSession::fOnFailedToJoinPreGameLobby(const tAppNotification& note)
{
    tDialog dialog;
    if (!fBeginSessionDialog(*mHost, dialog))
    {
        return false;
    }
    // Only a user with an online id owns it; otherwise any player may answer.
    const Ekr::tUser* const user = mHost->fPlayerUser(static_cast<Ekr::u32>(mHost->fPrimaryPlayerIndex()));
    // A user id of 0 counts as having no online id. The index used above cannot be negative, as
    // fBeginSessionDialog has refused that case.
    if (user == nullptr || user->fInfo().mUserId == 0)
    {
        dialog.mOwner = nullptr;
    }
    return fQueueSessionDialog(*mHost, note, dialog, {"OnFailedToJoinPreGameLobby", note.mName});
}

bool tGameAppSession::fOnFailedToJoinGameLobby(const tAppNotification& note)
{
    tDialog dialog;
    if (!fBeginSessionDialog(*mHost, dialog))
    {
        return false;
    }
    return fQueueSessionDialog(*mHost, note, dialog, {"OnFailedToJoinGameLobby", note.mName});
}

bool tGameAppSession::fOnFailedToHostPreGameLobby(const tAppNotification& note)
{
    tDialog dialog;
    if (!fBeginSessionDialog(*mHost, dialog))
    {
        return false;
    }
    return fQueueSessionDialog(
        *mHost, note, dialog,
        {"OnFailedToHostPreGameLobby", note.mName, Ekr::tStringPtr("OnlineFeaturesUnavailable")});
}

bool tGameAppSession::fOnInternetDisconnected(const tAppNotification& note)
{
    // With no local player, or a network state below offline play, there is nothing to end, and
    // the notification is done.
    if (mHost->fLocalPlayerCount() == 0 || mHost->fNetworkState() < cNetOfflinePlay)
    {
        return true;
    }
    tSystemMenu* const menu = mHost->fSystemMenu();
    const Ekr::s32 primary = mHost->fPrimaryPlayerIndex();
    if (menu == nullptr || primary < 0)
    {
        return false;
    }
    // Any other value is done without a dialog, but only after the menu and primary player tests,
    // so it too is offered again until both exist.
    if (note.mValue != 0)
    {
        return true;
    }
    tDialog dialog;
    dialog.mOwner = mHost->fPlayerAt(static_cast<Ekr::u32>(primary));
    Ekr::tStringPtr second;
    // In a match with the overlay up, the sessions are left now and the front end waits for the
    // dialog to close. In all other cases multiplayer is exited straight away, and closing the
    // dialog triggers nothing more.
    if (mHost->fNetworkState() == cNetInMatch && mHost->fSystemOverlayShowing())
    {
        mHost->fPause(true);
        mHost->fLeaveSessions();
        second = Ekr::tStringPtr("YouWillReturnToMainMenu");
        tGameSessionHost* const host = mHost;
        dialog.mOnClose = [host](bool) { host->fReturnToFrontEnd(); };
    }
    else
    {
        mHost->fExitMultiplayer();
        second = Ekr::tStringPtr("OnlineFeaturesUnavailable");
    }
    dialog.mKeys = {Ekr::tStringPtr("OnInternetDisconnected"), note.mName, second};
    dialog.mTitle = fLoc("OnInternetDisconnected");
    // An empty mName is allowed: the message then holds only the text of the second key.
    dialog.mMessage = fJoinKeys(note.mName, second);
    menu->fQueueDialog(dialog.mOwner, dialog.mTitle, dialog.mMessage, cDialogButtons, cDialogFlag,
                       std::move(dialog.mOnClose), std::move(dialog.mKeys));
    return true;
}

// The debug overlay ------------------------------------------------------------------------------

std::string tGameAppSession::fDebugText() const
{
    std::string text = "GameAppSession Debug\n";
    // The count prints as 4294967295, all 32 bits set, and no user lines follow it.
    text += "LocalUsers (" + std::to_string(cNoUserList) + "):\n";
    text += "RemoteUsers (" + std::to_string(cNoUserList) + "):\n";
    text += "\n";
    text += "Legend: (somgp)\n";
    text += "s - Signed in locally\n";
    text += "o - Signed in online\n";
    text += "m - Has multiplayer privileges\n";
    text += "g - Is a guest\n";
    text += "p - Is in active party\n";
    text += ". - Remote user, no data\n";
    return text;
}

std::string tGameAppSession::fDebugUserLine(Ekr::u32 index, const Ekr::tUser& user)
{
    // Multiplayer privileges are always granted and no user is in a party here.
    const bool online = user.fSignedInOnline();
    // The order must match the legend in fDebugText, with a dash for each flag that is off. A full
    // account signed in online gives som--, a local one s----.
    std::string flags;
    flags += user.fSignedIn() ? 's' : '-';
    flags += online ? 'o' : '-';
    flags += online ? 'm' : '-';
    flags += user.fSignedInAsGuest() ? 'g' : '-';
    flags += '-';
    // Nothing separates the index from the tag: user 0 with the tag Tag, online, reads 0Tag
    // (som--) after four spaces.
    return "    " + std::to_string(index) + user.fGamerTag().fToCString() + " (" + flags + ")";
}

void tGameAppSession::fRefreshDebugOverlay()
{
    if (gSessionDebugRender && mHost != nullptr)
    {
        mHost->fDrawDebugText(fDebugText());
    }
}
} // namespace Gav

namespace Gav
{
// The front end's rules ----------------------------------------------------------------------------

std::vector<Ekr::tStringPtr> tGameAppSession::fTeamRuleKeys(const tTeamSlot (&slots)[4])
{
    Ekr::u32 teamA = 0;
    Ekr::u32 teamB = 0;
    bool allLocal = true;
    bool accountsOk = true;
    bool localLinkedSeen = false;
    for (const tTeamSlot& slot : slots)
    {
        if (!slot.mOccupied)
        {
            continue;
        }
        // Any team number other than 0 counts for the first total, and 0 for the second.
        ++(slot.mTeam != 0 ? teamA : teamB);
        allLocal = allLocal && slot.mLocal;
        // One failed account settles the check for good; later slots still count towards the teams
        // and allLocal, which are updated above this point.
        if (!accountsOk)
        {
            continue;
        }
        if (slot.mAccountStatus == cAccountLinked)
        {
            localLinkedSeen = localLinkedSeen || slot.mLocal;
        }
        else
        {
            // An unlinked slot passes only if it is local and a linked local slot came before it,
            // so the order matters. Linked then unlinked passes; the same two local slots the
            // other way round fail at the first.
            accountsOk = slot.mLocal && localLinkedSeen;
        }
    }
    std::vector<Ekr::tStringPtr> keys;
    // Also holds when no slot is occupied at all.
    if (teamA == 0 || teamB == 0)
    {
        keys.emplace_back("Multiplayer_TwoTeamsRequired");
    }
    // A failed account check is excused when all occupied slots are local.
    if (!accountsOk && !allLocal)
    {
        keys.emplace_back("Multiplayer_OrviaOnline");
    }
    // With four slots, 2 against 2 is the largest valid match. A split of 3 to 1 breaks this rule
    // alone, while 4 to 0 breaks the two-team rule as well.
    if (teamA > 2 || teamB > 2)
    {
        keys.emplace_back("Multiplayer_TeamTooBig");
    }
    return keys;
}

Ekr::tLocalizedString tGameAppSession::fTeamRuleText(const tTeamSlot (&slots)[4])
{
    Ekr::tLocalizedString text;
    for (const Ekr::tStringPtr& key : fTeamRuleKeys(slots))
    {
        text.fJoinWithLocString(fLoc(key));
        // Each rule ends its line, the last one included. With no rule broken the text is empty.
        text.fJoinWithCString("\n");
    }
    return text;
}

Ekr::u8 tGameAppSession::fGameModeFlags(Ekr::u8 flags, std::string_view mode, bool roundBased, bool internet,
                                        bool distinctSlotIds, bool& adopt) noexcept
{
    constexpr Ekr::u8 cCoop = 0x01;
    constexpr Ekr::u8 cOnline = 0x04;
    constexpr Ekr::u8 cCustomise = 0x40;
    constexpr Ekr::u8 cRoundBased = 0x80;
    unsigned f = flags;
    // Reset before the mode is compared, so an unknown mode returns the flags unchanged with adopt
    // false.
    adopt = false;
    if (mode == "Online")
    {
        // Clears co-op and customise and sets online: 0x41 becomes 0x04, or 0x84 when round-based.
        // The round-based bit is only added here, so one already set stays.
        f = (f & ~unsigned{cCoop | cCustomise}) | cOnline;
        f |= roundBased ? cRoundBased : 0u;
    }
    else if (mode == "OnlineCoop")
    {
        f |= distinctSlotIds ? cOnline : 0u;
        // The mask drops bits 0, 6 and 7, then co-op is set. The online bit lies inside the mask
        // and survives: 0xC0 with distinct slot ids becomes 0xC4, then 0x05.
        f = (f & 0x3Eu) | cCoop;
        adopt = true;
    }
    else if (mode == "OnlineCustomize")
    {
        f |= internet ? cOnline : 0u;
        // Online is added with internet but not removed without it. From 0x01, with internet and
        // round-based play, the result is 0xC4.
        f = (f & ~unsigned{cCoop}) | cCustomise;
        f |= roundBased ? cRoundBased : 0u;
        adopt = true;
    }
    return static_cast<Ekr::u8>(f);
}

const char* tGameAppSession::fGameModeName(Ekr::s32 networkState, Ekr::u8 flags) noexcept
{
    // State 4 is offline play and overrides whatever the flags say.
    if (networkState == 4)
    {
        return "Offline";
    }
    // Co-op and customise are tested before the online bit, because both can be set together with
    // it: 0x05 is OnlineCoop and 0x44 is OnlineCustomize, not Online.
    if ((flags & 0x01) != 0)
    {
        return "OnlineCoop";
    }
    if ((flags & 0x40) != 0)
    {
        return "OnlineCustomize";
    }
    return (flags & 0x04) != 0 ? "Online" : "Offline";
}
} // namespace Gav
