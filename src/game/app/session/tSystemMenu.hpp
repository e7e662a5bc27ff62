#pragma once

// The system menu ("gui/flash/systemmenu.swf", layer 5): the game's modal dialogs (lost
// connections, failed joins, online features that are unavailable, the request for an internet
// connection). Any part of the game queues a dialog and gets its id back; the menu shows one
// dialog at a time, in queueing order, each in the tick after the previous one was dismissed, and
// calls the dialog's callback with the answer the movie reports through
// "tSystemMenu.fOnDialogDismiss". A dialog whose owner player is gone before its turn is dropped
// without its callback. The game's data store makes the menu and keeps it. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "game/controls/tBaseInGameMenu.hpp"
#include "game/player/tPlayerWeakPtr.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace Gav
{
class tPlayer;

// One dialog, copied by value into and out of the queue.
struct tSystemMenuDialog
{
    using tCallback = std::function<void(bool answer)>;

    // From the process-wide dialog counter; 0 in an empty record.
    Ekr::s32 mId = 0;
    tPlayerWeakPtr mOwner;
    Ekr::u32 mHasOwner = 0;
    Ekr::tLocalizedString mTitle;
    Ekr::tLocalizedString mMessage;
    tCallback mCallback;
    Ekr::u16 mFirstFlag = 1;
    Ekr::u16 mSecondFlag = 0;
    // The localisation keys the texts were made from (title's, then the message's parts), for
    // the debug views; the movie never sees them.
    std::vector<Ekr::tStringPtr> mKeys;

    // The owner when there is one and it still exists.
    tPlayer* fOwner() const noexcept { return mOwner.fGet(); }
    // Whether the record had an owner that has gone since.
    bool fOwnerGone() const noexcept { return mHasOwner != 0 && mOwner.fGet() == nullptr; }
};

// The current dialog and the ring of pending ones, oldest first.
class tSystemMenuDialogQueue : public Ekr::tRefCounter
{
public:
    // Appends the record, growing the ring to 2 x count + 2 slots when it is full.
    void fPush(const tSystemMenuDialog& dialog);
    // Moves the oldest pending record into the current slot; false when none is pending.
    bool fPromote();
    // The current record's reset: back to the empty record, none current.
    void fClearCurrent();

    bool fHasCurrent() const noexcept { return mHasCurrent != 0; }
    tSystemMenuDialog& fCurrent() noexcept { return mCurrent; }
    const tSystemMenuDialog& fCurrent() const noexcept { return mCurrent; }
    Ekr::u32 fCount() const noexcept { return mCount; }
    Ekr::u32 fCapacity() const noexcept { return mCapacity; }
    Ekr::u32 fReadIndex() const noexcept { return mRead; }
    // The pending record at a place in queue order (0 the oldest); i below the count.
    const tSystemMenuDialog& fPending(Ekr::u32 i) const noexcept { return mItems[(mRead + i) % mCapacity]; }

private:
    tSystemMenuDialog mCurrent;
    Ekr::u32 mHasCurrent = 0;
    std::unique_ptr<tSystemMenuDialog[]> mItems;
    Ekr::u32 mCapacity = 0;
    Ekr::u32 mWrite = 0;
    Ekr::u32 mRead = 0;
    Ekr::u32 mCount = 0;
};

class tSystemMenu : public Ekr::tRefCounter, public tBaseInGameMenu
{
public:
    static constexpr const char* cMoviePath = "gui/flash/systemmenu.swf";
    static constexpr const char* cDismissFunction = "tSystemMenu.fOnDialogDismiss";
    static constexpr Ekr::s32 cLayer = 5;

    tSystemMenu();
    ~tSystemMenu();

    // Loads the movie (unless one is loaded) under the HUD root, binds every local player with
    // the relay off, hears "tSystemMenu.fOnDialogDismiss" and shows the current dialog again.
    void fLoadMovie();
    // Binds every local player again, the input relay off.
    void fPrepare();
    void fHide() { fSetActive(false); }
    // Relays the frame's input while a dialog is shown and brings the next pending dialog up
    // when none is; nothing while the movie is not loaded.
    void fTick(Ekr::f32 seconds);

    // Queues a dialog; its id. The owner may be null; the texts are localised already; the flags
    // keep their low 16 bits.
    Ekr::s32 fQueueDialog(tPlayer* owner, const Ekr::tLocalizedString& title,
                          const Ekr::tLocalizedString& message, Ekr::u32 firstFlag, Ekr::u32 secondFlag,
                          tSystemMenuDialog::tCallback callback, std::vector<Ekr::tStringPtr> keys = {});
    Ekr::s32 fQueueDialog(const Ekr::tLocalizedString& title, const Ekr::tLocalizedString& message,
                          Ekr::u32 firstFlag, Ekr::u32 secondFlag, tSystemMenuDialog::tCallback callback)
    {
        return fQueueDialog(nullptr, title, message, firstFlag, secondFlag, std::move(callback));
    }
    // The request for an internet connection ("NeedPlatformInternet_Header" and "_Msg"), flags
    // 1 and 0.
    Ekr::s32 fShowNeedPlatformInternet(tPlayer* owner, tSystemMenuDialog::tCallback callback);

    // The movie closed the shown dialog with the answer: its callback hears it; nothing while
    // none is shown.
    void fOnDialogDismiss(bool answer);
    // Closes the dialog shown, else the oldest pending one, with the answer, for the paths that
    // close dialogs without the movie (a headless run); false when there is none.
    bool fCloseDialog(bool answer = true);

    // Calls "tSystemMenu.fShowDialog" with the current dialog and turns the relay on.
    void fShowCurrentDialog();
    // "tSystemMenu.ShowNotification" with the two texts and the value, beside the dialogs; false
    // while no movie is loaded.
    bool fShowNotification(const Ekr::tLocalizedString& title, const Ekr::tLocalizedString& description,
                           Ekr::s32 value);

    const tSystemMenuDialogQueue& fQueue() const noexcept { return *mQueue; }
    // The shown dialog (when there is one), then the pending ones, oldest first.
    std::vector<const tSystemMenuDialog*> fDialogs() const;

private:
    Ekr::tRefCounterPtr<tSystemMenuDialogQueue> mQueue;
};
using tSystemMenuPtr = Ekr::tRefCounterPtr<tSystemMenu>;
} // namespace Gav
