#pragma once

// The system menu's dialogs: each waits in order until it is closed; closing the oldest runs its
// completion action. The dialogs are kept, not drawn: the menu's movie comes with the Flash UI.
// Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <deque>
#include <functional>
#include <vector>

namespace Gav
{
class tSystemMenu
{
public:
    // The owner of a dialog that every player may answer.
    static constexpr Ekr::s32 cAllPlayers = -1;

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
} // namespace Gav
