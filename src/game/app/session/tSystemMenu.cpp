/*
 * Queues modal dialogs and shows them one at a time in a Flash movie. fQueueDialog copies a record
 * into a ring buffer, fTick promotes the oldest into the current slot, and fShowCurrentDialog
 * sends its texts and flags to the movie. The answer returns through a native function that finds
 * the menu in gDismissTarget, or through fCloseDialog; both end in fOnDialogDismiss, which empties
 * the slot and runs the callback. fLoadMovie has to come first, since fTick does nothing until the
 * movie is loaded.
 */
#include "game/app/session/tSystemMenu.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/ui/tFuiFunction.hpp"
#include "engine/ui/tFuiNativeFunctions.hpp"
#include "engine/ui/tFuiPlayer.hpp"

namespace Gav
{
namespace
{
// Ids are 1, 2, 3 ... in queueing order for the life of the process, never reused.
Ekr::s32 gNextDialogId = 1;

// The menu that hears the movie's dismissals: the one that loaded its movie last.
tSystemMenu* gDismissTarget = nullptr;

// The movie calls a plain function that carries no menu, hence the global target. If no boolean
// can be read from the call, it is ignored and the dialog stays current.
void fDismissFromMovie(Ekr::Fui::tFuiFuncParams& params)
{
    bool answer = false;
    if (gDismissTarget != nullptr && params.fNextBool(answer))
    {
        gDismissTarget->fOnDialogDismiss(answer);
    }
}
} // namespace

void tSystemMenuDialogQueue::fPush(const tSystemMenuDialog& dialog)
{
    if (mCount >= mCapacity)
    {
        // Capacity goes 0, 2, 6, 14; the added 2 is what gets an empty ring off 0.
        const Ekr::u32 capacity = 2 * mCount + 2;
        std::unique_ptr<tSystemMenuDialog[]> items(new tSystemMenuDialog[capacity]);
        for (Ekr::u32 i = 0; i < mCount; ++i)
        {
            // Unrolls the ring so that the oldest record lands in slot 0. With 2 slots and mRead
            // at 1, old slots 1 and 0 become 0 and 1, and writing goes on at 2.
            items[i] = mItems[(mRead + i) % mCapacity];
        }
        mItems = std::move(items);
        mCapacity = capacity;
        mRead = 0;
        mWrite = mCount;
    }
    mItems[mWrite] = dialog;
    ++mCount;
    mWrite = (mWrite + 1) % mCapacity;
}

bool tSystemMenuDialogQueue::fPromote()
{
    if (mCount == 0)
    {
        return false;
    }
    mCurrent = mItems[mRead];
    mHasCurrent = 1;
    // Emptied at once, or the slot would hold on to the callback and texts until a later push
    // reused it.
    mItems[mRead] = tSystemMenuDialog();
    mRead = (mRead + 1) % mCapacity;
    --mCount;
    return true;
}

void tSystemMenuDialogQueue::fClearCurrent()
{
    mCurrent = tSystemMenuDialog();
    mHasCurrent = 0;
}

tSystemMenu::tSystemMenu() : tBaseInGameMenu(cLayer), mQueue(new tSystemMenuDialogQueue) {}

tSystemMenu::~tSystemMenu()
{
    // A menu that is no longer the target leaves the pointer alone, so destroying it does not cut
    // off the one that loaded later.
    if (gDismissTarget == this)
    {
        gDismissTarget = nullptr;
    }
}

void tSystemMenu::fLoadMovie()
{
    if (fMovie() == nullptr)
    {
        fCreate(Ekr::tFilePathPtr(cMoviePath), tMenuServices::fGet().fHudRoot());
    }
    fPrepare();
    if (Ekr::tFuiPlayer* movie = fMovie())
    {
        movie->mDrawEnabled = 1;
    }
    Ekr::tFuiNativeFunctions& natives = Ekr::tFuiNativeFunctions::fInstance();
    // One registration serves every menu, because the function looks up gDismissTarget at each
    // call.
    if (!natives.fContains(cDismissFunction))
    {
        natives.fInsert(cDismissFunction, &fDismissFromMovie);
    }
    gDismissTarget = this;
    fSetActive(false);
    // Needed for a dialog that was current before the load: fTick sends only those it has just
    // promoted.
    fShowCurrentDialog();
}

void tSystemMenu::fPrepare()
{
    fClearPlayers();
    tMenuServices::fGet().fForEachLocalPlayer(
        [this](Ekr::tThreadSafeRefCounter& player, tGameController& controller)
        { fSetPlayerAndViewport(player, controller, nullptr); });
    // Stays off only until the next fTick with a loaded movie, which sets it by whether a dialog
    // is current.
    fSetActive(false);
}

void tSystemMenu::fTick(Ekr::f32)
{
    Ekr::tFuiPlayer* const movie = fMovie();
    if (movie == nullptr || !movie->fIsLoaded())
    {
        return;
    }
    tSystemMenuDialogQueue& queue = *mQueue;
    const bool hadCurrent = queue.fHasCurrent();
    if (hadCurrent)
    {
        // A dialog nobody owns takes any device's input once the game has loaded a level.
        fRelay().fTick(queue.fCurrent().mHasOwner == 0 && tMenuServices::fGet().fLevelLoadRequested());
    }
    // Runs past dialogs whose owner has gone, so one tick can drop several and still reach a live
    // one. The owner is checked only at promotion here; a dialog already current stays.
    while (!queue.fHasCurrent() && queue.fPromote())
    {
        if (queue.fCurrent().fOwnerGone())
        {
            queue.fClearCurrent();
        }
    }
    fSetActive(queue.fHasCurrent());
    if (!hadCurrent && queue.fHasCurrent())
    {
        fShowCurrentDialog();
    }
}

Ekr::s32 tSystemMenu::fQueueDialog(tPlayer* owner, const Ekr::tLocalizedString& title,
                                   const Ekr::tLocalizedString& message, Ekr::u32 firstFlag,
                                   Ekr::u32 secondFlag, tSystemMenuDialog::tCallback callback,
                                   std::vector<Ekr::tStringPtr> keys)
{
    tSystemMenuDialog dialog;
    dialog.mId = gNextDialogId;
    if (owner != nullptr)
    {
        dialog.mOwner.fReset(owner);
        // Kept apart from the weak pointer, which is null both for a dialog without an owner and
        // for one whose owner has gone.
        dialog.mHasOwner = 1;
    }
    dialog.mTitle = title;
    dialog.mMessage = message;
    // 0x10001 is stored as 1, but 0x10000 as 0, which the movie receives as false.
    dialog.mFirstFlag = static_cast<Ekr::u16>(firstFlag);
    dialog.mSecondFlag = static_cast<Ekr::u16>(secondFlag);
    dialog.mCallback = std::move(callback);
    dialog.mKeys = std::move(keys);
    mQueue->fPush(dialog);
    // Returns the id the record already carries, then advances: the first call gives 1 and leaves
    // 2.
    return gNextDialogId++;
}

Ekr::s32 tSystemMenu::fShowNeedPlatformInternet(tPlayer* owner, tSystemMenuDialog::tCallback callback)
{
    static const Ekr::tStringPtr header("NeedPlatformInternet_Header");
    static const Ekr::tStringPtr message("NeedPlatformInternet_Msg");
    const Ekr::tLocMgr& loc = Ekr::tLocMgr::fInstance();
    return fQueueDialog(owner, loc.fLocString(header), loc.fLocString(message), 1, 0, std::move(callback),
                        {header, message});
}

void tSystemMenu::fOnDialogDismiss(bool answer)
{
    tSystemMenuDialogQueue& queue = *mQueue;
    // A repeated dismissal finds the slot empty and ends here, so no callback runs twice.
    if (!queue.fHasCurrent())
    {
        return;
    }
    // Taken out first: the callback may queue another dialog.
    const tSystemMenuDialog::tCallback callback = std::move(queue.fCurrent().mCallback);
    // With the slot already empty, a callback that calls fCloseDialog reaches the next pending
    // dialog, not this one again.
    queue.fClearCurrent();
    // Dialogs may come without a callback; calling an empty std::function would throw.
    if (callback)
    {
        callback(answer);
    }
}

bool tSystemMenu::fCloseDialog(bool answer)
{
    tSystemMenuDialogQueue& queue = *mQueue;
    // Promotes only when nothing is current. With one dialog current and one pending, the first
    // call answers the current one, the second the pending one, and a third returns false, if the
    // callbacks queue nothing.
    if (!queue.fHasCurrent() && !queue.fPromote())
    {
        return false;
    }
    fOnDialogDismiss(answer);
    return true;
}

void tSystemMenu::fShowCurrentDialog()
{
    const tSystemMenuDialogQueue& queue = *mQueue;
    if (!queue.fHasCurrent())
    {
        return;
    }
    const tSystemMenuDialog& dialog = queue.fCurrent();
    Ekr::tFuiFunction show;
    show.fCreate("tSystemMenu.fShowDialog", fMovie());
    const Platform::Flash::tArgument arguments[] = {
        Ekr::tFuiFunction::fWide(std::u16string_view(dialog.mTitle.fCStr())),
        Ekr::tFuiFunction::fWide(std::u16string_view(dialog.mMessage.fCStr())),
        Ekr::tFuiFunction::fBool(dialog.mFirstFlag != 0),
        Ekr::tFuiFunction::fBool(dialog.mSecondFlag != 0),
    };
    // The count has to match the array above, whose order is title, message, first flag, second
    // flag.
    show.fExecute(arguments, 4);
    fSetActive(true);
}

// Bypasses the queue and keeps nothing: after false the notification is not shown later unless the
// caller asks again.
bool tSystemMenu::fShowNotification(const Ekr::tLocalizedString& title, const Ekr::tLocalizedString& description,
                                    Ekr::s32 value)
{
    Ekr::tFuiPlayer* const movie = fMovie();
    if (movie == nullptr || !movie->fIsLoaded())
    {
        return false;
    }
    Ekr::tFuiFunction show;
    show.fCreate("tSystemMenu.ShowNotification", movie);
    const Platform::Flash::tArgument arguments[] = {
        Ekr::tFuiFunction::fWide(std::u16string_view(title.fCStr())),
        Ekr::tFuiFunction::fWide(std::u16string_view(description.fCStr())),
        Ekr::tFuiFunction::fNumber(static_cast<Ekr::f64>(value)),
    };
    show.fExecute(arguments, 3);
    return true;
}

// The pointers lead into the queue's own storage, so use them before the next push, promotion or
// dismissal: growth frees the old slots, and the other two overwrite records in place.
std::vector<const tSystemMenuDialog*> tSystemMenu::fDialogs() const
{
    std::vector<const tSystemMenuDialog*> dialogs;
    const tSystemMenuDialogQueue& queue = *mQueue;
    if (queue.fHasCurrent())
    {
        dialogs.push_back(&queue.fCurrent());
    }
    for (Ekr::u32 i = 0; i < queue.fCount(); ++i)
    {
        dialogs.push_back(&queue.fPending(i));
    }
    return dialogs;
}
} // namespace Gav
