#pragma once

// The system menu's dialogs: each waits in order until it is closed; closing the oldest runs its
// completion action. The dialogs are kept, not drawn: the menu's movie comes with the Flash UI.
// The game's data store makes the menu (layer 5) when the first level starts and keeps it;
// preparing it binds every local player with its input relay off, hiding it turns the relay
// off too. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "game/controls/tBaseInGameMenu.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <deque>
#include <functional>
#include <vector>

namespace Gav
{
class tSystemMenu : public Ekr::tRefCounter, public tBaseInGameMenu
{
public:
    // The owner of a dialog that every player may answer.
    static constexpr Ekr::s32 cAllPlayers = -1;
    static constexpr Ekr::s32 cLayer = 5;

    tSystemMenu() : tBaseInGameMenu(cLayer) {}

    // Binds every local player again, the input relay off.
    void fPrepare()
    {
        fClearPlayers();
        tMenuServices::fGet().fForEachLocalPlayer(
            [this](Ekr::tThreadSafeRefCounter& player, tGameController& controller)
            { fSetPlayerAndViewport(player, controller, nullptr); });
        fSetActive(false);
    }
    void fHide() { fSetActive(false); }
    // The frame's input to the movie.
    void fTick(Ekr::f32) { fRelayInput(); }

    struct tDialog
    {
        // The owning player's index, or cAllPlayers.
        Ekr::s32 mOwner = cAllPlayers;
        // The localisation keys the texts were made from: the title's, then the message's.
        std::vector<Ekr::tStringPtr> mKeys;
        Ekr::tLocalizedString mTitle;
        Ekr::tLocalizedString mMessage;
        Ekr::u32 mButtons = 0;
        Ekr::u32 mFlag = 0;
        std::function<void()> mOnClose;
    };

    void fQueueDialog(tDialog dialog) { mDialogs.push_back(std::move(dialog)); }
    // Closes the oldest dialog and runs its completion action; false when none is open.
    bool fCloseDialog()
    {
        if (mDialogs.empty())
        {
            return false;
        }
        // Taken out first: the action may queue another dialog.
        tDialog closed = std::move(mDialogs.front());
        mDialogs.pop_front();
        if (closed.mOnClose)
        {
            closed.mOnClose();
        }
        return true;
    }
    const std::deque<tDialog>& fDialogs() const noexcept { return mDialogs; }

private:
    std::deque<tDialog> mDialogs;
};
using tSystemMenuPtr = Ekr::tRefCounterPtr<tSystemMenu>;
} // namespace Gav
